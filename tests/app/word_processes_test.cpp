// Which offices are this run's Word processes, which are ended, and which
// are reclaimed as orphans: told apart by the owner tag in their profile.
#include "app/RecoveryApp.h"
#include "app/WordProcesses.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

extern char** environ;
using testing_support::TempDir;

namespace {

// A sleeping child whose command line carries `marker`.
class Sleeper {
public:
    explicit Sleeper(const std::string& marker) {
        // The shell keeps the marker as its $0 for as long as it loops.
        const char* argv[] = {"/bin/sh", "-c", "while :; do sleep 0.05; done", marker.c_str(), nullptr};
        posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
        // Until the child has exec'd, its command line is still ours.
        const std::string cmdline = "/proc/" + std::to_string(m_pid) + "/cmdline";
        // Polls for about 1 s (500 × 2 ms) and then gives up without reporting it, leaving any
        // failure to the test's expectations.
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(cmdline, std::ios::binary);
            const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (args.find(marker) != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Reaping the child leaves no zombie behind for the next row to meet.
    ~Sleeper() {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    // Waits a little for the end of a process that was just killed.
    bool Alive() const {
        // Waits up to about 0.5 s (100 × 5 ms). Any nonzero waitpid result counts as ended,
        // including −1 for a child that has already been reaped.
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
};

// The tag of a process that has ended.
QString EndedTag() {
    pid_t pid = 0;
    const char* argv[] = {"/bin/true", nullptr};
    posix_spawn(&pid, "/bin/true", nullptr, nullptr, const_cast<char**>(argv), environ);
    // The tag is read while /bin/true is ended but not yet reaped, so its /proc entry still
    // exists. After waitpid the tag names an owner that has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const QString tag = platform::InstanceTagOf(pid);
    ::waitpid(pid, nullptr, 0);
    // A tag in the same form is built by hand when none could be read.
    return tag.isEmpty() ? QStringLiteral("%1_1").arg(pid) : tag;
}

class WordProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CACHE_HOME", cache.host().c_str(), 1);
        // Runs after XDG_CACHE_HOME points at the test's own folder, so the app is set up with
        // that environment.
        ResetTheApp();
    }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }
    TempDir cache;
};

}  // namespace

TEST_F(WordProcesses, OnlyThisRunsOfficesAreWordAndOnlyOrphansAreReclaimed) {
    const QString marker = QStringLiteral("-env:UserInstallation=") + platform::WordServerProcessMarker();
    Sleeper otherRun("/bin/sleep");  // a live process standing for another Tessaly run
    // Each row states whether IsWordRunning sees the office, whether TerminateWord ends it, and
    // whether ReclaimOrphanedWordProcesses ends it. In the fourth row the tag carries otherRun's
    // live pid with a different suffix, so a living process whose tag does not match is not taken
    // as the owner.
    const struct {
        const char* who;
        std::function<QString()> commandLine;
        bool isWord, endedByTerminate, endedByReclaim;
    } rows[] = {
        {"this run's office", [&] { return marker + NewOfficeProfileName(); }, true, true, false},
        {"another running instance's office",
         [&] { return marker + platform::InstanceTagOf(otherRun.pid()) + "-0-0000abcd"; }, false, false, false},
        {"an office whose owner has ended", [&] { return marker + EndedTag() + "-3-0000abcd"; }, false, false, true},
        {"an office whose owner's process id now names another process",
         [&] { return marker + QStringLiteral("%1_1-0-0000abcd").arg(otherRun.pid()); }, false, false, true},
        {"a person's own office", [] { return QStringLiteral("-env:UserInstallation=file:///home/someone/.config/lo"); },
         false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.who);
        {
            Sleeper office(row.commandLine().toStdString());
            EXPECT_EQ(TheApp().IsWordRunning(), row.isWord ? TRUE : FALSE);
            TheApp().TerminateWord();
            EXPECT_EQ(!office.Alive(), row.endedByTerminate);
        }
        {
            // A fresh sleeper is started because the first one may have been killed by
            // TerminateWord.
            Sleeper office(row.commandLine().toStdString());
            ReclaimOrphanedWordProcesses();
            EXPECT_EQ(!office.Alive(), row.endedByReclaim);
        }
    }
}

TEST_F(WordProcesses, ReclaimRemovesOnlyProfilesOfEndedOwners) {
    const std::filesystem::path root = platform::ServerProfileRoot();
    const std::string ours = NewOfficeProfileName().toStdString();
    const std::string orphan = (EndedTag() + "-0-0000abcd").toStdString();
    // The ended owner's profile must go, while this run's profile and a folder whose name is no
    // profile name must stay.
    for (const std::string& name : {ours, orphan, std::string("not-a-profile")})
        std::filesystem::create_directories(root / name / "user");
    ReclaimOrphanedWordProcesses();
    EXPECT_TRUE(std::filesystem::exists(root / ours));
    EXPECT_FALSE(std::filesystem::exists(root / orphan));
    EXPECT_TRUE(std::filesystem::exists(root / "not-a-profile"));
}
