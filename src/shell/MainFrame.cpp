// The main window: its creation, the update pass, the keyboard, the status
// prompts, closing, and the services the tree's operations use.
#include "MainFrame.h"

#include "CommandTable.h"
#include "LeftViewWidget.h"
#include "PlaceholderPane.h"
#include "ResultDlg.h"
#include "StatusBar.h"
#include "StatusProgressBar.h"
#include "SvgStrip.h"
#ifdef TESSALY_HAVE_PREVIEW_PANE
#include "shell/view/TessalyView.h"
#endif

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "app/WorkFolder.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QToolBar>

#include <algorithm>

using namespace shell;

namespace {

// The caption from the string table, used as the window title and as the title of the messages
// this window shows.
QString Caption() { return app::LoadString(app::IDS_CAPTION); }

// Default file chooser for m_chooseFile. It accepts one existing file and filters on "*.Doc". It
// returns the first selected path, or an empty string on cancel or on an empty selection, which
// OnAddFile treats as a cancel.
QString ChooseFileByDialog(QWidget* owner) {
    QFileDialog dialog(owner, QString(), QString(), QStringLiteral("Word Files(*.Doc)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Pre-fills the name box with the pattern, so the list opens filtered.
    dialog.selectFile(QStringLiteral("*.Doc"));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst()
                                                                                    : QString();
}

// Default folder chooser for m_chooseFolder. It lists directories only and returns an empty string
// on cancel, as OnAddFolder checks.
QString ChooseFolderByDialog(QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("Select a Folder"), QString(),
                                             QFileDialog::ShowDirsOnly);
}

// Renders the command's SVG strip as three 32-pixel cells: cell 0 for normal, cell 1 for hover and
// cell 2 for disabled. The strip must yield at least three cells, since all three are indexed.
QIcon ToolbarIcon(int id) {
    const std::vector<QPixmap> cells = RenderSvgStrip(ToolbarPicture(id), 32, 3);
    QIcon icon;
    icon.addPixmap(cells[0], QIcon::Normal);
    icon.addPixmap(cells[1], QIcon::Active);  // under the mouse
    icon.addPixmap(cells[2], QIcon::Disabled);
    return icon;
}

}  // namespace

// The order matters. OnCreate makes the toolbar, menus and status bar, and OnCreateClient makes
// the tree and pane. Both must exist before the first UpdateCommandStates, because CurrentContext
// reads the toolbar, the status bar and the tree root. The application-wide filter lets
// eventFilter see keys from every widget and notice Quit events.
CMainFrame::CMainFrame(PaneFactory makePane)
    : m_chooseFile(ChooseFileByDialog), m_chooseFolder(ChooseFolderByDialog), m_makePane(std::move(makePane)) {
    setWindowTitle(Caption());
#ifdef TESSALY_HAVE_WINDOW_ICON
    QIcon icon;
    // One SVG rendered at seven sizes, so the system can pick the closest one for each place the
    // icon appears.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(RenderSvg(QStringLiteral(":/res/icons/tessaly.svg"), QSize(size, size)));
    setWindowIcon(icon);
#endif
    OnCreate();
    OnCreateClient();
    qApp->installEventFilter(this);
    // The application's idle pass now reaches this frame. The destructor clears the hook, so idle
    // time never calls into a destroyed frame.
    TheApp().m_idleRefresh = [this] { UpdateCommandStates(); };
    UpdateCommandStates();
}

// Unhooks in reverse of the constructor, so no event or idle pass reaches a frame being destroyed.
// The pane is then sent back to "about:" so no preview file stays open. The progress bar is
// released while the status bar it was made on still exists.
CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    TheApp().m_idleRefresh = nullptr;
    if (m_pane)
        m_pane->OnQuit();
    m_pProgressBar.reset();
}

