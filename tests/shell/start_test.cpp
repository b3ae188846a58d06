// Start-up and the single instance: the installation key, the work folder,
// the window; a second start brings the first window forward and ends; a
// lock left by a killed first copy does not stop the next start.
#include "ShellFixture.h"

#include "InstanceChecker.h"
#include "TessalyApp.h"

#include "platform/instance.h"
#ifdef TESSALY_HAVE_PREVIEW_PANE
#include "shell/view/TessalyView.h"
#endif

#include <QDialog>
#include <QProcess>
#include <QUrl>

#include <csignal>
#include <fstream>

using namespace shell_test;

namespace {

// The program itself, started in the test's environment.
std::unique_ptr<QProcess> StartProgram(const QStringList& arguments = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral(TESSALY_PROGRAM), arguments);
    return process;
}

}  // namespace

class StartUp : public QObject {
    Q_OBJECT
private slots:
    void installationKey_data() {
        QTest::addColumn<QString>("sourcePath");  // "-" no key at all, "*" the key without the value
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("startPage");
        QTest::newRow("no installation key") << "-" << false << QString();
        QTest::newRow("key without SourcePath") << "*" << false << QString();
        QTest::newRow("installed") << "C:\\OPT\\TESSALY\\" << true << "C:\\OPT\\TESSALY\\first.htm";
        QTest::newRow("no trailing backslash: names are appended as they are")
            << "C:\\OPT\\TESSALY" << true << "C:\\OPT\\TESSALYfirst.htm";
    }
    void installationKey() {
        QFETCH(QString, sourcePath);
        QFETCH(bool, starts);
        QFETCH(QString, startPage);
        Environment env;
        const QString key = QStringLiteral("Software\\Orlenvik\\Tessaly");
        if (sourcePath == "*")
            Environment::SetString(platform::HKey::LocalMachine, key, QStringLiteral("Other"), QStringLiteral("x"));
        else if (sourcePath != "-")
            Environment::SetString(platform::HKey::LocalMachine, key, QStringLiteral("SourcePath"), sourcePath);
        CTessalyApp tessaly;
        platform::RecordingMessageSink boxes;
        const CTessalyApp::Start start = tessaly.InitInstance();
        QCOMPARE(start == CTessalyApp::Start::Running, starts);
        if (!starts) {
            QCOMPARE(start, CTessalyApp::Start::NotInstalled);
            QCOMPARE(boxes.Texts(), QStringList{S(app::IDS_NOT_INSTALLED)});
            QCOMPARE(boxes.Boxes()[0].icon, platform::MbIcon::Error);
            QCOMPARE(boxes.Boxes()[0].topmost, platform::MbTopmost::Yes);
            QCOMPARE(boxes.Boxes()[0].caption, S(app::IDS_CAPTION));
            return;
        }
        QVERIFY(boxes.Texts().isEmpty());
        CMainFrame* frame = tessaly.MainFrame();
        QCOMPARE(frame->windowTitle(), QStringLiteral(" Tessaly "));
        QVERIFY(frame->isVisible());
#ifdef TESSALY_HAVE_PREVIEW_PANE
        // The right pane is the preview pane, sent to the start page.
        const auto* pane = dynamic_cast<CTessalyView*>(frame->GetHtmlView());
        QVERIFY(pane);
        QCOMPARE(pane->m_strURL,
                 QUrl::fromLocalFile(QString::fromStdString(platform::ToHostPath(startPage)->string())).toString());
#else
        QCOMPARE(dynamic_cast<CPlaceholderPane*>(frame->GetHtmlView())->CurrentTarget(), startPage);
#endif
        QVERIFY(TheApp().m_bToOriginalFolder && !TheApp().m_bToNewFolder);
        QVERIFY(frame->close());
    }

    // The work folder is made at start and emptied of what an earlier run left.
    void workFolderIsEmptiedAtStart() {
        Environment env;
        Environment::SetString(platform::HKey::LocalMachine, QStringLiteral("Software\\Orlenvik\\Tessaly"),
                               QStringLiteral("SourcePath"), QStringLiteral("C:\\OPT\\"));
        namespace fs = std::filesystem;
        const fs::path mine = env.dir.host() / "tmp" / ("tessaly-" + std::to_string(::getuid())) /
                              platform::ThisInstanceTag().toStdString();
        const fs::path work = mine / kWorkFolderNames[0] / kWorkFolderNames[1] / kWorkFolderNames[2];
        fs::create_directories(work);
        std::ofstream(work / "~$temp_5_6.DOC") << "left by a crashed run";
        CTessalyApp tessaly;
        QCOMPARE(tessaly.InitInstance(), CTessalyApp::Start::Running);
        QCOMPARE(*platform::ToHostPath(TheApp().m_strTempFolder), work);
        QVERIFY(fs::is_directory(work));
        QVERIFY(fs::is_empty(work));
        QVERIFY(tessaly.MainFrame()->close());
    }

    // A second start brings the first window forward (restored, its open
    // dialog on top) and ends without a window of its own.
    void secondStartRaisesTheFirst() {
        Environment env;
        QWidget window;
        window.resize(300, 200);
        window.showMinimized();
        QDialog dialog(&window);
        dialog.setModal(true);
        CInstanceChecker first(QStringLiteral("tessaly"));
        QVERIFY(!first.IsAnotherInstanceRunning());
        QVERIFY(first.RegisterFirstInstance(&window));
        QTRY_VERIFY(window.isMinimized());
        dialog.show();
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());

        auto second = StartProgram();
        QVERIFY(second->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 30000);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY(!window.isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }

    // The first copy is killed: its lock and socket stay behind, and the next
    // start still becomes the first copy.
    void staleLockAfterAKilledFirstCopy() {
        Environment env;
        Environment::SetString(platform::HKey::LocalMachine, QStringLiteral("Software\\Orlenvik\\Tessaly"),
                               QStringLiteral("SourcePath"), QStringLiteral("C:\\OPT\\"));
        auto first = StartProgram();
        QVERIFY(first->waitForStarted());
        CInstanceChecker probe(QStringLiteral("tessaly"));
        QTRY_VERIFY_WITH_TIMEOUT(probe.IsAnotherInstanceRunning(), 30000);
        const QString lock = CInstanceChecker::RuntimeFolder() + QStringLiteral("/CInstanceChecker_MMF_tessaly.lock");
        QVERIFY(QFile::exists(lock));
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(10000));
        QVERIFY(QFile::exists(lock));

        CInstanceChecker next(QStringLiteral("tessaly"));
        QVERIFY(!next.IsAnotherInstanceRunning());
        QWidget window;
        QVERIFY(next.RegisterFirstInstance(&window));
        // And it answers a later start in its turn.
        CInstanceChecker later(QStringLiteral("tessaly"));
        QVERIFY(later.IsAnotherInstanceRunning());
        QVERIFY(later.ActivateOtherInstance());
    }
};

QTEST_MAIN(StartUp)
#include "start_test.moc"
