// The main window's keyboard, its commands that add and remove entries, Help,
// and closing.
#include "ShellFixture.h"

#include "CommandTable.h"
#include "SelectDriveDlg.h"
#include "app/WorkFolder.h"

#include <QDesktopServices>
#include <QUrl>

#include <fstream>

using namespace shell;
using namespace shell_test;

namespace {
// Records the addresses the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // One local path per file URL the desktop was asked to open. Effects turns each of them into a
    // Help entry.
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};
}  // namespace

class MainFrameCommands : public QObject {
    Q_OBJECT

    // Each command run by a key says so here.
    struct Recorder {
        // Names appended by the chooser hooks and by the dialog watcher, in the order they ran.
        QStringList effects;
        UrlRecorder urls;
        std::unique_ptr<ModalWatcher> modals;
        // Routes every path a shortcut can take into a record. The choosers note their name and
        // return empty, so nothing is added. Each modal dialog is rejected. File URLs go to urls.
        void Attach(Frame& f, Environment& env) {
            f.frame->m_chooseFile = [this](QWidget*) { effects << "AddFile"; return QString(); };
            f.frame->m_chooseFolder = [this](QWidget*) { effects << "AddFolder"; return QString(); };
            modals = std::make_unique<ModalWatcher>([this](QWidget* modal) {
                if (qobject_cast<CSelectDriveDlg*>(modal))
                    effects << "SelectDrive";
                // Rejecting every dialog lets the command return so that the next key can be
                // pressed.
                static_cast<QDialog*>(modal)->reject();
            });
            // setUrlHandler makes QDesktopServices call urls.open, by slot name, for each file URL
            // instead of the desktop's viewer.
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
            env.dir.Write("PROG/help/index.html", "<html></html>");
            // A help page under PROG, and a program folder ending in a backslash, give Help a page
            // to open. F1 then shows up as an opened URL rather than as a message.
            TheApp().m_strProgramFolder = env.dir.program("PROG") + QLatin1Char('\\');
            // Remove From Tree shows the start page when it has run.
            f.frame->NavigateHtmlView(QStringLiteral("about:"));
        }
        // Builds the record in a fixed order: chooser and dialog effects first, then one Help per
        // opened URL, then Remove when the pane now points at first.htm.
        QStringList Effects(Frame& f) {
            QStringList all = effects;
            for (int i = 0; i < urls.opened.size(); ++i)
                all << "Help";
            // Attach navigated to about:, so a target of first.htm can only come from Remove From
            // Tree having run.
            if (f.Pane().CurrentTarget().endsWith(QLatin1String("first.htm")))
                all << "Remove";
            return all;
        }
        // Unsetting the handler keeps QDesktopServices from calling into urls after this recorder
        // is destroyed.
        ~Recorder() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    };

private slots:
    void shortcuts_data() {
        QTest::addColumn<QList<int>>("keys");  // pressed in order (key | modifiers), released at the end
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("effects");
        // Each key is stored as the key or'ed with its modifiers in one int. The test splits them
        // again with KeyboardModifierMask.
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+D adds a folder") << QList<int>{ctrl | Qt::Key_D} << false << QStringList{"AddFolder"};
        QTest::newRow("Ctrl+F adds a file") << QList<int>{ctrl | Qt::Key_F} << false << QStringList{"AddFile"};
        QTest::newRow("Ctrl+L selects a drive") << QList<int>{ctrl | Qt::Key_L} << false << QStringList{"SelectDrive"};
        QTest::newRow("Ctrl+R removes, nothing ticked") << QList<int>{ctrl | Qt::Key_R} << false << QStringList{"Remove"};
        QTest::newRow("F1 opens the help") << QList<int>{Qt::Key_F1} << false << QStringList{"Help"};
        // F1 is held while A is pressed, and both presses come before any release. Help is
        // expected to open twice.
        QTest::newRow("a key while F1 is held opens it again")
            << QList<int>{Qt::Key_F1, Qt::Key_A} << false << QStringList{"Help", "Help"};
        QTest::newRow("other Ctrl keys do nothing") << QList<int>{ctrl | Qt::Key_X} << false << QStringList{};
        // With m_bRunning set, none of the keys is expected to reach a command.
        QTest::newRow("keys are ignored while running")
            << QList<int>{ctrl | Qt::Key_D, ctrl | Qt::Key_R, Qt::Key_F1} << true << QStringList{};
    }
    void shortcuts() {
        QFETCH(QList<int>, keys);
        QFETCH(bool, running);
        QFETCH(QStringList, effects);
        Environment env;
        Frame f;
        f.ShowActive();
        Recorder recorder;
        recorder.Attach(f, env);
        f.Tree().setFocus();
        // The keys are sent to the tree widget, so focus must be there first. QTRY waits until it
        // arrives.
        QTRY_COMPARE(QApplication::focusWidget(), &f.Tree());
        TheApp().m_bRunning = running;
        // All keys are pressed before any is released, which models keys held down together.
        for (int key : keys)
            QTest::keyPress(&f.Tree(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        for (int key : keys)
            QTest::keyRelease(&f.Tree(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                              Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        QCOMPARE(recorder.Effects(f), effects);
    }

    // Closing while an operation runs is refused; otherwise the work folders go.
    void closeIsRefusedWhileRunning() {
        Environment env;
        Frame f;
        f.ShowActive();
        platform::RecordingMessageSink boxes;
        TheApp().m_bRunning = TRUE;
        // close() returns false when the close event is ignored. The window must then stay visible
        // and record one warning box with the stop-first text.
        QVERIFY(!f.frame->close());
        QVERIFY(f.frame->isVisible());
        QCOMPARE(boxes.Texts(), QStringList{S(app::IDS_CLICK_STOP_FIRST)});
        QCOMPARE(boxes.Boxes()[0].icon, platform::MbIcon::Warning);
    }

    void closeRemovesTheWorkFolders() {
        Environment env;
        Frame f;
        f.ShowActive();
        QString cause;
        // SetUpWorkFolder is called again here. The m_strTempFolder it leaves is the folder that
        // the checks below follow.
        QVERIFY2(SetUpWorkFolder(TheApp(), &cause), qPrintable(cause));
        const std::filesystem::path inner = *platform::ToHostPath(TheApp().m_strTempFolder);
        // The temporary folder lies two levels below a folder named kWorkFolderNames[0]. Close is
        // expected to remove even that folder's parent.
        const std::filesystem::path outer = inner.parent_path().parent_path();
        QCOMPARE(QString::fromStdString(outer.filename().string()), QString::fromLatin1(kWorkFolderNames[0]));
        // A leftover preview file checks that close removes folders that are not empty.
        std::ofstream(inner / "~$temp_1_2.DOC") << "preview";
        QVERIFY(f.frame->close());
        QVERIFY(!std::filesystem::exists(outer.parent_path()));
        // After closing, the pane is expected to point at about: rather than any page opened
        // since.
        QCOMPARE(f.Pane().CurrentTarget(), QStringLiteral("about:"));
    }

    // Add File: the chosen file goes under its folder; a name without ".DOC"
    // and a file already listed are refused with a message.
    void addFile_data() {
        QTest::addColumn<QStringList>("chosen");  // relative to the test folder, one per Add File
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("messages");
        // Expected names are upper-cased. The number in brackets is whatever GetTickState returns
        // for the item.
        QTest::newRow("one file") << QStringList{"DOCS/a.doc"} << "WORD FILES[1]{DOCS[1]{A.DOC[1]}}" << QStringList{};
        QTest::newRow("second file of a listed folder")
            << QStringList{"DOCS/a.doc", "DOCS/b.doc"} << "WORD FILES[1]{DOCS[1]{A.DOC[1] B.DOC[1]}}" << QStringList{};
        // The repeat is matched by a message that contains "already", not by the full message
        // text.
        QTest::newRow("the same file twice") << QStringList{"DOCS/a.doc", "DOCS/a.doc"}
                                             << "WORD FILES[1]{DOCS[1]{A.DOC[1]}}" << QStringList{"already"};
        QTest::newRow("not a Word file") << QStringList{"DOCS/a.txt"} << "WORD FILES[1]" << QStringList{S(app::IDS_NOT_WORD_FILE)};
        // a.doc.txt is expected to be listed with no message, while a.txt is refused.
        QTest::newRow("a name that merely holds .doc") << QStringList{"DOCS/a.doc.txt"}
                                                        << "WORD FILES[1]{DOCS[1]{A.DOC.TXT[1]}}" << QStringList{};
        // A folder named X.DOC must not mix up the folder part and the file part of the path.
        QTest::newRow("the folder name ends like the file")
            << QStringList{"X.DOC/x.doc"} << "WORD FILES[1]{X.DOC[1]{X.DOC[1]}}" << QStringList{};
    }
    void addFile() {
        QFETCH(QStringList, chosen);
        QFETCH(QString, tree);
        QFETCH(QStringList, messages);
        Environment env;
        Frame f;
        platform::RecordingMessageSink boxes;
        QStringList queue;
        for (const QString& file : chosen) {
            // Each chosen file is written first, so the chooser returns a path that exists.
            env.dir.Write(file.toStdString(), "doc");
            queue << QString::fromStdString((env.dir.host() / file.toStdString()).string());
        }
        // The chooser pops one path per call, so OnAddFile runs exactly once per entry in chosen.
        f.frame->m_chooseFile = [&](QWidget*) { return queue.takeFirst(); };
        for (int i = 0; i < chosen.size(); ++i)
            f.frame->OnAddFile();
        QCOMPARE(Dump(f, env), tree);
        // The counts are compared first so that the index loop below stays within both lists.
        QCOMPARE(boxes.Texts().size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(boxes.Texts()[i].contains(messages[i]), qPrintable(boxes.Texts()[i]));
        QVERIFY(!TheApp().m_bRunning && !TheApp().m_bProcessing);
        QCOMPARE(f.PaneText(0), S(app::IDS_READY));
    }

    // Add Folder lists the folder's .doc files; adding it again lists it anew, unticked.
    void addFolderTwice() {
        Environment env;
        Frame f;
        env.dir.Write("DOCS/a.doc", "doc");
        env.dir.Write("DOCS/b.doc", "doc");
        const QString host = QString::fromStdString((env.dir.host() / "DOCS").string());
        f.frame->m_chooseFolder = [&](QWidget*) { return host; };
        f.frame->OnAddFolder();
        // Ticking the root and pushing the tick down ticks every file before the second add. The
        // unticked check below then shows that the re-add reset them.
        f.Tree().SetTickState(f.View().m_hRoot, TICK_TICKED);
        f.View().PropagateTickDown(f.View().m_hRoot);
        // Adding c.doc between the two adds shows the folder is read again: three files are
        // expected, not two.
        env.dir.Write("DOCS/c.doc", "doc");
        f.frame->OnAddFolder();
        QCOMPARE(f.View().FileItems().size(), size_t(3));
        for (HTREEITEM item : f.View().FileItems())
            QCOMPARE(f.Tree().GetTickState(item), int(TICK_UNTICKED));
        // After the second add the root is expected to be expanded.
        QVERIFY(f.Tree().IsExpanded(f.View().m_hRoot));
    }

    // Remove From Tree takes the ticked files out and shows the start page.
    void removeTicked() {
        Environment env;
        Frame f;
        // The program folder decides the start page path, C:\PROG\first.htm, which is checked
        // after the removal.
        TheApp().m_strProgramFolder = QStringLiteral("C:\\PROG\\");
        HTREEITEM folder = f.Tree().InsertItem(QStringLiteral("D:\\DOCS"), f.View().m_hRoot, 0, 1);
        HTREEITEM a = f.Tree().InsertItem(QStringLiteral("A.DOC"), folder, 2, 2);
        f.Tree().InsertItem(QStringLiteral("B.DOC"), folder, 2, 2);
        // Clicking A.DOC's state image ticks that one file, so B.DOC stays unticked and is kept.
        f.View().OnLButtonDown(a, HitPart::StateImage);
        f.frame->SetPathText(QStringLiteral("D:\\DOCS\\A.DOC"));
        // Remove is only expected to be enabled once this idle pass has seen the tick.
        TheApp().OnIdle(0);
        QVERIFY(f.frame->ToolbarAction(ID_REMOVE)->isEnabled());
        f.frame->ToolbarAction(ID_REMOVE)->trigger();
        QCOMPARE(Dump(f, env), QStringLiteral("WORD FILES[1]{D:\\DOCS[1]{B.DOC[1]}}"));
        QCOMPARE(f.Pane().CurrentTarget(), QStringLiteral("C:\\PROG\\first.htm"));
        QCOMPARE(f.PaneText(1), QString());
        QVERIFY(!TheApp().m_bRunning && !TheApp().m_bProcessing && TheApp().m_bStop);
        // No OnIdle runs after the trigger, so the command itself must have left Remove disabled
        // once nothing is ticked.
        QVERIFY(!f.frame->ToolbarAction(ID_REMOVE)->isEnabled());
    }

    // Help opens the installed pages in the browser; missing pages are named.
    void helpWithoutPages() {
        Environment env;
        Frame f;
        platform::RecordingMessageSink boxes;
        // With a program folder that has no help pages, Help is expected to report the missing
        // path in a single message instead of opening a URL.
        TheApp().m_strProgramFolder = env.dir.program("NOWHERE") + QLatin1Char('\\');
        f.frame->OnHelp();
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY(boxes.Texts()[0].contains(QLatin1String("help/index.html")));
        QVERIFY(boxes.Texts()[0].contains(QLatin1String("missing")));
    }

private:
    // "WORD FILES[1]{DOCS[1]{A.DOC[1]}}", folder texts relative to the test folder.
    static QString Dump(Frame& f, Environment& env) {
        // Texts under the test folder start with its program-form path, upper-cased, plus a
        // backslash. That prefix is stripped so the rows can name DOCS directly.
        const QString prefix = env.dir.program().toUpper() + QLatin1Char('\\');
        // Held in a std::function so that the lambda can call itself for each child.
        std::function<QString(HTREEITEM)> dump = [&](HTREEITEM item) {
            QString text = f.Tree().GetItemText(item);
            if (text.startsWith(prefix))
                text = text.mid(prefix.size());
            text += QStringLiteral("[%1]").arg(f.Tree().GetTickState(item));
            QStringList children;
            for (HTREEITEM c = f.Tree().GetChildItem(item); c; c = f.Tree().GetNextSiblingItem(c))
                children << dump(c);
            // A leaf prints without braces. Children are joined by single spaces in tree order,
            // for example {A.DOC[1] B.DOC[1]}.
            return children.isEmpty() ? text : text + QLatin1Char('{') + children.join(QLatin1Char(' ')) + QLatin1Char('}');
        };
        return dump(f.View().m_hRoot);
    }
};

// Builds the application and runs each private slot, once per data row where the slot has a _data
// function.
QTEST_MAIN(MainFrameCommands)
#include "frame_test.moc"
