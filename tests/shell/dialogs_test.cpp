// The dialogs: Advanced Options and its Cancel, Select Drive and its scan,
// About.
#include "ShellFixture.h"

#include "AboutDlg.h"
#include "CommandTable.h"
#include "SaveFilesDlg.h"
#include "SelectDriveDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace shell;
using namespace shell_test;

namespace {
// Returns the first push button whose text equals text exactly, or nullptr when none matches. The
// caption must therefore be given exactly as the dialog shows it.
QPushButton* Button(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}
}  // namespace

class Dialogs : public QObject {
    Q_OBJECT
private slots:
    // The columns are the starting save format, the radio ids clicked in order, what the injected
    // folder chooser returns, the closing button, the radio ids expected checked when the dialog
    // opens, and the text and new-folder flags expected afterwards.
    void advancedOptions_data() {
        QTest::addColumn<bool>("startText");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("folderChosen");  // the folder browser answers with a folder, else it is cancelled
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("checkedAtOpen");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("newFolder");
        // The Cancel rows expect the flags to be as they were before the dialog, even though a
        // radio was clicked.
        QTest::newRow("Text File, Cancel: Word again") << false << QList<int>{1014} << false << "Cancel"
                                                        << QList<int>{1011, 1013} << false << false;
        QTest::newRow("Word Document, Cancel: text again") << true << QList<int>{1013} << false << "Cancel"
                                                            << QList<int>{1011, 1014} << true << false;
        QTest::newRow("Text File, OK") << false << QList<int>{1014} << false << "OK" << QList<int>{1011, 1013} << true
                                       << false;
        QTest::newRow("new folder, Cancel: original location again")
            << false << QList<int>{1012} << true << "Cancel" << QList<int>{1011, 1013} << false << false;
        QTest::newRow("new folder, OK") << false << QList<int>{1012} << true << "OK" << QList<int>{1011, 1013} << false
                                        << true;
        // Choosing the new-folder radio with a chooser that returns nothing, then pressing OK, is
        // expected to leave m_bToNewFolder false.
        QTest::newRow("new folder without a folder, OK: copies stay beside their sources")
            << false << QList<int>{1012} << false << "OK" << QList<int>{1011, 1013} << false << false;
    }
    void advancedOptions() {
        QFETCH(bool, startText);
        QFETCH(QList<int>, clicks);
        QFETCH(bool, folderChosen);
        QFETCH(QString, button);
        QFETCH(QList<int>, checkedAtOpen);
        QFETCH(bool, text);
        QFETCH(bool, newFolder);
        Environment env;
        Frame f;
        f.ShowActive();
        CRecoveryApp& app = TheApp();
        // The two format flags start as opposites, and every row expects them to still be
        // opposites afterwards.
        app.m_bSaveAsText = startText;
        app.m_bSaveAsWord = !startText;
        std::filesystem::create_directories(env.dir.host() / "OUT");
        const QString out = QString::fromStdString((env.dir.host() / "OUT").string());
        // m_chooseFolder is the frame's hook for the folder browser. Here it returns out, or an
        // empty string when the row chose no folder.
        f.frame->m_chooseFolder = [&](QWidget*) { return folderChosen ? out : QString(); };
        QList<int> checked;
        // The watcher records which radios are checked as the dialog opens. It then clicks each of
        // the row's radios 8 pixels from its left edge at half its height, and presses the row's
        // button.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSaveFilesDlg*>(modal);
            for (int id : {1011, 1012, 1013, 1014})
                if (dialog->Radio(id)->isChecked())
                    checked << id;
            for (int id : clicks)
                QTest::mouseClick(dialog->Radio(id), Qt::LeftButton, {}, QPoint(8, dialog->Radio(id)->height() / 2));
            QTest::mouseClick(Button(dialog, button), Qt::LeftButton);
        });
        // OnAdvancedOptions runs the dialog modally. The watcher's 10 ms timer answers it from
        // inside that modal loop, so the call returns only after the button has been clicked.
        f.frame->OnAdvancedOptions();
        // A single class name in seen shows that exactly one modal dialog opened.
        QCOMPARE(watcher.seen, QStringList{"CSaveFilesDlg"});
        QCOMPARE(checked, checkedAtOpen);
        QCOMPARE(bool(app.m_bSaveAsText), text);
        QCOMPARE(bool(app.m_bSaveAsWord), !text);
        QCOMPARE(bool(app.m_bToNewFolder), newFolder);
        QCOMPARE(bool(app.m_bToOriginalFolder), !newFolder);
        // The chosen folder is kept, also after Cancel.
        QCOMPARE(app.m_strDestination, folderChosen ? platform::ToProgramPath(env.dir.host() / "OUT") : QString());
    }

    // Select Drive fills the tree anew with the drive's folders that hold .doc
    // files: each real folder once, no hidden folder, no link followed.
    void selectDrive_data() {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("whole drive") << false << QStringList{"D:\\DOCS", "D:\\DOCS\\SUB"} << QStringList{};
        // When stopped, the tree is expected empty and one box with the aborted text is expected
        // to be recorded.
        QTest::newRow("stopped at once") << true << QStringList{} << QStringList{S(app::IDS_PROCESS_ABORTED)};
    }
    void selectDrive() {
        QFETCH(bool, stop);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, messages);
        Environment env;
        namespace fs = std::filesystem;
        const fs::path disk = env.dir.host() / "disk";
        // The disk holds .doc files in DOCS and DOCS/SUB and in a hidden folder. It also has an
        // empty folder, a link back to the disk itself, a second link to DOCS and a link to /proc.
        // Only DOCS and DOCS\SUB may be listed.
        env.dir.Write("disk/DOCS/a.doc", "doc");
        env.dir.Write("disk/DOCS/SUB/b.doc", "doc");
        env.dir.Write("disk/.hidden/c.doc", "doc");
        fs::create_directories(disk / "EMPTY");
        fs::create_directory_symlink(disk, disk / "LOOP");
        fs::create_directory_symlink(disk / "DOCS", disk / "ALSO");
        fs::create_directory_symlink("/proc", disk / "PROC");
        ::setenv("TESSALY_DRIVES", ("C:=/,D:=" + disk.string()).c_str(), 1);
        // TESSALY_DRIVES maps C: to / and D: to the disk, and ReloadDrives rereads it.
        // Environment's destructor unsets it and reloads again, so the next test sees the default
        // drives.
        platform::ReloadDrives();
        Frame f;
        f.ShowActive();
        // From here on the sink records the text of every message box, for the comparison with
        // messages.
        platform::RecordingMessageSink boxes;
        // An entry from before the scan lets the listing below show that the tree was filled anew
        // rather than added to.
        f.Tree().InsertItem(QStringLiteral("E:\\BEFORE"), f.View().m_hRoot, 0, 1);
        QStringList drives;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSelectDriveDlg*>(modal);
            // Drive letters are read from each item's data, not from its displayed text.
            for (int i = 0; i < dialog->m_cbDrives->count(); ++i)
                drives << dialog->m_cbDrives->itemData(i).toString();
            // C:, the first of the two drives, is expected to be preselected.
            QCOMPARE(dialog->m_strDrive, QStringLiteral("C:"));
            dialog->m_cbDrives->setCurrentIndex(dialog->m_cbDrives->findData(QStringLiteral("D:")));
            // The Stop trigger is queued, so it fires from a later pass of the event loop rather
            // than before OK is clicked.
            if (stop)
                QMetaObject::invokeMethod(f.frame->ToolbarAction(ID_STOP_REPAIRING), &QAction::trigger, Qt::QueuedConnection);
            QTest::mouseClick(Button(dialog, "OK"), Qt::LeftButton);
        });
        f.frame->OnSelectDrive();
        QCOMPARE(drives, (QStringList{"C:", "D:"}));
        QStringList listed;
        // Only the root's direct children are collected, so the list holds the folder entries in
        // tree order.
        for (HTREEITEM c = f.Tree().GetChildItem(f.View().m_hRoot); c; c = f.Tree().GetNextSiblingItem(c))
            listed << f.Tree().GetItemText(c);
        QCOMPARE(listed, folders);
        // Every listed file is expected to be unticked after the scan.
        for (HTREEITEM item : f.View().FileItems())
            QCOMPARE(f.Tree().GetTickState(item), int(TICK_UNTICKED));
        QCOMPARE(boxes.Texts(), messages);
        QCOMPARE(f.PaneText(1), QString());
        // Whether the scan finished or was stopped, all four run flags are expected back at idle.
        QVERIFY(!TheApp().m_bRunning && !TheApp().m_bProcessing && TheApp().m_bStop && !TheApp().m_bBuildingTree);
        QVERIFY(f.Tree().IsExpanded(f.View().m_hRoot));
    }

    // About: the picture and no button; Escape closes it.
    void aboutClosesWithEscape() {
        Environment env;
        Frame f;
        f.ShowActive();
        QSize picture;
        // The value -1 stays if the watcher never ran, which makes the comparison with 0 fail.
        int buttons = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            buttons = modal->findChildren<QAbstractButton*>().size();
            // The label named picture must exist, since its pixmap is read without a check.
            picture = modal->findChild<QLabel*>(QStringLiteral("picture"))->pixmap().size();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        f.frame->OnAbout();
        QCOMPARE(watcher.seen, QStringList{"CAboutDlg"});
        QCOMPARE(buttons, 0);
        QCOMPARE(picture, QSize(425, 165));
    }
};

QTEST_MAIN(Dialogs)
#include "dialogs_test.moc"
