// The enable and check rules of the commands, as the one update pass applies
// them to the toolbar and the menus, and the menu-opening rule while an
// operation runs.
#include "ShellFixture.h"

#include "CommandTable.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace shell;
using namespace shell_test;

namespace {

// The commands whose state depends on the flags.
const QList<int> kWatched = {ID_ADD_FILE,  ID_ADD_FOLDER,       ID_SELECT_DRIVE, ID_REMOVE, ID_START_REPAIRING,
                             ID_STOP_REPAIRING, ID_WORD_VIEW,   ID_TEXT_VIEW,    ID_HELP};

struct Flags {
    bool processing = false, running = false, stop = true, preview = false;
    int rootTick = TICK_UNTICKED;  // 0: the tree holds the root alone
    bool wordShown = false, textShown = false;
};

}  // namespace

Q_DECLARE_METATYPE(Flags)

class CommandStates : public QObject {
    Q_OBJECT

    void SetUp(Frame& f, const Flags& flags) {
        CRecoveryApp& app = TheApp();
        // Only a nonzero rootTick builds the folder and its one file. The tick is then set on the
        // root alone, not on the items below it.
        if (flags.rootTick) {
            HTREEITEM folder = f.Tree().InsertItem(QStringLiteral("D:\\DOCS"), f.View().m_hRoot, 0, 1);
            f.Tree().InsertItem(QStringLiteral("A.DOC"), folder, 2, 2);
            f.Tree().SetTickState(f.View().m_hRoot, flags.rootTick);
        }
        // The flags are written after the tree is built and before the caller runs OnIdle, so the
        // pass sees every one of them at once.
        app.m_bProcessing = flags.processing;
        app.m_bRunning = flags.running;
        app.m_bStop = flags.stop;
        app.m_bPreviewMode = flags.preview;
        f.frame->m_bWordViewShown = flags.wordShown;
        f.frame->m_bTextViewShown = flags.textShown;
    }

    // Collects the watched ids whose action exists and is enabled. Ids with no action on that
    // surface are skipped, so the toolbar check covers only the buttons the toolbar has. Sorting
    // makes the result independent of the order of kWatched.
    static QList<int> Enabled(const std::function<QAction*(int)>& action) {
        QList<int> enabled;
        for (int id : kWatched)
            if (QAction* a = action(id); a && a->isEnabled())
                enabled << id;
        std::sort(enabled.begin(), enabled.end());
        return enabled;
    }
    // Sorts a copy of the expected ids so that a row may list them in any order, for example
    // adding + {ID_WORD_VIEW, ID_TEXT_VIEW}.
    static QList<int> Sorted(QList<int> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private slots:
    // Each row gives four things: the flags, the watched commands expected enabled on the menus,
    // which of the two view commands are checked, and whether m_bProcessing is still set after the
    // pass.
    void updatePassFollowsTheFlags_data() {
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("processingAfter");
        const QList<int> adding = {ID_ADD_FILE, ID_ADD_FOLDER, ID_SELECT_DRIVE, ID_HELP};
        // Anything ticked under the root, fully or partly, adds Remove and Start to the idle set.
        const QList<int> addingAndTicked = adding + QList<int>{ID_REMOVE, ID_START_REPAIRING};
        QTest::newRow("idle, the root alone") << Flags{} << adding << QList<int>{} << false;
        QTest::newRow("files listed, none ticked") << Flags{.rootTick = TICK_UNTICKED} << adding << QList<int>{} << false;
        QTest::newRow("files ticked") << Flags{.rootTick = TICK_TICKED} << addingAndTicked << QList<int>{} << false;
        QTest::newRow("some files ticked") << Flags{.rootTick = TICK_PARTIAL} << addingAndTicked << QList<int>{} << false;
        QTest::newRow("run in progress")
            << Flags{.processing = true, .running = true, .stop = false, .rootTick = TICK_TICKED}
            << QList<int>{ID_STOP_REPAIRING} << QList<int>{} << true;
        // Here processing is still set but running is cleared and stop is set. The pass is
        // expected to clear m_bProcessing and bring back the idle commands.
        QTest::newRow("stop clicked: the pass ends the processing state")
            << Flags{.processing = true, .running = false, .stop = true, .rootTick = TICK_TICKED} << addingAndTicked
            << QList<int>{} << false;
        QTest::newRow("Word preview on show")
            << Flags{.preview = true, .rootTick = TICK_UNTICKED, .wordShown = true}
            << adding + QList<int>{ID_WORD_VIEW, ID_TEXT_VIEW} << QList<int>{ID_WORD_VIEW} << false;
        QTest::newRow("text preview on show")
            << Flags{.preview = true, .rootTick = TICK_UNTICKED, .textShown = true}
            << adding + QList<int>{ID_WORD_VIEW, ID_TEXT_VIEW} << QList<int>{ID_TEXT_VIEW} << false;
        // Running without processing, with a preview on, is expected to keep the adding commands
        // and Help enabled and to offer no Stop.
        QTest::newRow("preview being made") << Flags{.running = true, .stop = false, .preview = true} << adding
                                            << QList<int>{} << false;
    }
    void updatePassFollowsTheFlags() {
        QFETCH(Flags, flags);
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, checked);
        QFETCH(bool, processingAfter);
        Environment env;
        Frame f;
        SetUp(f, flags);
        // OnIdle(0) is the one pass under test. The test spins no event loop between it and the
        // checks.
        TheApp().OnIdle(0);
        QCOMPARE(Enabled([&](int id) { return f.frame->MenuAction(id); }), Sorted(enabled));
        // The toolbar carries the buttons among them, in the same states.
        QList<int> onToolbar;
        // The expected toolbar set is the menu set narrowed to the ids that have a toolbar action.
        for (int id : enabled)
            if (f.frame->ToolbarAction(id))
                onToolbar << id;
        QCOMPARE(Enabled([&](int id) { return f.frame->ToolbarAction(id); }), Sorted(onToolbar));
        QList<int> checkedNow;
        // Only the two view commands are read for their check state, and always in this order, so
        // checkedNow needs no sort.
        for (int id : {ID_WORD_VIEW, ID_TEXT_VIEW})
            if (f.frame->MenuAction(id)->isChecked())
                checkedNow << id;
        QCOMPARE(checkedNow, checked);
        // The stored flag is converted to bool so that any nonzero value compares equal to true.
        QCOMPARE(bool(TheApp().m_bProcessing), processingAfter);
    }

