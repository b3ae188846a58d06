#pragma once
// The desktop program's start-up and exit around the application object:
// the single-instance check, the installation folder from the registry, the
// work folder, the main window, the idle pass, and the message boxes.
#include "QtMessageSink.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CMainFrame;

class CTessalyApp {
public:
    CTessalyApp();
    ~CTessalyApp();
    CTessalyApp(const CTessalyApp&) = delete;
    CTessalyApp& operator=(const CTessalyApp&) = delete;

    enum class Start { Running, AnotherInstance, NotInstalled };
    // Anything but Running ends the program: another copy runs (it has been
    // brought to the front), or the installation or the work folder is
    // broken (the person has been told).
    Start InitInstance();
    CMainFrame* MainFrame() const { return m_frame.get(); }

    // The executable's name without extension ("tessaly").
    static QString ApplicationName();
    // HKEY_LOCAL_MACHINE\Software\Orlenvik\Tessaly "SourcePath"; nullopt
    // when the key or the value cannot be read.
    static std::optional<QString> ReadSourcePath();

private:
    CQtMessageSink m_sink;
    QMetaObject::Connection m_idle;
    std::unique_ptr<CMainFrame> m_frame;
};
