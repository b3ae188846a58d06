// The office processes behind the server: one per Application, recognised as
// Word processes, stopped when they fail, and never a person's own office.
#include "WordCall.h"
#include "app/RecoveryApp.h"
#include "automation/ProgIdTable.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "wordserver/WordServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace wordtest;
using namespace std::chrono_literals;

namespace {

constexpr auto W2003 = WordVersion::Word2003;

bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

Obj NewApp(WordVersion v = W2003) { return Obj(wordserver::CreateWordApplication(v), WordInterface::Application); }

void AddDocument(const Obj& app) {
    Obj documents = Get(W2003, app, "Documents");
    Call(W2003, documents, "Add", {Omitted(), Omitted(), Omitted(), Omitted()});
}

// Two Application objects at once have two offices. The first to quit
// hands its office back to wait for the next one (no Word running then);
// the second is surplus and ends.
TEST(OfficeProcesses, EachApplicationHasItsOwnOfficeSeenAsWord) {
    Env();
    wordserver::EndWarmOffices();
    Obj a = NewApp();
    Obj b = NewApp();
    const pid_t pa = wordserver::OfficeProcessOf(a.get());
    const pid_t pb = wordserver::OfficeProcessOf(b.get());
    ASSERT_TRUE(Alive(pa));
    ASSERT_TRUE(Alive(pb));
    EXPECT_NE(pa, pb);
    EXPECT_EQ(CountProcessesWith(platform::WordServerProcessMarker()), 2);
    EXPECT_TRUE(TheApp().IsWordRunning());
    Quit(W2003, a);
    Quit(W2003, a);  // a second Quit is harmless
    EXPECT_EQ(wordserver::IdleWordOffice(), pa);
    EXPECT_TRUE(TheApp().IsWordRunning()) << "b's office is still in use";
    b = Obj();  // releasing the last reference quits too
    EXPECT_FALSE(Alive(pb));
    EXPECT_TRUE(Alive(pa));
    EXPECT_FALSE(TheApp().IsWordRunning()) << "a waiting office is no running Word";
    EXPECT_THROW(Get(W2003, a, "Documents"), automation::AutomationException);
    wordserver::EndWarmOffices();
    EXPECT_FALSE(Alive(pa));
}

TEST(OfficeProcesses, KilledOfficeIsAnAutomationErrorAndTheNextStartWorks) {
    Env();
    Obj app = NewApp();
    AddDocument(app);
    ::kill(wordserver::OfficeProcessOf(app.get()), SIGKILL);
    Obj sel;
    try {
        sel = Get(W2003, app, "Selection");
        Call(W2003, sel, "TypeText", {Str("x")});
        ADD_FAILURE() << "a call into a dead office succeeded";
    } catch (const automation::AutomationException& e) {
        EXPECT_EQ(e.code(), automation::RPC_E_DISCONNECTED) << e.what();
    }
    EXPECT_THROW(Get(W2003, app, "Documents"), automation::AutomationException);
    Quit(W2003, app);
    Obj again = NewApp();
    AddDocument(again);
    Quit(W2003, again);
    EXPECT_FALSE(TheApp().IsWordRunning());
}

TEST(OfficeProcesses, HungOfficeIsStoppedByTheWatchdog) {
    Env();
    const auto previous = wordserver::CallTimeout();
    wordserver::SetCallTimeout(2s);
    Obj app = NewApp();
    AddDocument(app);
    const pid_t pid = wordserver::OfficeProcessOf(app.get());
    ::kill(pid, SIGSTOP);
    Obj sel = Get(W2003, app, "Selection");  // answered by the server itself
    const auto start = std::chrono::steady_clock::now();
    try {
        Call(W2003, sel, "TypeText", {Str("x")});
        ADD_FAILURE() << "a call into a stopped office returned";
    } catch (const automation::AutomationException& e) {
        EXPECT_EQ(e.code(), automation::RPC_E_TIMEOUT) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_FALSE(Alive(pid));
    wordserver::SetCallTimeout(previous);
    Quit(W2003, app);
}

TEST(OfficeProcesses, CreateDispatchFollowsCurVer) {
    Env();
    wordserver::RegisterWordServer();
    struct Case {
        const char* curVer;
        std::optional<WordVersion> version;
    } cases[] = {{"Word.Application.8", WordVersion::Word97},   {"Word.Application.9", WordVersion::Word2000},
                 {"Word.Application.10", WordVersion::Word2002}, {"Word.Application.11", WordVersion::Word2003},
                 {"Word.Application.12", std::nullopt}};
    for (const auto& c : cases) {
        Env().SetCurVer(c.curVer);
        EXPECT_EQ(wordserver::RegisteredWordVersion(), c.version) << c.curVer;
    }
    Env().SetCurVer("Word.Application.12");
    EXPECT_EQ(automation::CreateObject("Word.Application"), nullptr);

    // Word 97: its own Documents.Add (two arguments), and no AutoText.
    Env().SetCurVer("Word.Application.8");
    Obj app(automation::CreateObject("Word.Application"), WordInterface::Application);
    ASSERT_NE(app.get(), nullptr);
    Obj documents = Get(WordVersion::Word97, app, "Documents");
    Call(WordVersion::Word97, documents, "Add", {Omitted(), Omitted()});
    EXPECT_THROW(Call(W2003, documents, "Add", {Omitted(), Omitted(), Omitted(), Omitted()}),
                 automation::AutomationException);
    Obj sel = Get(WordVersion::Word97, app, "Selection");
    EXPECT_THROW(Call(W2003, sel, "CreateAutoTextEntry", {Str("Page X of Y"), Str("")}),
                 automation::AutomationException);
    Quit(WordVersion::Word97, app);
    Env().SetCurVer("Word.Application.11");
}

// A person's own LibreOffice on its default profile, told apart by the pipe
// it accepts on (it may restart itself once on a new profile, under a new
// process id). It always ends with the test, whatever the test found.
class PersonsOffice {
public:
    PersonsOffice() : m_tag(QStringLiteral("tessaly-wordserver-test-person-%1").arg(QCoreApplication::applicationPid())) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString((Env().root() / "person").string()));
        env.remove("XDG_CACHE_HOME");
        env.remove("XDG_CONFIG_HOME");
        m_launcher.setProcessEnvironment(env);
        m_launcher.start("soffice", {"--headless", "--norestore", "--nologo", "--accept=pipe,name=" + m_tag + ";urp;"});
    }
    ~PersonsOffice() {
        for (int i = 0; i < 200 && !Processes().empty(); ++i) {
            for (pid_t pid : Processes())
                ::kill(pid, SIGKILL);
            std::this_thread::sleep_for(50ms);
        }
        m_launcher.kill();
        m_launcher.waitForFinished();
        ::unlink(SocketPath().c_str());
    }
    // Up: an office process carries the pipe's name and the pipe takes a connection.
    bool WaitUntilUp(std::chrono::seconds bound) const {
        for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(100ms))
            if (Up())
                return true;
        return false;
    }
    bool Up() const { return !Processes().empty() && Accepting(); }

