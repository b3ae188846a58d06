// The main window's commands.
#include "MainFrame.h"

#include "AboutDlg.h"
#include "LeftViewWidget.h"
#include "SaveFilesDlg.h"
#include "SelectDriveDlg.h"
#include "StatusBar.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "platform/fileio.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "platform/paths.h"

#include <QDesktopServices>
#include <QThread>
#include <QToolBar>
#include <QUrl>

#include <exception>
#include <filesystem>

using namespace shell;

namespace {

QString Caption() { return app::LoadString(app::IDS_CAPTION); }

// All command messages use this form: one OK button, owned by the main window, under the program's
// caption.
void Message(const QString& text, platform::MbIcon icon) {
    platform::MessageBox(text, Caption(), icon, platform::MbButtons::Ok, platform::MbOwner::MainWindow);
}

// A host path chosen by a person, as the program writes paths.
QString ProgramPathOf(const QString& host) {
    // lexically_normal removes "." and ".." parts and doubled separators before the conversion.
    // For example, "/home/a/./docs/../b.doc" becomes "/home/a/b.doc". The callers then split the
    // result on '\\'.
    return platform::ToProgramPath(std::filesystem::path(host.toStdString()).lexically_normal());
}

}  // namespace

// Every id ends in a refresh, unknown ids included, which do nothing else. The two view toggles
// flip visibility: a hidden bar is shown and a shown one hidden.
void CMainFrame::OnCommand(int id) {
    switch (id) {
    case ID_ADD_FILE: OnAddFile(); break;
    case ID_ADD_FOLDER: OnAddFolder(); break;
    case ID_SELECT_DRIVE: OnSelectDrive(); break;
    case ID_REMOVE: OnRemove(); break;
    case ID_START_REPAIRING: OnStartRepairing(); break;
    case ID_STOP_REPAIRING: OnStopRepairing(); break;
    case ID_ADVANCED_OPTIONS: OnAdvancedOptions(); break;
    case ID_WORD_VIEW: OnWordView(); break;
    case ID_TEXT_VIEW: OnViewText(); break;
    case ID_HELP: OnHelp(); break;
    case ID_APP_ABOUT: OnAbout(); break;
    case ID_APP_EXIT: close(); break;
    case ID_VIEW_TOOLBAR: m_wndToolBar->setVisible(m_wndToolBar->isHidden()); break;
    case ID_VIEW_STATUS_BAR: m_wndStatusBar->setVisible(m_wndStatusBar->isHidden()); break;
    default: break;
    }
    RefreshCommandStates();
}

// The scan of one file or one folder under "Creating Files Tree". The window
// stays usable while it runs; the busy flags keep the other commands, the
// shortcuts, the tree's mouse and closing away from it, and Stop ends it.
void CMainFrame::ScanWithProgress(const QString& path, int finalPosition) {
    CRecoveryApp& app = TheApp();
    // Range 10 to 20000: Add File ends the bar at 10000 and Add Folder at 20000.
    ReplaceProgressBar(QStringLiteral("Creating Files Tree")).SetRange(10, 20000, 1);
    app.m_bBuildingTree = TRUE;
    // Stop is cleared first, so a Stop left over from the idle state (TRUE) does not end the scan
    // at once. m_bRunning makes the shortcuts, the menu override and closeEvent treat the scan as
    // busy.
    app.m_bStop = FALSE;
    app.m_bProcessing = TRUE;
    app.m_bRunning = TRUE;
    RefreshCommandStates();
    GetLeftView()->ScanFolder(path);
    // Read before the reset below, which sets Stop to TRUE unconditionally and would hide whether
    // the scan was stopped.
    const bool stopped = app.m_bStop;
    if (m_pProgressBar) {
        m_pProgressBar->SetPos(finalPosition);
        m_wndStatusBar->repaint();
        QThread::msleep(100);  // the full bar stays in sight a moment
        m_pProgressBar->Clear();
    }
    app.m_bBuildingTree = FALSE;
    app.m_bStop = TRUE;
    app.m_bProcessing = FALSE;
    app.m_bRunning = FALSE;
    RefreshCommandStates();
    if (stopped) {
        Message(app::LoadString(app::IDS_PROCESS_ABORTED), platform::MbIcon::Warning);
        SetPathText(QString());
    }
}

// Names are uppercased, so the ".DOC" test is case-blind. When the chooser is cancelled, the root
// is expanded and nothing is scanned.
void CMainFrame::OnAddFile() {
    CRecoveryApp& app = TheApp();
    CLeftView& view = *GetLeftView();
    app.m_bBuildingTree = TRUE;
    app.m_bScanFolder = app.m_bAddSingleFile = app.m_bScanSubfolders = FALSE;
    app.m_strItemName.clear();
    app.m_strItemFolder.clear();
    const QString chosen = m_chooseFile(this);
    if (chosen.isEmpty()) {
        app.m_bScanFolder = app.m_bAddSingleFile = FALSE;
        m_leftView->Expand(view.m_hRoot);
        return;
    }
    app.m_bAddSingleFile = TRUE;
    const QString fullPath = ProgramPathOf(chosen).toUpper();
    app.m_strItemName = fullPath.mid(fullPath.lastIndexOf(QLatin1Char('\\')) + 1);
    if (!app.m_strItemName.contains(QLatin1String(".DOC"))) {
        Message(app::LoadString(app::IDS_NOT_WORD_FILE), platform::MbIcon::Information);
        return;
    }
    // The folder is what stands before the name at the end of the path.
    app.m_strItemFolder = fullPath.left(fullPath.size() - app.m_strItemName.size());
    if (app.m_strItemFolder.endsWith(QLatin1Char('\\')))
        app.m_strItemFolder.chop(1);
    // A true result means the file is already in the tree, and only the message follows. When the
    // view instead reports m_bFolderFound, no scan runs.
    if (view.AddFileToListedFolder(app.m_strItemFolder, app.m_strItemName)) {
        Message(QStringLiteral("%1\\%2 is already in the tree.").arg(app.m_strItemFolder, app.m_strItemName),
                platform::MbIcon::Information);
        return;
    }
    if (view.m_bFolderFound)
        return;
    // Scans by the name alone; m_bAddSingleFile and m_strItemFolder tell the tree which folder it
    // belongs to.
    ScanWithProgress(app.m_strItemName, 10000);
    m_leftView->Expand(view.m_hRoot);
}

