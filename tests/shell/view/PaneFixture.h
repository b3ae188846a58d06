#pragma once
// What every test of the preview pane needs: a fresh application object with
// a work folder and the installation folder pointing at the project's res/,
// a private registry store, and bounded, event-driven waits on the pane.
#include "app/RecoveryApp.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/view/TessalyView.h"
#include "tempdir/TempDir.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace pane_test {

// The bound on one page load; a render has its own, longer one.
constexpr int kLoadBound = 30000;

class PaneEnvironment {
public:
    PaneEnvironment() {
        ::setenv("TESSALY_REGISTRY", (dir.host() / "registry.ini").c_str(), 1);
        ResetTheApp();
        std::filesystem::create_directories(dir.host() / "work");
        TheApp().m_strTempFolder = dir.program("work");
        TheApp().m_strProgramFolder = platform::ToProgramPath(TESSALY_SOURCE_DIR "/res") + QStringLiteral("\\");
        TheApp().m_bStop = FALSE;
    }
    ~PaneEnvironment() {
        ResetTheApp();
        ::unsetenv("TESSALY_REGISTRY");
    }
    PaneEnvironment(const PaneEnvironment&) = delete;
    PaneEnvironment& operator=(const PaneEnvironment&) = delete;

    // The work folder as a host path.
    std::filesystem::path Work() const { return dir.host() / "work"; }
    QString Program(const std::filesystem::path& host) const { return platform::ToProgramPath(host); }

    testing_support::TempDir dir;
};

// A shown pane of a fixed size, so that no resize reload runs unless a test
// resizes it.
inline std::unique_ptr<CTessalyView> ShownPane() {
    auto view = std::make_unique<CTessalyView>();
    view->resize(900, 700);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// Runs `navigate` and waits until the pane reports the end of a navigation.
template <class Navigate>
bool NavigateAndWait(CTessalyView& view, Navigate navigate, int bound = kLoadBound) {
    QSignalSpy done(&view, &CTessalyView::NavigationComplete);
    navigate();
    return QTest::qWaitFor([&] { return !done.isEmpty(); }, bound);
}

inline bool Show(CTessalyView& view, const QString& target, int bound = kLoadBound) {
    return NavigateAndWait(view, [&] { view.Navigate2(target); }, bound);
}

// The value of a script run in the shown page, or an invalid variant when it
// did not answer in time.
inline QVariant Evaluate(CTessalyView& view, const QString& script) {
    QVariant result;
    bool answered = false;
    view.Browser()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, kLoadBound))
        return {};
    return result;
}

inline QString PageText(CTessalyView& view) {
    return Evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

}  // namespace pane_test