    // Opening a menu while an operation runs offers Stop and greys what would disturb it.
    void menuOpeningWhileRunning_data() {
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<QList<int>>("menuEnabled");
        QTest::addColumn<QList<int>>("toolbarEnabled");
        const QList<int> adding = {ID_ADD_FILE, ID_ADD_FOLDER, ID_SELECT_DRIVE, ID_HELP};
        // Here the menus and the toolbar part. While a preview is made, the open menu offers only
        // Stop, yet the toolbar keeps the adding commands.
        QTest::newRow("preview being made") << Flags{.running = true, .stop = false}
                                            << QList<int>{ID_STOP_REPAIRING} << adding;
        // A drive scan sets both processing and running, and both surfaces are expected to offer
        // only Stop.
        QTest::newRow("drive scan") << Flags{.processing = true, .running = true, .stop = false}
                                    << QList<int>{ID_STOP_REPAIRING} << QList<int>{ID_STOP_REPAIRING};
        // Once stop is set, running alone no longer greys anything.
        QTest::newRow("running but stop clicked") << Flags{.running = true, .stop = true} << adding << adding;
        QTest::newRow("idle") << Flags{} << adding << adding;
    }
    void menuOpeningWhileRunning() {
        QFETCH(Flags, flags);
        QFETCH(QList<int>, menuEnabled);
        QFETCH(QList<int>, toolbarEnabled);
        Environment env;
        Frame f;
        // The window is shown and made active first so that the popup can open and become visible.
        f.ShowActive();
        SetUp(f, flags);
        TheApp().OnIdle(0);
        // Popup(0) is the first menu of the menu bar. Opening it while the flags are set is what
        // applies the running rule.
        QMenu* file = f.frame->Popup(0);
        file->popup(f.frame->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(file->isVisible());
        // The idle pass leaves an open menu as it was opened.
        TheApp().OnIdle(0);
        // Menus and toolbar are compared separately because the running rule can leave them apart,
        // as in the preview row.
        QCOMPARE(Enabled([&](int id) { return f.frame->MenuAction(id); }), Sorted(menuEnabled));
        QCOMPARE(Enabled([&](int id) { return f.frame->ToolbarAction(id); }), Sorted(toolbarEnabled));
        // Exit is not among the watched ids. It is checked on its own and must stay enabled in
        // every row.
        QVERIFY(f.frame->MenuAction(ID_APP_EXIT)->isEnabled());
        // Hiding the menu ends the popup before the frame is destroyed at the end of the scope.
        file->hide();
    }

    // Prompts of the menu items and the buttons go into pane 0, and never as
    // the bar's temporary message, which would hide the progress bar there.
    void promptsGoIntoTheMessagePane() {
        Environment env;
        Frame f;
        f.ShowActive();
        // The bar is captioned Repairing File. Its caption is what pane 0 must show again once the
        // prompt leaves.
        CProgressBar& bar = f.frame->ReplaceProgressBar(QStringLiteral("Repairing File"));
        // showStatusText sends a status-tip event carrying the action's prompt to the toolbar. The
        // frame is expected to route it to pane 0.
        f.frame->ToolbarAction(ID_ADD_FOLDER)->showStatusText(f.frame->ToolBar());
        QCOMPARE(f.PaneText(0), QStringLiteral("Add Folder"));
        QVERIFY(f.frame->StatusBar()->currentMessage().isEmpty());
        QVERIFY(bar.Visible());
        // The prompt leaves: the caption of the bar comes back.
        QStatusTipEvent leave{QString()};
        // An empty status tip is the event Qt sends when the pointer leaves an item.
        QApplication::sendEvent(f.frame->ToolBar(), &leave);
        QCOMPARE(f.PaneText(0), QStringLiteral("Repairing File"));
        // With the bar cleared, the same leave event is expected to bring back the Ready text
        // instead of a caption.
        bar.Clear();
        f.frame->MenuAction(ID_ADVANCED_OPTIONS)->showStatusText(f.frame->menuBar());
        QCOMPARE(f.PaneText(0), QStringLiteral("Advanced Options"));
        QApplication::sendEvent(f.frame->ToolBar(), &leave);
        QCOMPARE(f.PaneText(0), S(app::IDS_READY));
    }
};

// QTEST_MAIN creates the QApplication that Environment and Frame rely on, then runs each private
// slot once per data row.
QTEST_MAIN(CommandStates)
#include "commands_test.moc"
