/*
 * Drives the main window through a scripted run and saves a picture at each step. FromArguments
 * makes a tour only when both options carry a value. The constructor creates the output folder,
 * listens for repair progress and queues Run for the event loop. Run calls the window's commands
 * in order, while a 200 ms timer calls AnswerModal to picture and dismiss each modal dialog or box
 * they open. Settle and Showing wait in nested event loops so the screen can repaint between
 * steps.
 */
#include "ScreenshotTour.h"

#include "AboutDlg.h"
#include "LeftViewWidget.h"
#include "MainFrame.h"
#include "ResultDlg.h"
#include "SaveFilesDlg.h"
#include "SelectDriveDlg.h"
#ifdef TESSALY_HAVE_PREVIEW_PANE
#include "shell/view/TessalyView.h"
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

std::unique_ptr<CScreenshotTour> CScreenshotTour::FromArguments(CMainFrame& frame, const QStringList& arguments) {
    const int out = arguments.indexOf(QStringLiteral("--screenshot-tour"));
    const int folder = arguments.indexOf(QStringLiteral("--tour-folder"));
    // An option that is last in the list has no value after it, so no tour is made.
    if (out < 0 || folder < 0 || out + 1 >= arguments.size() || folder + 1 >= arguments.size())
        return nullptr;
    return std::make_unique<CScreenshotTour>(frame, arguments[out + 1], arguments[folder + 1]);
}

CScreenshotTour::CScreenshotTour(CMainFrame& frame, QString outDir, QString folder)
    : m_frame(frame), m_outDir(std::move(outDir)), m_folder(std::move(folder)), m_modalTimer(new QTimer(this)) {
    QDir().mkpath(m_outDir);
    connect(m_modalTimer, &QTimer::timeout, this, &CScreenshotTour::AnswerModal);
    connect(&m_frame, &CMainFrame::fileRepaired, this, [this](const QString&, bool, int index, int count) {
        // The bar shows the files done before this one: half way on a run of four.
        if (count > 1 && index == std::max(2, count - 1)) {
            Settle(400);
            Shot(QStringLiteral("3-running"));
        }
    });
    // A zero-delay single shot starts Run from the event loop rather than inside the constructor.
    QTimer::singleShot(0, this, &CScreenshotTour::Run);
}

void CScreenshotTour::Settle(int milliseconds) {
    // The nested loop keeps handling events, timers and repaints until the timeout quits it, while
    // the calling code waits.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void CScreenshotTour::Shot(const QString& name) {
    const QString path = QDir(m_outDir).filePath(name + QStringLiteral(".png"));
    QPixmap picture;
    // The whole primary screen is grabbed unless the platform is offscreen or the grab comes back
    // empty; in those cases the main window paints itself instead.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() != QLatin1String("offscreen"))
        picture = screen->grabWindow(0);
    if (picture.isNull())
        picture = m_frame.grab();
    const bool saved = picture.save(path);
    // Each result goes to standard output and is flushed at once, so a reading script sees every
    // line in order.
    std::fprintf(stdout, "screenshot %s: %s\n", qPrintable(path), saved ? "saved" : "NOT SAVED");
    std::fflush(stdout);
}

