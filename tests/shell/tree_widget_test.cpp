// The tree widget under the mouse: tick boxes through the tick rules, the
// pictures drawn for them, the context menu on file items only, the preview
// on a double click, and a run over the ticked files to its Result dialog.
#include "ShellFixture.h"

#include "CommandTable.h"
#include "ResultDlg.h"
#include "StatusProgressBar.h"
#include "SvgStrip.h"

#include <QListWidget>
#include <QMenu>
#include <QToolBar>

using namespace shell;
using namespace shell_test;

namespace {

// A tree of folders with their files, listed straight into the widget.
using Shape = QList<QPair<QString, QStringList>>;

// Each folder goes under the root with images 0 and 1, and its files under it with image 2.
// Expanding everything gives each item an on-screen rect that the mouse clicks can hit. The root
// is returned for convenience.
HTREEITEM Fill(Frame& f, const Shape& shape) {
    for (const auto& [folder, files] : shape) {
        HTREEITEM item = f.Tree().InsertItem(folder, f.View().m_hRoot, 0, 1);
        for (const QString& file : files)
            f.Tree().InsertItem(file, item, 2, 2);
    }
    f.Tree().expandAll();
    return f.View().m_hRoot;
}

// The item with this text ("WORD FILES", a folder or a file); the first one met.
HTREEITEM Find(Frame& f, const QString& text) {
    // A std::function lets the lambda call itself. The walk is depth-first and visits a parent
    // before its children, so when texts repeat, the first match in that order wins. It returns
    // nullptr when nothing matches.
    std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
        if (f.Tree().GetItemText(item) == text)
            return item;
        for (HTREEITEM c = f.Tree().GetChildItem(item); c; c = f.Tree().GetNextSiblingItem(c))
            if (HTREEITEM found = walk(c))
                return found;
        return nullptr;
    };
    return walk(f.View().m_hRoot);
}

QString Ticks(Frame& f) {
    std::function<QString(HTREEITEM)> dump = [&](HTREEITEM item) {
        // Each item prints as its text followed by its tick state in brackets. Children are joined
        // with spaces inside braces, and leaves get no braces. One folder with one ticked file
        // gives WORD FILES[2]{D:\ONE[2]{A.DOC[2]}}.
        QString text = f.Tree().GetItemText(item) + QStringLiteral("[%1]").arg(f.Tree().GetTickState(item));
        QStringList children;
        for (HTREEITEM c = f.Tree().GetChildItem(item); c; c = f.Tree().GetNextSiblingItem(c))
            children << dump(c);
        return children.isEmpty() ? text : text + QLatin1Char('{') + children.join(QLatin1Char(' ')) + QLatin1Char('}');
    };
    return dump(f.View().m_hRoot);
}

// Which of the tick pictures (1 empty, 2 black, 3 grey) the widget shows for the item.
int DrawnTick(Frame& f, HTREEITEM item) {
    const QRect box = f.Tree().StateImageRect(item);
    // The viewport pixels under the item's tick box are grabbed and converted to ARGB32, so they
    // compare pixel by pixel with the rendered cells.
    const QImage shown = f.Tree().viewport()->grab(box).toImage().convertToFormat(QImage::Format_ARGB32);
    // The strip is rendered at 16 pixels into 4 cells. Only cells 1 to 3 are compared, so 0 is
    // never returned.
    const std::vector<QPixmap> cells = RenderSvgStrip(QStringLiteral(":/res/tree/ticks.svg"), 16, 4);
    int best = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int tick = 1; tick <= 3; ++tick) {
        const QImage cell = cells[static_cast<size_t>(tick)].toImage().convertToFormat(QImage::Format_ARGB32);
        qint64 distance = 0;
        // Only the cell's fully opaque pixels count, so the background behind transparent parts of
        // a tick picture does not change the score. The score is the sum of grey-level
        // differences.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(cell.pixel(x, y)) == 255)
                    distance += std::abs(qGray(cell.pixel(x, y)) - qGray(shown.pixel(x, y)));
        // The comparison is strict, so on a tie the lower tick number is kept. The first tick
        // always replaces the starting maximum.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = tick;
        }
    }
    return best;
}

}  // namespace