// The id stored in data() lets OnInitMenuPopup map an action back to its command. The status tip
// reaches event() as a QStatusTipEvent. The owner (toolbar or menu) deletes the action.
QAction* CMainFrame::MakeAction(int id, QObject* owner) {
    auto* action = new QAction(MenuText(id), owner);
    action->setData(id);
    action->setStatusTip(StatusPrompt(id));
    action->setCheckable(IsCheckable(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

void CMainFrame::OnCreate() {
    // Toolbar 128: flat 32x32 buttons with tooltips, dockable on every side.
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar128"));
    m_wndToolBar->setIconSize(QSize(32, 32));
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    // kSeparator entries become separators. Every other id becomes an action remembered by id, for
    // the update pass and ToolbarAction. If an id is listed twice, the map keeps only its last
    // action.
    for (int id : ToolbarButtons()) {
        if (id == kSeparator) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = MakeAction(id, m_wndToolBar);
        action->setIcon(ToolbarIcon(id));
        action->setToolTip(ToolTip(id));
        m_wndToolBar->addAction(action);
        m_toolbarActions[id] = action;
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    // Menu 128.
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
        for (int id : popup.items) {
            if (id == kSeparator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = MakeAction(id, menu);
            menu->addAction(action);
            m_menuActions[id] = action;
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnInitMenuPopup(menu); });
        m_popups.push_back(menu);
    }

    m_wndStatusBar = new CStatusBar(this);
    setStatusBar(m_wndStatusBar);

    // Start state: no scan mode chosen, nothing busy, and repaired copies go to the original
    // folder.
    CRecoveryApp& app = TheApp();
    app.m_bScanSubfolders = app.m_bScanFolder = app.m_bAddSingleFile = FALSE;
    app.m_bProcessing = app.m_bToNewFolder = app.m_bRunning = FALSE;
    app.m_bToOriginalFolder = TRUE;

    // Centred on the screen, at a size that leaves room around it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Example: an available area of 1920x1040 gives a 1440x780 window, which is then shifted
        // so that its centre lies on the area's centre.
        resize(available.size() * 3 / 4);
        move(available.center() - rect().center());
    }
}

std::unique_ptr<IPreviewPane> CMainFrame::DefaultPreviewPane() {
#ifdef TESSALY_HAVE_PREVIEW_PANE
    return std::make_unique<CTessalyView>();
#else
    return std::make_unique<CPlaceholderPane>();
#endif
}

// m_makePane is called once, here. The pane's widget goes to index 1 and the tree to index 0,
// which the stretch factors below rely on. OnInitialUpdate runs only after the widget is placed.
void CMainFrame::OnCreateClient() {
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_leftView = new CLeftViewWidget(*this, m_wndSplitter);
    m_pane = m_makePane();
    m_wndSplitter->addWidget(m_leftView);
    m_wndSplitter->addWidget(m_pane->Widget());
    // The tree keeps its width when the window changes size; the preview takes the rest.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({250, 100});
    // Neither side can be dragged down to zero width.
    m_wndSplitter->setChildrenCollapsible(false);
    setCentralWidget(m_wndSplitter);
    m_pane->OnInitialUpdate();
}

// Null only before OnCreateClient has built the tree widget.
CLeftView* CMainFrame::GetLeftView() { return m_leftView ? &m_leftView->View() : nullptr; }

QAction* CMainFrame::ToolbarAction(int id) const {
    const auto it = m_toolbarActions.find(id);
    return it == m_toolbarActions.end() ? nullptr : it->second;
}

QAction* CMainFrame::MenuAction(int id) const {
    const auto it = m_menuActions.find(id);
    return it == m_menuActions.end() ? nullptr : it->second;
}

// Out-of-range indexes, negative ones included, give null instead of reading past the vector.
QMenu* CMainFrame::Popup(int index) const {
    return index >= 0 && index < static_cast<int>(m_popups.size()) ? m_popups[static_cast<size_t>(index)] : nullptr;
}

// Builds a snapshot of everything EvaluateCommand decides on. Reading it has one side effect: a
// processing flag that has met Stop is cleared, so this pass and later ones see the operation as
// finished.
CommandContext CMainFrame::CurrentContext() {
    CRecoveryApp& app = TheApp();
    // Stop is done with once the operation has seen it.
    if (app.m_bProcessing && app.m_bStop)
        app.m_bProcessing = FALSE;
    CommandContext context;
    context.processing = app.m_bProcessing;
    context.running = app.m_bRunning;
    context.stop = app.m_bStop;
    context.previewMode = app.m_bPreviewMode;
    // Without a tree, the root fields keep CommandContext's defaults.
    if (CLeftView* view = GetLeftView()) {
        context.rootHasChildren = m_leftView->ItemHasChildren(view->m_hRoot);
        context.rootTick = m_leftView->GetTickState(view->m_hRoot);
    }
    context.wordViewShown = m_bWordViewShown;
    context.textViewShown = m_bTextViewShown;
    context.toolbarVisible = !m_wndToolBar->isHidden();
    context.statusBarVisible = !m_wndStatusBar->isHidden();
    return context;
}

namespace {
// The checked state is pushed only to checkable actions. A checked result for a plain command has
// no effect.
void Apply(QAction* action, const CommandState& state) {
    action->setEnabled(state.enabled);
    if (action->isCheckable())
        action->setChecked(state.checked);
}
}  // namespace

// One context serves the toolbar and the menus, so both agree within a pass. The toolbar is
// updated on every pass, even while a menu is open.
void CMainFrame::UpdateCommandStates() {
    const CommandContext context = CurrentContext();
    for (const auto& [id, action] : m_toolbarActions)
        Apply(action, EvaluateCommand(id, context));
    // An open menu keeps the states it was opened with.
    if (std::any_of(m_popups.begin(), m_popups.end(), [](const QMenu* popup) { return popup->isVisible(); }))
        return;
    for (const auto& [id, action] : m_menuActions)
        Apply(action, EvaluateCommand(id, context));
}

// Runs on aboutToShow, so an opening menu is current even though the update pass skips menus while
// one is visible. Separators carry no data, which reads as id 0, and are skipped.
void CMainFrame::OnInitMenuPopup(QMenu* popup) {
    const CommandContext context = CurrentContext();
    for (QAction* action : popup->actions())
        if (const int id = action->data().toInt())
            Apply(action, EvaluateCommand(id, context));
    // While an operation runs, the menu offers Stop and nothing that would disturb it.
    const CRecoveryApp& app = TheApp();
    // This overrides the table. During a run that has not been stopped, these items are greyed and
    // Stop is enabled, whatever EvaluateCommand returned.
    if (app.m_bRunning && !app.m_bStop) {
        for (int id : {ID_ADD_FILE, ID_ADD_FOLDER, ID_SELECT_DRIVE, ID_REMOVE, ID_START_REPAIRING, ID_ADVANCED_OPTIONS, ID_HELP})
            if (QAction* action = MenuAction(id))
                action->setEnabled(false);
        if (QAction* stop = MenuAction(ID_STOP_REPAIRING))
            stop->setEnabled(true);
    }
}

// Goes through the application's idle handler, which drives the update pass, rather than calling
// UpdateCommandStates directly.
void CMainFrame::RefreshCommandStates() { TheApp().OnIdle(0); }

// Pane 0 of the status bar holds the messages. Pane 1 holds the path (SetPathText).
void CMainFrame::WriteMessagePane(const QString& text) {
    m_wndStatusBar->SetPaneText(0, text);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Prompts go into the message pane; the bar's temporary message would
        // hide the progress bar placed there.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip means the pointer has left a command, so "Ready" comes back. A visible
        // progress bar is then repositioned in the restored pane.
        WriteMessagePane(tip.isEmpty() ? app::LoadString(app::IDS_READY) : tip);
        if (tip.isEmpty())
            if (auto* bar = dynamic_cast<CStatusProgressBar*>(m_pProgressBar.get()); bar && bar->Visible())
                bar->Reposition();
        return true;
    }
    return QMainWindow::event(event);
}

// Installed on the whole application, so it sees every object's events. A Quit is only noted,
// never swallowed, so PumpMessages can report it. For keys, PreTranslateMessage's return decides
// whether the key is swallowed.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Quit:
        m_quitSeen = true;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return PreTranslateMessage(watched, event);
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The program's keyboard: no accelerator table, the keys are looked at here
// before any widget of the window sees them.
bool CMainFrame::PreTranslateMessage(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys meant for other top-level windows, such as dialogs and message boxes, are left alone.
    if (!widget || widget->window() != this)
        return false;
    // A key travels from the focus widget up to the window; it is looked at once, at its start.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != this)
        first = this;
    // Example: Ctrl+D typed in the tree reaches the filter for the tree, the focus widget, and
    // runs Add Folder. If a key is not consumed, Qt passes it on to the parents. Those later
    // deliveries fail this test, so one key never acts twice.
    if (widget != first)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A release clears the F1 flag only when it is a real release. Auto-repeat sends a release
    // before each repeated press, which would otherwise clear the flag while F1 is still held.
    if (event->type() == QEvent::KeyRelease) {
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat())
            m_f1Down = false;
        return false;
    }
    // F1 is recorded even during a run, so the release bookkeeping stays right, but no command
    // runs while m_bRunning is set.
    if (key->key() == Qt::Key_F1)
        m_f1Down = true;
    if (TheApp().m_bRunning)
        return false;
    // Ctrl+D, Ctrl+F, Ctrl+L and Ctrl+R run their command and consume the key. Any other Ctrl
    // combination passes on without opening help.
    if (key->modifiers() & Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_D: OnAddFolder(); return true;
        case Qt::Key_F: OnAddFile(); return true;
        case Qt::Key_L: OnSelectDrive(); return true;
        case Qt::Key_R: OnRemove(); return true;
        default: return false;
        }
    }
    // Help opens on the F1 press, on each auto-repeat of it, and on any other key pressed while F1
    // is held. The key is still passed on.
    if (m_f1Down)
        OnHelp();
    return false;
}

