#pragma once
// Only one copy of the program runs at a time. The first copy holds a lock
// file and listens on a local socket, both named after the program in the
// user's private runtime folder; a second copy finds the socket, asks the
// first to come to the front and ends. The lock tells a live first copy from
// one that crashed: a lock whose process is gone is taken over, and the
// socket it left behind is replaced.
#include <QString>

#include <memory>

class QLocalSocket;
class QWidget;

class CInstanceChecker {
public:
    // `applicationName` is the executable's name without extension.
    explicit CInstanceChecker(QString applicationName);
    ~CInstanceChecker();
    CInstanceChecker(const CInstanceChecker&) = delete;
    CInstanceChecker& operator=(const CInstanceChecker&) = delete;

    // "CInstanceChecker_MMF_" + the application name.
    QString GetMappingName() const;
    // TRUE when a first copy answers on the socket.
    bool IsAnotherInstanceRunning();
    // Makes this copy the first one, with `mainWindow` as the window a later
    // start brings to the front; false when another copy holds the lock.
    bool RegisterFirstInstance(QWidget* mainWindow);
    // Asks the other copy to bring its window to the front; false when no
    // other copy was found.
    bool ActivateOtherInstance();

    // The folder of the lock file and the socket.
    static QString RuntimeFolder();

    // Brings `window` to the front: restored if minimized, and its open modal
    // dialog (if any) above it.
    static void BringToFront(QWidget* window);

private:
    QString m_applicationName;
    std::unique_ptr<QLocalSocket> m_otherInstance;
};

// Ends the first-instance registration of this process (tests; the process's
// end does it otherwise).
void ReleaseFirstInstance();
