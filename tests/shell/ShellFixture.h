#pragma once
// What every test of the desktop program starts from: a fresh application
// object, message boxes recorded instead of shown, a private registry,
// temporary, runtime and cache folder, and a main window.
#include "InstanceChecker.h"
#include "LeftViewWidget.h"
#include "MainFrame.h"
#include "PlaceholderPane.h"
#include "StatusBar.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tempdir/TempDir.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include "app/WorkFolder.h"

#include <functional>
#include <memory>

namespace shell_test {

inline QString S(app::StringId id) { return app::LoadString(id); }

// The process's environment points into one temporary folder.
class Environment {
public:
    Environment() {
        std::filesystem::create_directories(dir.host() / "tmp");
        std::filesystem::create_directories(dir.host() / "runtime");
        std::filesystem::permissions(dir.host() / "runtime", std::filesystem::perms::owner_all);
        ::setenv("TESSALY_REGISTRY", (dir.host() / "registry.ini").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir.host() / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir.host() / "runtime").c_str(), 1);
        ::setenv("TMPDIR", (dir.host() / "tmp").c_str(), 1);
        ResetTheApp();
        SetString(platform::HKey::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), QString(),
                  QStringLiteral("Word.Application.11"));
        // As the program's start does: saves are made in the work folder.
        QString cause;
        if (!SetUpWorkFolder(TheApp(), &cause))
            qFatal("no work folder: %s", qPrintable(cause));
    }
    ~Environment() {
        ReleaseFirstInstance();
        ResetTheApp();
        for (const char* name : {"TESSALY_REGISTRY", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "TESSALY_DRIVES"})
            ::unsetenv(name);
        platform::ReloadDrives();
    }
    static void SetString(platform::HKey root, const QString& key, const QString& name, const QString& value) {
        platform::RegKey k;
        k.Create(root, key);
        k.SetString(name, value);
    }

    testing_support::TempDir dir;
};

// The main window over the environment, its right pane the placeholder,
// which records where the frame sends it (the preview pane has tests of its
// own, with the frame in tests/shell/view).
class Frame {
public:
    Frame() {
        TheApp().m_bStop = TRUE;
        frame = std::make_unique<CMainFrame>([] { return std::make_unique<CPlaceholderPane>(); });
        frame->resize(900, 600);
    }
    CLeftViewWidget& Tree() const { return *frame->LeftViewWidget(); }
    CLeftView& View() const { return *frame->GetLeftView(); }
    CPlaceholderPane& Pane() const { return *dynamic_cast<CPlaceholderPane*>(frame->GetHtmlView()); }
    QString PaneText(int pane) const { return frame->StatusBar()->GetPaneText(pane); }
    void ShowActive() {
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

    std::unique_ptr<CMainFrame> frame;
};

// Answers the modal dialogs that open while it lives: `answer` sees each one
// once (by its class name) and must close it.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            seen << QString::fromLatin1(modal->metaObject()->className());
            m_answer(modal);
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    std::function<void(QWidget*)> m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

}  // namespace shell_test