// Closing is refused while a run is busy. Otherwise the order is: the pane leaves the preview file
// first, then Word is terminated, and only then are the output files and the work folder deleted.
void CMainFrame::closeEvent(QCloseEvent* event) {
    CRecoveryApp& app = TheApp();
    if (app.m_bRunning) {
        platform::MessageBox(app::LoadString(app::IDS_CLICK_STOP_FIRST), Caption(), platform::MbIcon::Warning,
                             platform::MbButtons::Ok, platform::MbOwner::MainWindow);
        event->ignore();
        return;
    }
    m_pane->OnQuit();
    if (app.IsWordRunning())
        app.TerminateWord();
    CLeftView::DeleteOwnerFiles(app.m_strOutputFolder);
    RemoveWorkFolder(app);
    event->accept();
}

// --- Services ---

void CMainFrame::NavigateHtmlView(const QString& target) { m_pane->Navigate2(target); }

void CMainFrame::SetPathText(const QString& text) { m_wndStatusBar->SetPaneText(1, text); }

// Handles pending events once, from inside a long operation. The flag is cleared first, so only a
// Quit that passes during this pump counts. In that case FALSE tells the caller to stop.
BOOL CMainFrame::PumpMessages() {
    m_quitSeen = false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_quitSeen ? FALSE : TRUE;
}

// Does nothing if the text view is already shown. The frame's and the application's flags switch
// together before the refresh, so the Word and Text check marks follow; then the pane shows the
// text.
void CMainFrame::OnViewText() {
    if (m_bTextViewShown)
        return;
    CRecoveryApp& app = TheApp();
    m_bWordViewShown = FALSE;
    m_bTextViewShown = TRUE;
    app.m_bWordView = FALSE;
    app.m_bTextView = TRUE;
    RefreshCommandStates();
    m_pane->ShowTextView();
}

void CMainFrame::ShowResult(const QStringList& repaired, const QStringList& unrepaired) {
    CResultDlg dialog(repaired, unrepaired, this);
    dialog.exec();
}

// Any nonzero BOOL reaches the signal as true.
void CMainFrame::FileRepaired(const QString& source, BOOL repaired, int index, int count) {
    emit fileRepaired(source, repaired != FALSE, index, count);
}

// Each call makes a new bar on the status bar. The caller holds the only pointer to it.
std::unique_ptr<CProgressBar> CMainFrame::CreateProgressBar(const QString& caption) {
    return std::make_unique<CStatusProgressBar>(m_wndStatusBar, caption, 100, 100, TRUE, 0);
}
