// Each running instance has its own work folder inside the private
// per-user folder, and reclaims only the folders of instances that ended.
#include "app/WorkFolder.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// Spawn passes this environment to each child through posix_spawn.
extern char** environ;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Each test points TMPDIR at its own TempDir, so the per-user folder is made inside it. The
// application object is reset before and after, so no temp-folder setting carries over from one
// test to the next.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TMPDIR", tmp.host().c_str(), 1);
        ResetTheApp();
        // The per-user folder is "tessaly-" followed by the uid; for uid 1000 it is
        // <tmp>/tessaly-1000.
        perUser = tmp.host() / ("tessaly-" + std::to_string(::getuid()));
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ResetTheApp();
    }
    // A file in the work folder of the instance `tag`.
    fs::path WorkFileOf(const QString& tag) const {
        // Builds the path that an instance's work folder has: the per-user folder, then the tag,
        // then each of kWorkFolderNames in order. It then plants a file there, so a test can see
        // whether that instance's folder was reclaimed.
        fs::path inner = perUser / tag.toStdString();
        for (const char* name : kWorkFolderNames)
            inner /= name;
        fs::create_directories(inner);
        tmp.Write(fs::relative(inner / "~$temp_1_2.DOC", tmp.host()).string(), "kept preview");
        return inner / "~$temp_1_2.DOC";
    }
    TempDir tmp;
    fs::path perUser;
};

// Starts the program with at most one argument and returns its pid without waiting; a null arg
// ends argv right after the program name.
pid_t Spawn(const char* program, const char* arg) {
    pid_t pid = 0;
    const char* argv[] = {program, arg, nullptr};
    posix_spawn(&pid, program, nullptr, nullptr, const_cast<char**>(argv), environ);
    return pid;
}

}  // namespace

TEST_F(WorkFolderTest, EachInstanceWorksInItsOwnFolderInsideThePrivateOne) {
    QString cause;
    ASSERT_TRUE(SetUpWorkFolder(TheApp(), &cause)) << cause.toStdString();
    const fs::path inner = perUser / platform::ThisInstanceTag().toStdString() / kWorkFolderNames[0] /
                           kWorkFolderNames[1] / kWorkFolderNames[2];
    EXPECT_TRUE(fs::is_directory(inner));
    EXPECT_EQ(platform::ToHostPath(TheApp().m_strTempFolder), inner);
    struct stat st {};
    ASSERT_EQ(::stat(perUser.c_str(), &st), 0);
    // Only the lowest nine permission bits are compared: the per-user folder must be open to its
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Only this instance's folder goes; the per-user folder stays for other instances.
    RemoveWorkFolder(TheApp());
    EXPECT_FALSE(fs::exists(perUser / platform::ThisInstanceTag().toStdString()));
    EXPECT_TRUE(fs::is_directory(perUser));
}

TEST_F(WorkFolderTest, StartReclaimsOnlyFoldersOfEndedInstances) {
    // The sleeping child outlives the test and is killed and reaped at its end. The /bin/true
    // child is reaped with waitpid before any folder is planted, so it has ended by the time
    // SetUpWorkFolder runs.
    const pid_t running = Spawn("/bin/sleep", "30");
    const pid_t ended = Spawn("/bin/true", nullptr);
    const QString runningTag = platform::InstanceTagOf(running);
    ::waitpid(ended, nullptr, 0);
    const fs::path live = WorkFileOf(runningTag);
    const fs::path orphan = WorkFileOf(QStringLiteral("%1_7").arg(ended));
    // Shares the running child's pid but not its tag, so it must be reclaimed like any ended
    // instance.
    const fs::path reused = WorkFileOf(QStringLiteral("%1_1").arg(running));  // same pid, another start
    // A plain file in the per-user folder is not an instance folder and must survive.
    const fs::path stranger = tmp.Write(fs::relative(perUser / "notes.txt", tmp.host()).string(), "not ours");

    QString cause;
    ASSERT_TRUE(SetUpWorkFolder(TheApp(), &cause)) << cause.toStdString();
    EXPECT_TRUE(fs::exists(live)) << "a running instance's file was deleted";
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_FALSE(fs::exists(reused));
    EXPECT_TRUE(fs::exists(stranger));

    RemoveWorkFolder(TheApp());
    EXPECT_TRUE(fs::exists(live));
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

// SetUpWorkFolder must fail, name the per-user path in its cause, and leave m_strTempFolder empty.
TEST_F(WorkFolderTest, AFolderThatCannotBeMadeIsReportedWithItsCause) {
    // The per-user folder is taken by a file.
    tmp.Write(fs::relative(perUser, tmp.host()).string(), "a file where the folder goes");
    QString cause;
    EXPECT_FALSE(SetUpWorkFolder(TheApp(), &cause));
    EXPECT_TRUE(cause.contains(QString::fromStdString(perUser.string()))) << cause.toStdString();
    EXPECT_TRUE(TheApp().m_strTempFolder.isEmpty());
}
