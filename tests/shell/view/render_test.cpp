// The preview pane with the real office: a Word-format file is rendered to a
// PDF next to the preview file and shown; the render office is kept and
// reused and ends with the pane; a file the office cannot read gets the
// pane's own page; and the preview of a damaged corpus document, from the
// tree's double-click to the document on show, with Text View after it.
#include "PaneFixture.h"

#include "LeftViewWidget.h"
#include "MainFrame.h"
#include "PaneHarness.h"
#include "platform/messagebox.h"
#include "shell/view/DocumentPage.h"
#include "shell/view/NoticePage.h"
#include "wordserver/DocumentRender.h"
#include "wordserver/WordServer.h"

#include <QPdfDocument>
#include <QSplitter>
#include <QPdfSelection>

#include <csignal>
#include <fstream>

using namespace pane_test;
namespace fs = std::filesystem;

namespace {

constexpr int kRenderBound = 180000;

const fs::path kCorpus = TESSALY_CORPUS_DIR;

QString PdfText(const QString& path) {
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < pdf.pageCount(); ++page)
        text += pdf.getAllText(page).text() + QLatin1Char(' ');
    return text.simplified();
}

void Copy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

bool ProcessAlive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

}  // namespace

class RenderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!fs::exists(kCorpus / "antiword" / "testdoc.doc"))
            QSKIP("the corpus is not present");
        // A Word office is one of this program's offices under the private
        // cache folder the test runs with; nothing else on the machine is
        // touched.
        wordserver::RegisterWordServer();
    }
    void init() {
        env = std::make_unique<PaneEnvironment>();
        platform::RegKey key;
        key.Create(platform::HKey::ClassesRoot, QStringLiteral("Word.Application\\CurVer"));
        key.SetString(QString(), QStringLiteral("Word.Application.11"));
    }
    void cleanup() { env.reset(); }
    void cleanupTestCase() {
        wordserver::EndRenderOffice();
        QCOMPARE(wordserver::RenderOfficeProcess(), -1);
    }

    void wordDocumentIsRenderedNextToThePreviewAndShown_data() {
        QTest::addColumn<QString>("corpusFile");
        QTest::addColumn<QString>("firstWords");
        QTest::newRow("antiword test document") << "antiword/testdoc.doc"
                                                << "This is just a small test document.";
        QTest::newRow("document with tables") << "apache-poi/Bug44292.doc"
                                              << "One paragraph is ok First para is ok";
    }
    void wordDocumentIsRenderedNextToThePreviewAndShown() {
        QFETCH(QString, corpusFile);
        QFETCH(QString, firstWords);
        const fs::path preview = env->Work() / "~$temp_11_22.DOC";
        Copy(kCorpus / corpusFile.toStdString(), preview);
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(Show(*view, env->Program(preview), kRenderBound));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
        const QString pdf = QString::fromStdString((env->Work() / "~$temp_11_22.pdf").string());
        QCOMPARE(view->DocumentPage()->FileName(), pdf);
        QVERIFY(view->DocumentPage()->PageCount() > 0);
        const QString text = PdfText(pdf);
        QVERIFY2(text.startsWith(firstWords), qPrintable(text.left(200)));
    }

    void renderOfficeIsKeptReusedAndEndsWithThePane() {
        const fs::path first = env->Work() / "~$temp_1_1.DOC";
        const fs::path second = env->Work() / "~$temp_2_2.DOC";
        Copy(kCorpus / "antiword" / "testdoc.doc", first);
        Copy(kCorpus / "apache-poi" / "Bug44292.doc", second);
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(Show(*view, env->Program(first), kRenderBound));
        const pid_t office = wordserver::RenderOfficeProcess();
        QVERIFY(ProcessAlive(office));
        // Not one of the Word processes that every repair ends first.
        QCOMPARE(TheApp().IsWordRunning(), FALSE);
        TheApp().TerminateWord();
        QVERIFY(Show(*view, env->Program(second), kRenderBound));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
        QCOMPARE(wordserver::RenderOfficeProcess(), office);

        view->OnQuit();
        QCOMPARE(wordserver::RenderOfficeProcess(), -1);
        QVERIFY(!ProcessAlive(office));
    }

    // The pane quits while its document is still being rendered: the render
    // office ends with it and the pane is blank.
    void quittingDuringARenderLeavesNoOffice() {
        const fs::path preview = env->Work() / "~$temp_4_4.DOC";
        Copy(kCorpus / "apache-poi" / "53446.doc", preview);
        auto view = ShownPane();
        QVERIFY(view);
        view->Navigate2(env->Program(preview));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Notice);
        QVERIFY(NavigateAndWait(*view, [&] { view->OnQuit(); }));
        QCOMPARE(wordserver::RenderOfficeProcess(), -1);
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        QCOMPARE(view->m_strURL, QStringLiteral("about:blank"));
    }

    void aFileTheOfficeCannotReadGetsThePanesOwnPage() {
        const fs::path preview = env->Work() / "~$temp_3_3.DOC";
        {
            std::ofstream out(preview, std::ios::binary);
            for (int i = 0; i < 4096; ++i)
                out.put(static_cast<char>((i * 7919) % 251));
        }
        auto view = ShownPane();
        QVERIFY(view);
        QVERIFY(Show(*view, env->Program(preview), kRenderBound));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Notice);
        const QString text = view->NoticePage()->Text();
        QVERIFY2(text.contains(CTessalyView::kCannotShowText), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Cause: ")), qPrintable(text));
        QVERIFY(!fs::exists(env->Work() / "~$temp_3_3.pdf"));
        QVERIFY(!fs::exists(env->Work() / "~$temp_3_3.pdf.part"));
    }

    // The program's window: its right pane is the preview pane, and a double
    // click in its tree on a damaged corpus document ends with the repaired
    // document on show; Text View then shows the text the engine recovered.
    void doubleClickInTheWindowShowsTheRepairedDocument() {
        const fs::path source = env->dir.host() / "IN" / "TESTDOC.DOC";
        pane_harness::WriteDamaged(kCorpus / "antiword" / "testdoc.doc", source, "lost-signature");
        platform::RecordingMessageSink boxes;
        CMainFrame frame;
        frame.resize(1100, 760);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* view = dynamic_cast<CTessalyView*>(frame.GetHtmlView());
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), static_cast<QWidget*>(frame.Splitter()));
        frame.m_chooseFolder = [&](QWidget*) { return QString::fromStdString(source.parent_path().string()); };
        frame.OnAddFolder();
        CLeftView& tree = *frame.GetLeftView();
        QCOMPARE(tree.FileItems().size(), size_t{1});
        frame.LeftViewWidget()->SelectItem(tree.FileItems().front());

        // An earlier preview's render office is up: it is no Word that the
        // person would be asked to close first.
        const fs::path earlier = env->Work() / "~$temp_5_5.DOC";
        Copy(kCorpus / "apache-poi" / "Bug44292.doc", earlier);
        QVERIFY(Show(*view, env->Program(earlier), kRenderBound));
        QVERIFY(wordserver::RenderOfficeProcess() > 0);
        QCOMPARE(TheApp().m_bCheckWordRunning, TRUE);

        QVERIFY(NavigateAndWait(*view, [&] { tree.OnDblclk(); }, kRenderBound));
        QVERIFY2(boxes.Texts().isEmpty(), qPrintable(boxes.Texts().join(QLatin1String(" | "))));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
        QCOMPARE(TheApp().m_bRunning, FALSE);
        QCOMPARE(TheApp().m_strPreviewedPath, tree.FullPath(tree.FileItems().front()));
        const QString text = PdfText(view->DocumentPage()->FileName());
        QVERIFY2(text.startsWith(QLatin1String("This is just a small test document.")), qPrintable(text.left(200)));
        // The PDF lies next to the preview file, under its name.
        const QFileInfo pdf(view->DocumentPage()->FileName());
        const QFileInfo preview(QString::fromStdString(platform::ToHostPath(TheApp().m_strWordOutputPath)->string()));
        QCOMPARE(pdf.absolutePath(), preview.absolutePath());
        QCOMPARE(pdf.completeBaseName(), preview.completeBaseName());

        QVERIFY(!TheApp().m_pszFilteredText.empty());
        QVERIFY(NavigateAndWait(*view, [&] { frame.OnViewText(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Page);
        QVERIFY(PageText(*view).contains(QLatin1String("This is just a small test document.")));
        QCOMPARE(frame.m_bTextViewShown, TRUE);
        QCOMPARE(frame.m_bWordViewShown, FALSE);
        // Word View shows the document again.
        QVERIFY(NavigateAndWait(*view, [&] { frame.OnWordView(); }));
        QCOMPARE(view->ShownContent(), CTessalyView::Content::Document);
    }

private:
    std::unique_ptr<PaneEnvironment> env;
};

QTEST_MAIN(RenderTest)
#include "render_test.moc"