private:
    std::string SocketPath() const { return "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + m_tag.toStdString(); }
    bool Accepting() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = SocketPath();
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }
    std::vector<pid_t> Processes() const {
        std::vector<pid_t> pids;
        for (const auto& p : platform::SnapshotProcesses())
            if (p.exeName == "soffice.bin" && p.CommandLine().contains(m_tag))
                pids.push_back(p.pid);
        return pids;
    }
    QString m_tag;
    QProcess m_launcher;
};

// Neither the server, TerminateWord nor the orphan clean-up may stop a
// person's own office.
TEST(OfficeProcesses, PersonsOwnOfficeIsNeverTouched) {
    Env();
    PersonsOffice person;
    ASSERT_TRUE(person.WaitUntilUp(60s)) << "the person's office did not start";

    Obj app = NewApp();
    AddDocument(app);
    Quit(W2003, app);
    TheApp().TerminateWord();
    wordserver::RegisterWordServer();
    EXPECT_TRUE(person.Up()) << "the person's office was stopped";
}

// Another Tessaly run's office is not this run's Word: neither ended nor
// counted. It ends when its own run is killed.
TEST(OfficeProcesses, AnotherRunsOfficeIsLeftAloneAndEndsWithItsRun) {
    Env();
    QProcess otherRun;
    otherRun.start(TESSALY_OFFICE_OWNER, {});
    ASSERT_TRUE(otherRun.waitForReadyRead(60000)) << otherRun.readAllStandardError().toStdString();
    const pid_t theirs = otherRun.readLine().trimmed().toInt();
    ASSERT_TRUE(Alive(theirs));

    EXPECT_FALSE(TheApp().IsWordRunning());
    Obj app = NewApp();
    AddDocument(app);
    Quit(W2003, app);
    TheApp().TerminateWord();
    wordserver::RegisterWordServer();
    EXPECT_TRUE(Alive(theirs)) << "another run's office was stopped";

    ::kill(static_cast<pid_t>(otherRun.processId()), SIGKILL);
    otherRun.waitForFinished();
    bool ended = false;
    for (int i = 0; i < 150 && !ended; ++i) {
        std::this_thread::sleep_for(100ms);
        ended = !Alive(theirs);
    }
    EXPECT_TRUE(ended) << "the office outlived its killed run";
    if (!ended)
        ::kill(theirs, SIGKILL);
}

// A cache folder the office profile cannot be made in is reported at once,
// with its reason, and no office is started on it (it used to wait for an
// office that could not start, twice per file).
TEST(OfficeProcesses, AProfileThatCannotBeMadeIsReportedAtOnce) {
    Env();
    const QByteArray previous = qgetenv("XDG_CACHE_HOME");
    const std::filesystem::path blocker = Env().root() / "cache-is-a-file";
    { std::ofstream(blocker) << "not a folder"; }
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(blocker.string()));
    wordserver::EndWarmOffices();  // the waiting office was made elsewhere
    try {
        Obj app = NewApp();
        ADD_FAILURE() << "an office started without a profile";
    } catch (const automation::AutomationException& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("profile")) << e.what();
    }
    EXPECT_EQ(CountProcessesWith(QString::fromStdString(blocker.string())), 0);
    qputenv("XDG_CACHE_HOME", previous);
}

TEST(OfficeProcesses, OrphansOfEndedProgramsAreKilledAtStartUp) {
    Env();
    // A stand-in for an office left behind by a Tessaly process that has
    // ended: its profile names an owner that no longer exists.
    QProcess owner;
    owner.start("true");
    owner.waitForFinished();
    const qint64 dead = owner.processId() > 0 ? owner.processId() : 999999;
    const QString profile = platform::WordServerProcessMarker() + QStringLiteral("%1-0-deadbeef").arg(dead);
    QProcess orphan;
    orphan.start("sh", {"-c", "sleep 60", profile});
    ASSERT_TRUE(orphan.waitForStarted());
    Obj live = NewApp();  // a live instance's office stays
    wordserver::RegisterWordServer();
    EXPECT_TRUE(orphan.waitForFinished(5000));
    EXPECT_TRUE(Alive(wordserver::OfficeProcessOf(live.get())));
    Quit(W2003, live);
}

}  // namespace
