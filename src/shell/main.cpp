// tessaly: the desktop program.
#include "MainFrame.h"
#include "ScreenshotTour.h"
#include "TessalyApp.h"

#include <QApplication>

#ifdef TESSALY_HAVE_WORDSERVER
#include "wordserver/WordServer.h"
#endif

int main(int argc, char** argv) {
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
    return application.exec();
}
