/*
 * Runs the desktop program's start-up and exit around the shared application object. The
 * constructor sends message boxes to a Qt sink and hooks the moment the event loop is about to
 * wait, running the application's idle pass there. InitInstance then checks for a running copy,
 * reads the installation folder from the registry and prepares the work folder. Only after all
 * three succeed does it create, register and show the main window. The destructor undoes these
 * steps in reverse order: idle hook, window, message sink.
 */
#include "TessalyApp.h"

#include "InstanceChecker.h"
#include "MainFrame.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "app/WorkFolder.h"
#include "platform/messagebox.h"
#include "platform/registry.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>


CTessalyApp::CTessalyApp() {
    platform::SetMessageSink(&m_sink);
    // The framework's idle time: the command states follow the flags.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        // Each time the event loop is about to wait, OnIdle is called with 0, 1, 2, … until it
        // returns false.
        m_idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
            CRecoveryApp& app = TheApp();
            for (long count = 0; app.OnIdle(count); ++count) {
            }
        });
    }
}

CTessalyApp::~CTessalyApp() {
    // Disconnected first so the idle lambda cannot run while the window is being torn down.
    QObject::disconnect(m_idle);
    m_frame.reset();
    // Cleared only after the window is gone, so messages raised during the window's teardown still
    // reach the sink.
    platform::SetMessageSink(nullptr);
}

QString CTessalyApp::ApplicationName() {
    // completeBaseName drops only the last suffix, so "/opt/x/tessaly" and "tessaly.exe" both give
    // "tessaly"; the same name keys the single-instance check.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

std::optional<QString> CTessalyApp::ReadSourcePath() {
    platform::RegKey key;
    // A read-only open of the machine-wide key; any status but success, such as a missing key,
    // reads as not installed.
    if (key.Open(platform::HKey::LocalMachine, QStringLiteral("Software\\Orlenvik\\Tessaly"), platform::RegAccess::Read) !=
        platform::kErrorSuccess)
        return std::nullopt;
    QString value;
    if (!key.QueryString(QStringLiteral("SourcePath"), &value))
        return std::nullopt;
    return value;
}

CTessalyApp::Start CTessalyApp::InitInstance() {
    CRecoveryApp& app = TheApp();
    CInstanceChecker checker(ApplicationName());
    if (checker.IsAnotherInstanceRunning()) {
        checker.ActivateOtherInstance();
        return Start::AnotherInstance;
    }
    const std::optional<QString> sourcePath = ReadSourcePath();
    if (!sourcePath) {
        platform::MessageBox(app::LoadString(app::IDS_NOT_INSTALLED), app::LoadString(app::IDS_CAPTION),
                             platform::MbIcon::Error, platform::MbButtons::Ok, platform::MbOwner::None,
                             platform::MbTopmost::Yes);
        return Start::NotInstalled;
    }
    // The installation folder becomes the program folder, and both output paths start empty for
    // this run.
    app.m_strProgramFolder = *sourcePath;
    app.m_strWordOutputPath.clear();
    app.m_strTextOutputPath.clear();
    // Previews and saves are made in this instance's own work folder; without
    // one nothing can be repaired, so the program does not start.
    QString cause;
    if (!SetUpWorkFolder(app, &cause)) {
        platform::MessageBox(QStringLiteral("The work folder cannot be made: %1").arg(cause),
                             app::LoadString(app::IDS_CAPTION), platform::MbIcon::Error, platform::MbButtons::Ok,
                             platform::MbOwner::None, platform::MbTopmost::Yes);
        return Start::NotInstalled;
    }

    m_frame = std::make_unique<CMainFrame>();
    m_sink.SetMainWindow(m_frame.get());
    // Registering needs the window, so it happens after the frame is made; the check is repeated
    // at that later moment, and only a copy still alone registers.
    if (!checker.IsAnotherInstanceRunning())
        checker.RegisterFirstInstance(m_frame.get());
    m_frame->setWindowTitle(QStringLiteral(" Tessaly "));
    // repaint paints the window at once, before the event loop has started.
    m_frame->showMaximized();
    m_frame->repaint();
    return Start::Running;
}