// Any listing of the same folder is removed before the rescan, so the folder is not listed twice.
void CMainFrame::OnAddFolder() {
    CRecoveryApp& app = TheApp();
    CLeftView& view = *GetLeftView();
    app.m_bScanFolder = app.m_bAddSingleFile = app.m_bScanSubfolders = FALSE;
    const QString chosen = m_chooseFolder(this);
    if (chosen.isEmpty()) {
        m_leftView->Expand(view.m_hRoot);
        return;
    }
    app.m_strItemFolder = ProgramPathOf(chosen);
    if (app.m_strItemFolder.endsWith(QLatin1Char('\\')))
        app.m_strItemFolder.chop(1);
    view.RemoveListedFolder(app.m_strItemFolder);
    app.m_bScanFolder = TRUE;
    ScanWithProgress(app.m_strItemFolder, 20000);
    m_leftView->Expand(view.m_hRoot);
}

// Any std::exception thrown while building or running the dialog ends up in an error box instead
// of leaving the command.
void CMainFrame::OnSelectDrive() {
    try {
        CSelectDriveDlg dialog(*this, *GetLeftView(), *m_leftView, this);
        dialog.exec();
    } catch (const std::exception& e) {
        Message(QString::fromLocal8Bit(e.what()), platform::MbIcon::Error);
    }
}

// The removal runs synchronously between the busy flags. It then returns to the idle state, with
// Stop at TRUE as ScanWithProgress leaves it, runs the idle pass directly and shows the start
// page.
void CMainFrame::OnRemove() {
    CRecoveryApp& app = TheApp();
    app.m_bProcessing = TRUE;
    app.m_bStop = FALSE;
    app.m_bRunning = TRUE;
    RefreshCommandStates();
    GetLeftView()->RemoveTickedItems();
    app.m_bRunning = FALSE;
    app.m_bProcessing = FALSE;
    app.m_bStop = TRUE;
    app.OnIdle(1);
    NavigateHtmlView(app.m_strProgramFolder + QStringLiteral("first.htm"));
    SetPathText(QString());
}

void CMainFrame::OnStartRepairing() { GetLeftView()->RunTickedFiles(); }

// Only flags change here. The operation in progress notices m_bStop and ends itself, as
// ScanWithProgress reads it afterwards. Clearing m_bRunning now unlocks the menus at once.
void CMainFrame::OnStopRepairing() {
    CRecoveryApp& app = TheApp();
    app.m_bStop = TRUE;
    app.m_bRunning = FALSE;
    RefreshCommandStates();
    SetPathText(app::LoadString(app::IDS_STOPPING));
}

// The flags switch even when no output file exists. The file must open read-only before anything
// is shown. The pane first goes to "about:" to drop the previous document, then loads the output,
// and the previewed source is recorded.
void CMainFrame::OnWordView() {
    if (m_bWordViewShown)
        return;
    CRecoveryApp& app = TheApp();
    auto showWordView = [&] {
        m_bTextViewShown = FALSE;
        m_bWordViewShown = TRUE;
        app.m_bWordView = TRUE;
        app.m_bTextView = FALSE;
        RefreshCommandStates();
    };
    showWordView();
    platform::LowLevelFile file;
    if (!file.OpenReadOnly(app.m_strWordOutputPath))
        return;
    file.Close();
    NavigateHtmlView(QStringLiteral("about:"));
    NavigateHtmlView(app.m_strWordOutputPath);
    app.m_strPreviewedPath = app.m_strSourcePath;
    showWordView();
    app.m_bRunning = FALSE;
}

// Both choices are checked in turn. If both are set and a destination exists, the new folder wins,
// because it is applied second.
void CMainFrame::OnAdvancedOptions() {
    CSaveFilesDlg dialog(m_chooseFolder, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CRecoveryApp& app = TheApp();
    if (dialog.m_bOriginal == 1) {
        app.m_bToNewFolder = FALSE;
        app.m_bToOriginalFolder = TRUE;
    }
    // A new folder needs a folder: without one the copies keep going next to their sources.
    if (dialog.m_bNewFolder == 1 && !app.m_strDestination.isEmpty()) {
        app.m_bToNewFolder = TRUE;
        app.m_bToOriginalFolder = FALSE;
    }
}

// The help page is the program path under the program folder, converted to a host path. A failed
// conversion or a missing file gives a warning naming the path; otherwise the system's browser
// opens it.
void CMainFrame::OnHelp() {
    const QString page = TheApp().m_strProgramFolder + QStringLiteral("help\\index.html");
    const auto host = platform::ToHostPath(page);
    const QString shown = host ? QString::fromStdString(host->string()) : page;
    if (!host || !std::filesystem::is_regular_file(*host)) {
        Message(QStringLiteral("The help pages are not installed: %1 is missing.").arg(shown), platform::MbIcon::Warning);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(shown)))
        Message(QStringLiteral("No web browser could open the help pages (%1).").arg(shown), platform::MbIcon::Warning);
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}