void CScreenshotTour::Run() {
    // A window manager that is still starting has not framed the window yet.
    QElapsedTimer waited;
    waited.start();
    // The wait gives up after 15 seconds even if frame and client geometry are still equal.
    while (m_frame.frameGeometry() == m_frame.geometry() && waited.elapsed() < 15000)
        Settle(100);
    Settle(1000);
    // The browser of the pane starts slowly the first time: the start page is
    // shown again and waited for.
    Showing([this] { m_frame.NavigateHtmlView(TheApp().m_strProgramFolder + QStringLiteral("first.htm")); });
    Shot(QStringLiteral("1-empty"));

    const QString folder = m_folder;
    // The folder chooser is replaced, so Add Folder takes the tour folder without showing a
    // browser.
    m_frame.m_chooseFolder = [folder](QWidget*) { return folder; };
    m_frame.OnAddFolder();
    CLeftViewWidget& tree = *m_frame.LeftViewWidget();
    CLeftView& view = tree.View();
    view.OnLButtonDown(view.m_hRoot, HitPart::StateImage);  // the root's tick box ticks everything
    tree.expandAll();
    // The first file item is selected only when there is one.
    if (const std::vector<HTREEITEM> files = view.FileItems(); !files.empty())
        tree.SelectItem(files.front());
    m_frame.RefreshCommandStates();
    Settle(600);
    Shot(QStringLiteral("2-tree"));

    // The dialogs, each pictured over the window and cancelled.
    m_modalTimer->start(200);
    m_frame.OnSelectDrive();
    m_frame.OnAdvancedOptions();
    m_frame.OnAbout();
    m_frame.OnStartRepairing();
    m_modalTimer->stop();
    Settle(300);
    PictureThePreview(QStringLiteral("LETTER.DOC"));
    m_frame.close();
}

void CScreenshotTour::Showing(const std::function<void()>& step) {
#ifdef TESSALY_HAVE_PREVIEW_PANE
    auto* pane = dynamic_cast<CTessalyView*>(m_frame.GetHtmlView());
    // Without a pane of that type, the step runs with no wait.
    if (!pane) {
        step();
        return;
    }
    QEventLoop loop;
    bool shown = false;
    // The connection is made before the step because navigation may complete during it. In that
    // case shown is already true and no loop runs.
    const QMetaObject::Connection done = connect(pane, &CTessalyView::NavigationComplete, &loop, [&] {
        shown = true;
        loop.quit();
    });
    // The loop is quit after two minutes if the pane never reports completion.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    step();
    if (!shown)
        loop.exec();
    disconnect(done);
#else
    step();
#endif
    Settle(800);
}

void CScreenshotTour::PictureThePreview(const QString& name) {
#ifdef TESSALY_HAVE_PREVIEW_PANE
    CLeftViewWidget& tree = *m_frame.LeftViewWidget();
    CLeftView& view = tree.View();
    const std::vector<HTREEITEM> files = view.FileItems();
    // The file is matched by its exact tree text; when nothing matches, no preview is pictured.
    const auto file = std::find_if(files.begin(), files.end(),
                                   [&](HTREEITEM item) { return tree.GetItemText(item) == name; });
    if (file == files.end())
        return;
    tree.SelectItem(*file);
    Showing([&] { view.OnDblclk(); });
    Shot(QStringLiteral("9-word-preview"));
    Showing([&] { m_frame.OnViewText(); });
    Shot(QStringLiteral("10-text-view"));
#else
    Q_UNUSED(name);
#endif
}

// The boxes and the Result dialog of the run are pictured and answered.
void CScreenshotTour::AnswerModal() {
    // The guard stops a timer tick that arrives during the Settle below from handling the same
    // dialog twice.
    if (m_answering)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    m_answering = true;
    Settle(400);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (box->text().contains(QLatin1String("repaired out of")))
            Shot(QStringLiteral("4-summary"));
        // A box with an OK button is answered with OK; any other box is rejected.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    } else if (auto* result = qobject_cast<CResultDlg*>(modal)) {
        Shot(QStringLiteral("5-result"));
        result->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        const QString name = qobject_cast<CSelectDriveDlg*>(dialog)  ? QStringLiteral("6-select-drive")
                             : qobject_cast<CSaveFilesDlg*>(dialog) ? QStringLiteral("7-advanced-options")
                             : qobject_cast<CAboutDlg*>(dialog)     ? QStringLiteral("8-about")
                                                                    : QString();
        // Dialogs of any other type are closed without a picture.
        if (!name.isEmpty())
            Shot(name);
        dialog->reject();
    }
    m_answering = false;
}
