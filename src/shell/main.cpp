// tessaly: the desktop program.
#include "MainFrame.h"
#include "ScreenshotTour.h"
#include "TessalyApp.h"

#include <QApplication>

#include <cstdlib>
#include <unistd.h>

#ifdef TESSALY_HAVE_WORDSERVER
#include "wordserver/WordServer.h"
#endif

int main(int argc, char** argv) {
    // The preview pane's browser shares its drawing contexts with the window,
    // and refuses to start as root with its sandbox on; as root the program
    // has no sandbox to offer anyway.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QApplication application(argc, argv);
#ifdef TESSALY_HAVE_WORDSERVER
    wordserver::RegisterWordServer();
#endif
    CTessalyApp tessaly;
    switch (tessaly.InitInstance()) {
    case CTessalyApp::Start::Running: break;
    case CTessalyApp::Start::AnotherInstance: return 0;
    case CTessalyApp::Start::NotInstalled: return 1;
    }
    // tools/screenshots drives the window through its states and saves pictures.
    std::unique_ptr<CScreenshotTour> tour = CScreenshotTour::FromArguments(*tessaly.MainFrame(), application.arguments());
    const int status = application.exec();
#ifdef TESSALY_HAVE_WORDSERVER
    // The office kept warm for the next repair ends with the program.
    wordserver::EndWarmOffices();
#endif
    return status;
}
