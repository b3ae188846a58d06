#pragma once
// CMainFrame: the program's main window. It holds the toolbar, the status
// bar with its progress bar, and a splitter with the tree on the left and
// the preview pane on the right; it runs every command of the menu and the
// toolbar, keeps their enabled and checked states in line with the
// application object's flags, handles the keyboard shortcuts by hand and
// refuses to close while an operation runs. It is also the frame the tree's
// operations talk to (IFrameServices).
#include "CommandTable.h"
#include "PreviewPane.h"

#include "tree/FrameServices.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class CLeftView;
class CLeftViewWidget;
class CStatusBar;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;

class CMainFrame : public QMainWindow, public IFrameServices {
    Q_OBJECT
public:
    // Makes the right pane.
    using PaneFactory = std::function<std::unique_ptr<IPreviewPane>()>;
    // The program's preview pane (CTessalyView), or the placeholder in a
    // build without it.
    static std::unique_ptr<IPreviewPane> DefaultPreviewPane();

    explicit CMainFrame(PaneFactory makePane = DefaultPreviewPane);
    ~CMainFrame() override;

    // --- What the tree, the workflow and the dialogs use ---
    CLeftView* GetLeftView();
    IPreviewPane* GetHtmlView() { return m_pane.get(); }
    void NavigateHtmlView(const QString& target) override;
    void SetPathText(const QString& text) override;
    BOOL PumpMessages() override;
    void OnViewText() override;
    void RefreshCommandStates() override;
    void ShowResult(const QStringList& repaired, const QStringList& unrepaired) override;
    void FileRepaired(const QString& source, BOOL repaired, int index, int count) override;

    // --- Commands ---
    void OnAddFile();
    void OnAddFolder();
    void OnSelectDrive();
    void OnRemove();
    void OnStartRepairing();
    void OnStopRepairing();
    void OnAdvancedOptions();
    void OnWordView();
    void OnHelp();
    void OnAbout();
    // Runs a command by its number, as a menu item or a button does.
    void OnCommand(int id);

    // The one update pass: every command's enabled and checked state from the
    // flags, applied to the toolbar and the menus. CRecoveryApp::OnIdle runs it.
    void UpdateCommandStates();

    // --- The window's parts ---
    CLeftViewWidget* LeftViewWidget() const { return m_leftView; }
    CStatusBar* StatusBar() const { return m_wndStatusBar; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    QSplitter* Splitter() const { return m_wndSplitter; }
    QAction* ToolbarAction(int id) const;
    QAction* MenuAction(int id) const;
    QMenu* Popup(int index) const;

    // The file and folder choosers (host paths; "" when cancelled). The
    // system's dialogs by default; the screenshot tour and tests replace them.
    std::function<QString(QWidget* owner)> m_chooseFile;
    std::function<QString(QWidget* owner)> m_chooseFolder;

signals:
    // One file of a run over the ticked files is done.
    void fileRepaired(const QString& source, bool repaired, int index, int count);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::unique_ptr<CProgressBar> CreateProgressBar(const QString& caption) override;

private:
    void OnCreate();
    void OnCreateClient();
    QAction* MakeAction(int id, QObject* owner);
    shell::CommandContext CurrentContext();
    void OnInitMenuPopup(QMenu* popup);
    bool PreTranslateMessage(QObject* watched, QEvent* event);
    // The scan of Add File and Add Folder under the progress bar "Creating Files Tree".
    void ScanWithProgress(const QString& path, int finalPosition);
    void WriteMessagePane(const QString& text);

    QSplitter* m_wndSplitter = nullptr;
    CStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CLeftViewWidget* m_leftView = nullptr;
    PaneFactory m_makePane;
    std::unique_ptr<IPreviewPane> m_pane;
    std::map<int, QAction*> m_toolbarActions;
    std::map<int, QAction*> m_menuActions;
    std::vector<QMenu*> m_popups;
    bool m_f1Down = false;
    bool m_quitSeen = false;
};
