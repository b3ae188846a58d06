// The preview pane without an office: start page, page scripts and their
// window.external, the browser kept quiet and inside the pane, the EditFlags
// write, Text View, the document page with its page navigation and zoom, the
// resize reload and what releases m_bRunning, and the pane's own page when a
// document cannot be shown.
#include "PaneFixture.h"

#include "shell/view/BrowserPage.h"
#include "shell/view/DocumentPage.h"
#include "shell/view/NoticePage.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QStatusBar>
#include <QWebEngineContextMenuRequest>

#include <fstream>

using namespace pane_test;

namespace {

// Creates any missing parent folders first, so tests can write into folders that do not exist yet.
// The file is truncated, so a data row that reuses a name such as external.htm replaces the page
// the previous row wrote.
void WriteFile(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

// A PDF of `pages` pages, each saying "Page N".
void WritePdf(const std::filesystem::path& path, int pages) {
    // The painter draws onto the writer. It is destroyed before the writer at the end of the
    // function, which finishes the PDF. newPage is called only between pages, so pages = 3 gives
    // three pages, not four.
    QPdfWriter writer(QString::fromStdString(path.string()));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 36));
        // The text is i + 1, so the page reading "Page 1" is the page CDocumentPage numbers 0.
        painter.drawText(QPointF(800, 1600), QStringLiteral("Page %1").arg(i + 1));
    }
}