class TreeWidgetMouse : public QObject {
    Q_OBJECT
private slots:
    // States are 1 unticked, 2 ticked and 3 partial. A folder or the root becomes partial when
    // some, but not all, of the files below it are ticked.
    void tickBoxClicks_data() {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QStringList>("clicks");  // items whose tick box is clicked, in order
        QTest::addColumn<QString>("ticks");
        const Shape one = {{"D:\\ONE", {"A.DOC"}}};
        const Shape two = {{"D:\\TWO", {"A.DOC", "B.DOC"}}};
        const Shape both = {{"D:\\ONE", {"A.DOC"}}, {"D:\\TWO", {"B.DOC", "C.DOC"}}};
        QTest::newRow("the only file ticks its folder and the root")
            << one << QStringList{"A.DOC"} << "WORD FILES[2]{D:\\ONE[2]{A.DOC[2]}}";
        QTest::newRow("unticking it unticks both again")
            << one << QStringList{"A.DOC", "A.DOC"} << "WORD FILES[1]{D:\\ONE[1]{A.DOC[1]}}";
        QTest::newRow("one of two files: folder and root partial")
            << two << QStringList{"A.DOC"} << "WORD FILES[3]{D:\\TWO[3]{A.DOC[2] B.DOC[1]}}";
        // A click on a partial folder unticks it rather than ticking it. A.DOC, ticked first, is
        // cleared with it.
        QTest::newRow("a partial folder's box unticks it and its files")
            << two << QStringList{"A.DOC", "D:\\TWO"} << "WORD FILES[1]{D:\\TWO[1]{A.DOC[1] B.DOC[1]}}";
        QTest::newRow("a folder's box ticks its files; the root is partial")
            << both << QStringList{"D:\\TWO"} << "WORD FILES[3]{D:\\ONE[1]{A.DOC[1]} D:\\TWO[2]{B.DOC[2] C.DOC[2]}}";
        // Ticking C.DOC first makes D:\TWO and the root partial. The root's click then clears
        // every item, just as a folder's does.
        QTest::newRow("the root's box while partial unticks everything")
            << both << QStringList{"C.DOC", "WORD FILES"}
            << "WORD FILES[1]{D:\\ONE[1]{A.DOC[1]} D:\\TWO[1]{B.DOC[1] C.DOC[1]}}";
        QTest::newRow("the root's box ticks everything")
            << both << QStringList{"WORD FILES"} << "WORD FILES[2]{D:\\ONE[2]{A.DOC[2]} D:\\TWO[2]{B.DOC[2] C.DOC[2]}}";
        // The root has no children here, so its click leaves it unticked.
        QTest::newRow("the root alone: the click does nothing") << Shape{} << QStringList{"WORD FILES"} << "WORD FILES[1]";
    }
    void tickBoxClicks() {
        QFETCH(Shape, shape);
        QFETCH(QStringList, clicks);
        QFETCH(QString, ticks);
        Environment env;
        Frame f;
        f.ShowActive();
        Fill(f, shape);
        for (const QString& text : clicks) {
            // Each click goes to the centre of the item's state-image rect, that is, onto its tick
            // box.
            const QPoint at = f.Tree().StateImageRect(Find(f, text)).center();
            QTest::mouseClick(f.Tree().viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(Ticks(f), ticks);
        // Every box shows the picture of its state.
        std::function<void(HTREEITEM)> check = [&](HTREEITEM item) {
            QCOMPARE(DrawnTick(f, item), f.Tree().GetTickState(item));
            for (HTREEITEM c = f.Tree().GetChildItem(item); c; c = f.Tree().GetNextSiblingItem(c))
                check(c);
        };
        check(f.View().m_hRoot);
    }

    // A click beside the box selects without ticking; while running nothing happens.
    void clicksOffTheBox() {
        Environment env;
        Frame f;
        f.ShowActive();
        Fill(f, {{"D:\\ONE", {"A.DOC", "B.DOC"}}});
        HTREEITEM a = Find(f, "A.DOC"), b = Find(f, "B.DOC");
        // A click on the label lands away from the box, so it selects A.DOC and leaves its tick
        // unchanged.
        QTest::mouseClick(f.Tree().viewport(), Qt::LeftButton, {}, f.Tree().LabelRect(a).center());
        QCOMPARE(f.Tree().GetSelectedItem(), a);
        QCOMPARE(f.Tree().GetTickState(a), int(TICK_UNTICKED));
        // With m_bRunning set, neither the box click nor the label click on B.DOC has any effect.
        // B.DOC stays unticked and A.DOC stays selected.
        TheApp().m_bRunning = TRUE;
        QTest::mouseClick(f.Tree().viewport(), Qt::LeftButton, {}, f.Tree().StateImageRect(b).center());
        QTest::mouseClick(f.Tree().viewport(), Qt::LeftButton, {}, f.Tree().LabelRect(b).center());
        QCOMPARE(f.Tree().GetTickState(b), int(TICK_UNTICKED));
        QCOMPARE(f.Tree().GetSelectedItem(), a);
    }

    void contextMenuOnFileItemsOnly_data() {
        QTest::addColumn<QString>("item");  // "" for the empty space below the items
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("offered");
        QTest::newRow("file label") << "A.DOC" << "label" << false << true;
        QTest::newRow("file icon") << "A.DOC" << "icon" << false << true;
        QTest::newRow("file tick box") << "A.DOC" << "box" << false << true;
        QTest::newRow("folder") << "D:\\ONE" << "label" << false << false;
        QTest::newRow("root") << "WORD FILES" << "label" << false << false;
        QTest::newRow("empty space") << "" << "" << false << false;
        QTest::newRow("right of the label") << "A.DOC" << "beyond" << false << false;
        QTest::newRow("while running") << "A.DOC" << "label" << true << false;
    }
    void contextMenuOnFileItemsOnly() {
        QFETCH(QString, item);
        QFETCH(QString, where);
        QFETCH(bool, running);
        QFETCH(bool, offered);
        Environment env;
        Frame f;
        f.ShowActive();
        Fill(f, {{"D:\\ONE", {"A.DOC"}}});
        HTREEITEM target = item.isEmpty() ? nullptr : Find(f, item);
        // The default point lies 5 pixels above the viewport's bottom. Only three items are
        // listed, so this is the empty space used by the empty-item row.
        QPoint at(10, f.Tree().viewport()->height() - 5);
        if (where == "label")
            at = f.Tree().LabelRect(target).center();
        else if (where == "icon")
            at = f.Tree().IconRect(target).center();
        else if (where == "box")
            at = f.Tree().StateImageRect(target).center();
        else if (where == "beyond")
            at = QPoint(f.Tree().viewport()->width() - 3, f.Tree().LabelRect(target).center().y());
        TheApp().m_bRunning = running;
        QTest::mouseClick(f.Tree().viewport(), Qt::RightButton, {}, at);
        QCOMPARE(f.Tree().ContextMenu()->isVisible(), offered);
        // When the menu is offered, m_hContextItem holds the clicked file item; otherwise it stays
        // nullptr.
        QCOMPARE(TheApp().m_hContextItem, offered ? target : nullptr);
        // The menu is hidden so that an open popup does not carry into later rows.
        f.Tree().ContextMenu()->hide();
    }

    // "Save As Text Document" from the menu repairs the file into text next to its source.
    void contextMenuSavesAsText() {
        Environment env;
        Frame f;
        f.ShowActive();
        platform::RecordingMessageSink boxes;
        env.dir.Write("SRC/A.DOC", "source");
        const QString folder = env.dir.program("SRC").toUpper();
        Fill(f, {{folder, {"A.DOC"}}});
        // m_driverOverride is called with the Word version for each repair. Here it writes "ok" to
        // the output path, lowercased and with .doc turned into .txt, then returns 1 as a success.
        f.View().m_driverOverride = [&](automation::WordVersion) {
            platform::WriteNewFile(TheApp().m_strWordOutputPath.toLower().replace(".doc", ".txt"),
                                   std::vector<std::uint8_t>{'o', 'k'});
            return 1;
        };
        QTest::mouseClick(f.Tree().viewport(), Qt::RightButton, {}, f.Tree().LabelRect(Find(f, "A.DOC")).center());
        QVERIFY(f.Tree().ContextMenu()->isVisible());
        // The menu's second action is taken here as Save As Text Document. Triggering it sets
        // m_bSaveAsText and runs the repair at once.
        f.Tree().ContextMenu()->actions().at(1)->trigger();
        QVERIFY(TheApp().m_bSaveAsText);
        // The copy is where the box says it is.
        const QString written = folder + QStringLiteral("\\recovered_a.txt");
        QCOMPARE(testing_support::ReadAll(env.dir.host() / "SRC" / "recovered_a.txt"), (std::vector<std::uint8_t>{'o', 'k'}));
        QCOMPARE(boxes.Texts().size(), 1);
        // The folder was uppercased while the written name is lowercase, so the message is
        // compared in lowercase on both sides.
        QCOMPARE(boxes.Texts()[0].toLower(),
                 QStringLiteral("%1\\A.DOC %2 (%3)").arg(folder, S(app::IDS_RECOVERED_OK), written).toLower());
    }

    // A double click on a file repairs it into the work folder and shows it.
    void doubleClickPreviews() {
        Environment env;
        Frame f;
        f.ShowActive();
        platform::RecordingMessageSink boxes;
        env.dir.Write("SRC/A.DOC", "source");
        std::filesystem::create_directories(env.dir.host() / "WORK");
        // The work folder is pointed at WORK, so the preview target is expected to start with WORK
        // followed by \~$temp_.
        TheApp().m_strTempFolder = env.dir.program("WORK");
        const QString folder = env.dir.program("SRC").toUpper();
        Fill(f, {{folder, {"A.DOC"}}});
        int repairs = 0;
        f.View().m_driverOverride = [&](automation::WordVersion) {
            ++repairs;
            platform::WriteNewFile(TheApp().m_strWordOutputPath, std::vector<std::uint8_t>{'o', 'k'});
            return 1;
        };
        const QPoint at = f.Tree().LabelRect(Find(f, "A.DOC")).center();
        QTest::mouseDClick(f.Tree().viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(repairs, 1);
        QVERIFY(f.Pane().CurrentTarget().startsWith(TheApp().m_strTempFolder + QStringLiteral("\\~$temp_")));
        QCOMPARE(f.PaneText(1), folder + "\\A.DOC");
        QVERIFY(!TheApp().m_bRunning);
        QVERIFY(boxes.Texts().isEmpty());
        // The frame offers Word View (on show) and Text View now.
        TheApp().OnIdle(0);
        QVERIFY(f.frame->MenuAction(ID_WORD_VIEW)->isEnabled());
        QVERIFY(f.frame->MenuAction(ID_WORD_VIEW)->isChecked());
        // The document on show: a second double click does nothing.
        QTest::mouseDClick(f.Tree().viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(repairs, 1);

        // Text View and back to Word View move the check mark and the pane.
        const QString preview = f.Pane().CurrentTarget();
        // Both text buffers end in a 0, so Text View has a terminated text to show.
        TheApp().SetTextBuffers({'t', 'e', 'x', 't', 0}, {'t', 'e', 'x', 't', 0});
        f.frame->MenuAction(ID_TEXT_VIEW)->trigger();
        QVERIFY(f.frame->m_bTextViewShown && !f.frame->m_bWordViewShown);
        QVERIFY(TheApp().m_bTextView && !TheApp().m_bWordView);
        QVERIFY(f.frame->MenuAction(ID_TEXT_VIEW)->isChecked());
        f.frame->MenuAction(ID_WORD_VIEW)->trigger();
        QVERIFY(f.frame->m_bWordViewShown && !f.frame->m_bTextViewShown);
        QCOMPARE(f.Pane().CurrentTarget(), preview);
        QVERIFY(f.frame->MenuAction(ID_WORD_VIEW)->isChecked());
        // Word View a second time in a row does nothing.
        f.frame->NavigateHtmlView(QStringLiteral("about:"));
        f.frame->MenuAction(ID_WORD_VIEW)->trigger();
        QCOMPARE(f.Pane().CurrentTarget(), QStringLiteral("about:"));
    }

    // Start Repairing from the toolbar repairs the ticked files and ends in the
    // Result dialog with the two sorted lists; Stop, clicked while the first
    // file is repaired, ends the run before the next one, and the window
    // repaints between the files.
    void runReachesTheResultDialog_data() {
        QTest::addColumn<bool>("stopAfterFirst");
        QTest::addColumn<QStringList>("repaired");
        QTest::addColumn<QStringList>("unrepaired");
        QTest::newRow("whole run") << false << QStringList{"A.DOC", "C.DOC"} << QStringList{"B.DOC"};
        QTest::newRow("stopped after the first file") << true << QStringList{"C.DOC"} << QStringList{"A.DOC", "B.DOC"};
    }
    void runReachesTheResultDialog() {
        QFETCH(bool, stopAfterFirst);
        QFETCH(QStringList, repaired);
        QFETCH(QStringList, unrepaired);
        Environment env;
        Frame f;
        f.ShowActive();
        platform::RecordingMessageSink boxes;
        // The files are written and listed in the order C, B, A. The run visits them in tree
        // order, while the Result dialog's lists come sorted: A.DOC before C.DOC.
        for (const char* name : {"C.DOC", "B.DOC", "A.DOC"})
            env.dir.Write(std::string("SRC/") + name, "source");
        const QString folder = env.dir.program("SRC").toUpper();
        Fill(f, {{folder, {"C.DOC", "B.DOC", "A.DOC"}}});
        // A click on the root's box ticks all three files, as in the ticks-everything row above.
        QTest::mouseClick(f.Tree().viewport(), Qt::LeftButton, {}, f.Tree().StateImageRect(f.View().m_hRoot).center());
        int paintsBetweenFiles = 0;
        int repairs = 0;
        bool stopEnabled = false;
        // The first call records whether Stop is enabled, may queue a Stop, and starts counting
        // paints on the progress bar. The second call reads the count, so it holds the paints made
        // between the first and second file. B.DOC returns 0 and ends up unrepaired.
        f.View().m_driverOverride = [&](automation::WordVersion) {
            ++repairs;
            if (repairs == 1) {
                // Stop is enabled during the run; its click waits for the run to let it in.
                QAction* stop = f.frame->ToolbarAction(ID_STOP_REPAIRING);
                stopEnabled = stop->isEnabled();
                if (stopAfterFirst)
                    QMetaObject::invokeMethod(stop, &QAction::trigger, Qt::QueuedConnection);
                auto* bar = dynamic_cast<CStatusProgressBar*>(f.frame->m_pProgressBar.get());
                bar->Control()->installEventFilter(this);
                m_paints = 0;
            } else if (repairs == 2) {
                paintsBetweenFiles = m_paints;
            }
            const QString name = TheApp().m_strItemName;
            if (name == "B.DOC")
                return 0;
            platform::WriteNewFile(TheApp().m_strWordOutputPath, std::vector<std::uint8_t>{'o', 'k'});
            return 1;
        };
        QStringList shownRepaired, shownUnrepaired;
        // Every modal window is closed as soon as it appears, so the run is never blocked. Only
        // from the Result dialog are the two lists read, keeping the part after the last
        // backslash.
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* result = qobject_cast<CResultDlg*>(modal)) {
                for (int i = 0; i < result->Repaired()->count(); ++i)
                    shownRepaired << result->Repaired()->item(i)->text().section('\\', -1);
                for (int i = 0; i < result->Unrepaired()->count(); ++i)
                    shownUnrepaired << result->Unrepaired()->item(i)->text().section('\\', -1);
            }
            modal->close();
        });
        // OnIdle enables Start Repairing before its toolbar button is clicked.
        TheApp().OnIdle(0);
        QTest::mouseClick(f.frame->ToolBar()->widgetForAction(f.frame->ToolbarAction(ID_START_REPAIRING)), Qt::LeftButton);
        // Message boxes go to the recording sink, so the Result dialog is the only modal window
        // expected to appear.
        QCOMPARE(watcher.seen, QStringList{"CResultDlg"});
        QCOMPARE(shownRepaired, repaired);
        QCOMPARE(shownUnrepaired, unrepaired);
        QCOMPARE(repairs, stopAfterFirst ? 1 : 3);
        QVERIFY(stopEnabled);
        if (!stopAfterFirst)
            QVERIFY(paintsBetweenFiles > 0);
        QVERIFY(!TheApp().m_bRunning && !TheApp().m_bProcessing);
        // The whole run expects the text 2, a space, the repaired-out-of string, 3 and the files
        // string. A stopped run expects 1 in place of the 2.
        QVERIFY(boxes.Texts().contains(QStringLiteral("%1 %2%3%4")
                                           .arg(repaired.size())
                                           .arg(S(app::IDS_REPAIRED_OUT_OF))
                                           .arg(3)
                                           .arg(S(app::IDS_FILES))));
        QCOMPARE(boxes.Texts().contains(S(app::IDS_PROCESS_ABORTED)), stopAfterFirst);
    }

protected:
    // Counts paint events of the progress bar control. The base result is returned, so the paint
    // still goes through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    // Reset at the first repair and read at the second, so only paints between those two files are
    // counted.
    int m_paints = 0;
};

QTEST_MAIN(TreeWidgetMouse)
#include "tree_widget_test.moc"
