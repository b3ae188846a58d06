#include "InstanceChecker.h"

#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

namespace {

constexpr int kConnectTimeoutMs = 2000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

// What the first copy keeps for as long as it runs.
struct FirstInstance {
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
    QPointer<QWidget> window;
};

std::unique_ptr<FirstInstance>& Holder() {
    static std::unique_ptr<FirstInstance> holder;
    return holder;
}

}  // namespace

CInstanceChecker::CInstanceChecker(QString applicationName) : m_applicationName(std::move(applicationName)) {}

CInstanceChecker::~CInstanceChecker() = default;

QString CInstanceChecker::GetMappingName() const { return QStringLiteral("CInstanceChecker_MMF_") + m_applicationName; }

QString CInstanceChecker::RuntimeFolder() {
    // The user's runtime folder (mode 0700): no other user can take the name
    // or talk to the socket, and no clean-up of a work folder removes them.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    const QString temp = platform::GetTempPath();
    if (const auto host = temp.isEmpty() ? std::nullopt : platform::ToHostPath(temp))
        return QString::fromStdString(host->string());
    return QDir::tempPath();
}

bool CInstanceChecker::IsAnotherInstanceRunning() {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QDir(RuntimeFolder()).filePath(GetMappingName()));
    if (!socket->waitForConnected(kConnectTimeoutMs))
        return false;
    m_otherInstance = std::move(socket);
    return true;
}

bool CInstanceChecker::RegisterFirstInstance(QWidget* mainWindow) {
    if (m_otherInstance)
        return false;
    const QString path = QDir(RuntimeFolder()).filePath(GetMappingName());
    auto first = std::make_unique<FirstInstance>();
    first->lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // A lock is stale only when its process is gone, however old it is.
    first->lock->setStaleLockTime(0);
    if (!first->lock->tryLock(0))
        return false;
    // The lock is ours: a socket left under the name is a crashed copy's.
    QLocalServer::removeServer(path);
    first->server = std::make_unique<QLocalServer>();
    first->server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!first->server->listen(path))
        return false;
    first->window = mainWindow;
    QLocalServer* server = first->server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                while (peer->canReadLine()) {
                    if (peer->readLine() == kActivate && Holder())
                        BringToFront(Holder()->window);
                }
            });
        }
    });
    Holder() = std::move(first);
    return true;
}

bool CInstanceChecker::ActivateOtherInstance() {
    if (!m_otherInstance)
        return false;
    m_otherInstance->write(kActivate);
    m_otherInstance->waitForBytesWritten(kConnectTimeoutMs);
    m_otherInstance->disconnectFromServer();
    if (m_otherInstance->state() != QLocalSocket::UnconnectedState)
        m_otherInstance->waitForDisconnected(kConnectTimeoutMs);
    m_otherInstance.reset();
    return true;
}

void CInstanceChecker::BringToFront(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // The window's open dialog goes above it, as its last active pop-up.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}

void ReleaseFirstInstance() { Holder().reset(); }