// Returns 0 with *present false unless the class key opens for reading and holds an EditFlags
// DWORD. The && means QueryDword runs only on a key that opened, and value starts at 0 for the
// cases where it is never set.
std::uint32_t EditFlags(const QString& className, bool* present) {
    platform::RegKey key;
    std::uint32_t value = 0;
    *present = key.Open(platform::HKey::ClassesRoot, className, platform::RegAccess::Read) == platform::kErrorSuccess &&
               key.QueryDword(QStringLiteral("EditFlags"), &value);
    return value;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot with a _data partner runs once per data row,
// with init and cleanup around every run.
class PaneTest : public QObject {
    Q_OBJECT

private slots:
    // Every test function and every data row gets a new PaneEnvironment. cleanup destroys it
    // before init makes the next one.
    void init() { env = std::make_unique<PaneEnvironment>(); }
    void cleanup() { env.reset(); }

    void startPageIsTheProgramsOwn() {
        auto view = ShownPane();
        QVERIFY(view);
        // OnInitialUpdate is the call that loads the start page. NavigateAndWait wraps it so the
        // checks below read the page it loaded.
        QVERIFY(NavigateAndWait(*view, [&] { view->OnInitialUpdate(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        QCOMPARE(view->Browser()->page()->title(), QStringLiteral("Tessaly"));
        const QString text = PageText(*view);
        // Each way of adding work and each shortcut must appear on the page. QVERIFY2 names the
        // missing phrase when one is absent.
        for (const char* way : {"Add a file", "Add a folder", "Add a drive", "Ctrl+F", "Ctrl+D", "Ctrl+L"})
            QVERIFY2(text.contains(QLatin1String(way)), way);
        QVERIFY(view->m_strURL.endsWith(QLatin1String("/res/first.htm")));
    }

    void missingStartPageShowsTheBrowsersErrorPage() {
        // The program folder is pointed at a folder where no files were written. Unlike the first
        // test, the URL then ends in /nothing-installed/first.htm, and the pane still shows a Page
        // rather than its notice page.
        TheApp().m_strProgramFolder = env->Program(env->dir.host() / "nothing-installed") + QStringLiteral("\\");
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(NavigateAndWait(*view, [&] { view->OnInitialUpdate(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        QVERIFY(view->m_strURL.endsWith(QLatin1String("/nothing-installed/first.htm")));
    }

    // The rows expect window.external to match a name on its first three characters, with case
    // counting and full-width forms treated like the plain ones. Neither assigning to the member
    // nor assigning to window.external changes the answer.
    void windowExternalAnswersPageScripts_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("its own name") << "window.external.xxyyzz"
                                      << "Wibble";
        QTest::newRow("same first three characters") << "window.external.xxyabc"
                                                     << "Wibble";
        QTest::newRow("first three in full width") << "window.external['\\uFF58\\uFF58\\uFF59zz']"
                                                   << "Wibble";
        QTest::newRow("the name in capitals") << "window.external.XXYYZZ"
                                              << "error:TypeError";
        QTest::newRow("third character differs") << "window.external.xxzyzz"
                                                  << "error:TypeError";
        QTest::newRow("shorter than three characters") << "window.external.xx"
                                                       << "error:TypeError";
        QTest::newRow("writing changes nothing") << "(window.external.xxyyzz = 'Other', window.external.xxyyzz)"
                                                 << "Wibble";
        QTest::newRow("the page cannot replace it") << "(window.external = 1, window.external.xxyyzz)"
                                                    << "Wibble";
    }
    void windowExternalAnswersPageScripts() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        const auto page = env->dir.host() / "external.htm";
        // The script puts the result, or "error:" plus the error name, into the title, so the test
        // reads it through page()->title(). An unknown name must throw: if it gave undefined,
        // String would turn that into the text "undefined", not the TypeError the rows expect.
        WriteFile(page, QStringLiteral("<!DOCTYPE html><html><head><script>"
                                       "var r; try { r = String(%1); } catch (e) { r = 'error:' + e.name; }"
                                       "document.title = r;</script></head><body></body></html>")
                            .arg(expression)
                            .toUtf8());
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(Show(*view, env->Program(page)));
        QCOMPARE(view->Browser()->page()->title(), expected);
    }

    // Script errors, alerts, confirmations, prompts and new windows: nothing
    // reaches the person, and the page stays the pane's only page.
    void browserStaysQuietAndInsideThePane() {
        const auto page = env->dir.host() / "noisy.htm";
        // The timer writes the title only after every blocking call has returned. "done false null
        // true" means confirm answered false, prompt gave null and window.open gave null. The
        // final unknown external name raises an uncaught script error.
        WriteFile(page, QByteArrayLiteral(
                            "<!DOCTYPE html><html><head><script>"
                            "window.addEventListener('error', function () {});"
                            "alert('alert');"
                            "var confirmed = confirm('confirm');"
                            "var answer = prompt('prompt', 'default');"
                            "var opened = window.open('about:blank', '_blank');"
                            "setTimeout(function () { document.title = 'done ' + confirmed + ' ' + answer + ' ' +"
                            " (opened === null); }, 0);"
                            "window.external.XXYYZZ;"
                            "</script></head><body><a id=l href='about:blank' target='_blank'>new</a></body></html>"));
        auto view = ShownPane();
        QVERIFY(view);
        // Any window the page opens would be a new top-level widget. The loop below fails on any
        // such widget that is visible and names its class.
        const QWidgetList before = QApplication::topLevelWidgets();
        QVERIFY(Show(*view, env->Program(page)));
        QTRY_COMPARE_WITH_TIMEOUT(view->Browser()->page()->title(), QStringLiteral("done false null true"), kLoadBound);
        // The returned "clicked" shows the click ran. location.href still equal to m_strURL shows
        // the _blank link did not move the pane.
        QCOMPARE(Evaluate(*view, QStringLiteral("document.getElementById('l').click(); 'clicked'")).toString(),
                 QStringLiteral("clicked"));
        QCOMPARE(Evaluate(*view, QStringLiteral("location.href")).toString(), view->m_strURL);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(before.contains(w) || !w->isVisible(), qPrintable(w->metaObject()->className()));
        // No alert, confirm or prompt dialog may be left open as a modal widget.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void rightClickShowsNoMenu_data() {
        QTest::addColumn<bool>("ourPane");
        QTest::addColumn<bool>("menuExpected");
        // The control shows that a right-click reaches a browser here at all.
        QTest::newRow("control: a plain browser view") << false << true;
        QTest::newRow("the preview pane") << true << false;
    }
    void rightClickShowsNoMenu() {
        QFETCH(bool, ourPane);
        QFETCH(bool, menuExpected);
        auto pane = ShownPane();
        QVERIFY(pane);
        // Built in every row but shown and loaded only in the control row. In the pane's row it is
        // never shown.
        QWebEngineView plain;
        QWebEngineView* browser = pane->Browser();
        if (ourPane) {
            QVERIFY(NavigateAndWait(*pane, [&] { pane->OnInitialUpdate(); }));
        } else {
            plain.resize(600, 400);
            plain.show();
            QVERIFY(QTest::qWaitForWindowExposed(&plain));
            QSignalSpy loaded(&plain, &QWebEngineView::loadFinished);
            plain.setHtml(QStringLiteral("<html><body style='height:100%'><p>Text</p></body></html>"));
            QVERIFY(loaded.wait(kLoadBound));
            browser = &plain;
        }
        // focusProxy appears only once the browser has created the widget that takes its input.
        // The mouse click has to go to that widget.
        QTRY_VERIFY_WITH_TIMEOUT(browser->focusProxy(), kLoadBound);
        QTest::mouseClick(browser->focusProxy(), Qt::RightButton, {}, QPoint(60, 60));
        // The request reaches the view before the view decides on a menu.
        QTRY_VERIFY_WITH_TIMEOUT(browser->lastContextMenuRequest() != nullptr, kLoadBound);
        // A shown context menu is the active popup, so its presence is compared with what the row
        // expects.
        QWidget* popup = QApplication::activePopupWidget();
        QCOMPARE(popup != nullptr, menuExpected);
        // Closes the control row's menu so the popup is not left open when the view goes away.
        if (popup)
            popup->close();
    }

    // Wherever CurVer names the class, the first navigation must leave EditFlags at exactly
    // 0x10000. The value replaces what was there: 0x12345 already contains bit 0x10000, so
    // combining bits would have kept 0x12345. Without CurVer, nothing is written.
    void firstNavigationMarksWordDocumentsSafe_data() {
        QTest::addColumn<bool>("curVer");
        QTest::addColumn<bool>("flagsBefore");
        QTest::addColumn<uint>("before");
        QTest::addColumn<bool>("flagsAfter");
        QTest::newRow("class without EditFlags") << true << false << 0u << true;
        QTest::newRow("EditFlags 0") << true << true << 0u << true;
        QTest::newRow("other EditFlags") << true << true << 0x12345u << true;
        QTest::newRow("no Word.Document\\CurVer") << false << false << 0u << false;
    }
    void firstNavigationMarksWordDocumentsSafe() {
        QFETCH(bool, curVer);
        QFETCH(bool, flagsBefore);
        QFETCH(uint, before);
        QFETCH(bool, flagsAfter);
        const QString className = QStringLiteral("Word.Document.8");
        {
            platform::RegKey key;
            QCOMPARE(key.Create(platform::HKey::ClassesRoot, className), platform::kErrorSuccess);
            if (flagsBefore)
                key.SetDword(QStringLiteral("EditFlags"), before);
        }
        if (curVer) {
            platform::RegKey key;
            QCOMPARE(key.Create(platform::HKey::ClassesRoot, QStringLiteral("Word.Document\\CurVer")),
                     platform::kErrorSuccess);
            // Writes the unnamed value of CurVer, which names the class that the EditFlags check
            // reads.
            key.SetString(QString(), className);
        }
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(NavigateAndWait(*view, [&] { view->OnInitialUpdate(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        bool present = false;
        const std::uint32_t value = EditFlags(className, &present);
        // EditFlags must exist afterwards if the pane wrote it or it was there before. In the
        // no-CurVer row it stays absent and value stays at before, 0.
        QCOMPARE(present, flagsAfter || flagsBefore);
        QCOMPARE(value, flagsAfter ? 0x10000u : before);
    }

    // The rows show the order of sources: a text file, then the raw buffer, then the filtered one,
    // then a placeholder. In the raw row, the expected text drops the field's instruction part but
    // keeps its result, and cell marks become tabs, with a doubled mark ending the line.
    void textViewShowsTheTextFormatPreview_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("filtered");
        QTest::addColumn<QByteArray>("textFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("filtered text, markup shown as text")
            << QByteArray() << QByteArray("First paragraph\rSecond <b>bold</b> & more\r") << QByteArray()
            << "First paragraph\nSecond <b>bold</b> & more";
        QTest::newRow("raw text: a field shows its result, a table row its own line")
            << QByteArray("See \x13 HYPERLINK \"http://example.invalid/\" \x14the page\x15 now\r"
                          "Month\x07" "Crates\x07\x07" "May\x07" "12\x07\x07" "End\r")
            << QByteArray("See  HYPERLINK \"http://example.invalid/\" the page now\r") << QByteArray()
            << "See the page now\nMonth\tCrates\nMay\t12\nEnd";
        QTest::newRow("text file in the ANSI code page")
            << QByteArray() << QByteArray() << QByteArray("Caf\xE9 cr\xE8me \x80 5\r\nNext line\r\n")
            << "Café crème € 5\nNext line";
        QTest::newRow("text file before the engine's text")
            << QByteArray("from the engine\r") << QByteArray("from the engine\r") << QByteArray("from the file\r\n")
            << "from the file";
        QTest::newRow("no text at hand") << QByteArray() << QByteArray() << QByteArray()
                                         << "No text of this document is at hand";
    }
    void textViewShowsTheTextFormatPreview() {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, filtered);
        QFETCH(QByteArray, textFile);
        QFETCH(QString, expected);
        CRecoveryApp& app = TheApp();
        app.m_strSourcePath = QStringLiteral("C:\\DOCS\\REPORT.DOC");
        // A terminating 0 is added only to non-empty bytes. An empty column therefore gives an
        // empty buffer, which is how a row says that a buffer is absent.
        const auto buffer = [](const QByteArray& bytes) {
            std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
            if (!out.empty())
                out.push_back(0);
            return out;
        };
        app.SetTextBuffers(buffer(raw), buffer(filtered));
        if (!textFile.isEmpty()) {
            // The file is written under Work(), but m_strTextOutputPath names it through
            // m_strTempFolder. The row depends on both naming the same folder.
            WriteFile(env->Work() / "~$temp_1_2.txt", textFile);
            app.m_strTextOutputPath = app.m_strTempFolder + QStringLiteral("\\~$temp_1_2.txt");
        }
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(NavigateAndWait(*view, [&] { view->ShowTextView(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        const QString text = PageText(*view);
        // Besides the text, the page must show the source file's name from m_strSourcePath.
        QVERIFY2(text.contains(QStringLiteral("REPORT.DOC")), qPrintable(text));
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    void documentPageNavigatesPagesAndZooms() {
        const auto pdf = env->Work() / "three.pdf";
        WritePdf(pdf, 3);
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(Show(*view, env->Program(pdf)));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
        CDocumentPage& page = *view->DocumentPage();
        QCOMPARE(page.PageCount(), 3);
        QCOMPARE(page.CurrentPage(), 0);
        page.NextPage();
        // QTRY_COMPARE retries until the page change shows up in CurrentPage, rather than reading
        // it once straight after the call.
        QTRY_COMPARE(page.CurrentPage(), 1);
        page.GoToPage(2);
        QTRY_COMPARE(page.CurrentPage(), 2);
        page.NextPage();  // past the last page stays there
        QTRY_COMPARE(page.CurrentPage(), 2);
        page.PreviousPage();
        QTRY_COMPARE(page.CurrentPage(), 1);

        // The zoom the document opened at is kept as the reference. One ZoomIn must exceed 1.2
        // times it, and two ZoomOut steps must end below it.
        const qreal fitted = page.EffectiveZoom();
        page.ZoomIn();
        QVERIFY(page.EffectiveZoom() > fitted * 1.2);
        // Zooming must keep the current page at index 1.
        QTRY_COMPARE(page.CurrentPage(), 1);
        page.ZoomOut();
        page.ZoomOut();
        QVERIFY(page.EffectiveZoom() < fitted);
        page.FitWidth();
        QCOMPARE(page.View()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        // FitWidth must restore the opening zoom to within 1e-6, so the document was first shown
        // fitted to width.
        QVERIFY(qAbs(page.EffectiveZoom() - fitted) < 1e-6);
    }

    void resizeReloadsWhatIsShown() {
        const auto pdf = env->Work() / "two.pdf";
        WritePdf(pdf, 2);
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(NavigateAndWait(*view, [&] { view->OnInitialUpdate(); }));
        QVERIFY(Show(*view, env->Program(pdf)));
        view->DocumentPage()->GoToPage(1);
        QTRY_COMPARE(view->DocumentPage()->CurrentPage(), 1);
        // The PDF URL is recorded after the start page and the document have both been shown.
        const QString shown = view->m_strURL;

        QSignalSpy reloads(view.get(), &CTessalyView::NavigationComplete);
        view->resize(700, 500);
        QVERIFY(reloads.wait(kLoadBound));
        // The first NavigationComplete after the resize carries the PDF's URL, not the start
        // page's URL loaded at the beginning.
        QCOMPARE(reloads.first().first().toString(), shown);
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
        // The reload keeps the place in the document.
        QTRY_COMPARE(view->DocumentPage()->CurrentPage(), 1);
    }

    // A navigation someone asked for releases m_bRunning when it ends; the
    // pane's own reload and pages shown while an exclusive operation runs do
    // not.
    void navigationEndReleasesRunningOnlyForThePreview_data() {
        QTest::addColumn<bool>("processing");
        QTest::addColumn<bool>("byResize");
        QTest::addColumn<bool>("runningAfter");
        QTest::newRow("a navigation of the preview") << false << false << false;
        QTest::newRow("the pane's reload after a resize") << false << true << true;
        QTest::newRow("during a run over the ticked files") << true << false << true;
    }
    void navigationEndReleasesRunningOnlyForThePreview() {
        QFETCH(bool, processing);
        QFETCH(bool, byResize);
        QFETCH(bool, runningAfter);
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(NavigateAndWait(*view, [&] { view->OnInitialUpdate(); }));
        // Both flags are set only after the start page has finished loading, so that load cannot
        // have released them already.
        TheApp().m_bRunning = TRUE;
        TheApp().m_bProcessing = processing ? TRUE : FALSE;
        if (byResize)
            QVERIFY(NavigateAndWait(*view, [&] { view->resize(640, 480); }));
        else
            QVERIFY(Show(*view, QStringLiteral("about:")));
        // Only the plain navigation row expects m_bRunning to become FALSE.
        QCOMPARE(TheApp().m_bRunning, runningAfter ? TRUE : FALSE);
    }

    void documentThatCannotBeShownGetsThePanesOwnPage_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("cause");
        QTest::newRow("the preview file is missing") << "missing"
                                                     << "does not exist";
        QTest::newRow("no office can be started") << "no office"
                                                  << "LibreOffice could not be started";
        QTest::newRow("no work folder") << "no work folder"
                                        << "work folder";
    }
    void documentThatCannotBeShownGetsThePanesOwnPage() {
        QFETCH(QString, setup);
        QFETCH(QString, cause);
        // The preview's file name follows the ~$temp_ pattern in the work folder. The missing row
        // leaves it unwritten.
        const auto document = env->Work() / "~$temp_1_2.DOC";
        if (setup != QLatin1String("missing"))
            WriteFile(document, QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not really a document"));
        if (setup == QLatin1String("no office"))
            ::setenv("TESSALY_OFFICE_PROGRAM", (env->dir.host() / "no-office").c_str(), 1);
        if (setup == QLatin1String("no work folder"))
            TheApp().m_strTempFolder.clear();
        auto view = ShownPane();
        QVERIFY(view);
        // Set so the test can show that the failure path releases it at the end.
        TheApp().m_bRunning = TRUE;
        const bool ended = Show(*view, env->Program(document), 120000);
        ::unsetenv("TESSALY_OFFICE_PROGRAM");
        QVERIFY(ended);
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Notice);
        const QString text = view->NoticePage()->Text();
        QVERIFY2(text.contains(CTessalyView::kCannotShowText), qPrintable(text));
        QVERIFY2(text.contains(cause), qPrintable(text));
        QCOMPARE(TheApp().m_bRunning, FALSE);
        // A failed attempt must leave no PDF beside the preview file.
        QVERIFY(!std::filesystem::exists(env->Work() / "~$temp_1_2.pdf"));
    }

    // The browser decides on a page the pane asked for only after the pane
    // may have moved on to a document; that page must not take it back.
    void aReplacedNavigationDoesNotTakeThePaneBack() {
        const auto pdf = env->Work() / "one.pdf";
        WritePdf(pdf, 1);
        auto view = ShownPane();
        QVERIFY(view);
        QSignalSpy decided(view->BrowserPage(), &CBrowserPage::NavigationDecided);
        // The start page is asked for without waiting, and the PDF is shown at once, so the
        // browser decides on the start page late.
        view->OnInitialUpdate();
        QVERIFY(Show(*view, env->Program(pdf)));
        QTRY_VERIFY_WITH_TIMEOUT(!decided.isEmpty(), kLoadBound);
        QVERIFY(decided.first().at(0).toUrl().toString().endsWith(QLatin1String("/first.htm")));
        // The decision about first.htm carries false, and the pane stays on the PDF.
        QCOMPARE(decided.first().at(1).toBool(), false);
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
        QVERIFY(view->m_strURL.endsWith(QLatin1String("/one.pdf")));
    }

    void onQuitGoesBlankAndLetsTheDocumentGo() {
        const auto pdf = env->Work() / "one.pdf";
        WritePdf(pdf, 1);
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(Show(*view, env->Program(pdf)));
        // A document must be loaded first, so the release after OnQuit can be seen.
        QVERIFY(!view->DocumentPage()->FileName().isEmpty());
        QVERIFY(NavigateAndWait(*view, [&] { view->OnQuit(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        QCOMPARE(view->m_strURL, QStringLiteral("about:blank"));
        // OnQuit leaves the pane on about:blank with the document page holding no file and no
        // pages.
        QVERIFY(view->DocumentPage()->FileName().isEmpty());
        QCOMPARE(view->DocumentPage()->PageCount(), 0);
    }

    void hoveringALinkLeavesTheStatusBarAlone() {
        const auto page = env->dir.host() / "link.htm";
        WriteFile(page, QByteArrayLiteral("<!DOCTYPE html><html><body style='margin:0'>"
                                          "<a href='https://example.invalid/' title='tip' "
                                          "style='display:block;width:400px;height:200px'>link</a></body></html>"));
        // The view is placed in a main window so that a status bar exists for it to write to.
        // "Ready" is the message that hovering must leave untouched.
        QMainWindow window;
        auto* view = new CTessalyView(&window);
        window.setCentralWidget(view);
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(Show(*view, env->Program(page)));
        QSignalSpy hovered(view->Browser()->page(), &QWebEnginePage::linkHovered);
        QTRY_VERIFY_WITH_TIMEOUT(view->Browser()->focusProxy(), kLoadBound);
        QTest::mouseMove(view->Browser()->focusProxy(), QPoint(100, 100));
        // linkHovered firing proves the pointer really is over the link before the status bar is
        // checked.
        QVERIFY(hovered.wait(kLoadBound));
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Ready"));
    }

private:
    std::unique_ptr<PaneEnvironment> env;
};

// QTEST_MAIN supplies main. The class is declared with Q_OBJECT in this .cpp, so the generated
// pane_test.moc must be included below it.
QTEST_MAIN(PaneTest)
#include "pane_test.moc"
