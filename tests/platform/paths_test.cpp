/*
 * Checks the translation between the program's drive-letter paths and host paths, driven by a
 * drive table in TESSALY_DRIVES that DriveD sets and platform::ReloadDrives reads again. Path
 * components that exist resolve to their host spelling ignoring case, new components keep the case
 * they were given, "." and ".." are folded, and host paths map back through the drive whose root
 * is the longest match. It also covers hidden names, the user's private temporary folder, and the
 * private-use character that carries a backslash inside a Linux name.
 */
#include "platform/paths.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Points D: at a temporary folder for the test's lifetime.
class DriveD {
public:
    // The table lists letter:=root entries separated by commas; C: maps to "/" and D: to the test
    // folder. ReloadDrives follows each change so the table takes effect, and the destructor
    // reloads after removing the variable so later tests see the default table.
    explicit DriveD(const fs::path& root) {
        const std::string table = "C:=/,D:=" + root.string();
        ::setenv("TESSALY_DRIVES", table.c_str(), 1);
        platform::ReloadDrives();
    }
    ~DriveD() {
        ::unsetenv("TESSALY_DRIVES");
        platform::ReloadDrives();
    }
};

}  // namespace

TEST(ProgramPaths, ResolvesEachComponentIgnoringCase) {
    TempDir dir;
    dir.Write("Docs/Report.doc", "x");
    DriveD d(dir.host());

    struct Case {
        const char* program;
        fs::path expected;
    } cases[] = {
        {"D:\\DOCS\\REPORT.DOC", dir.host() / "Docs/Report.doc"},
        {"d:\\docs\\report.doc", dir.host() / "Docs/Report.doc"},
        {"D:/Docs/Report.doc", dir.host() / "Docs/Report.doc"},
        // A new file keeps the case it was given, below the resolved folder.
        {"D:\\DOCS\\Recovered_New.DOC", dir.host() / "Docs/Recovered_New.DOC"},
        {"D:\\NEW\\Sub\\x.doc", dir.host() / "NEW/Sub/x.doc"},
        // A drive root written without its backslash.
        {"D:", dir.host()},
        {"D:\\", dir.host()},
        {"D:\\DOCS\\..\\DOCS\\.\\REPORT.DOC", dir.host() / "Docs/Report.doc"},
    };
    for (const auto& c : cases) {
        const auto host = platform::ToHostPath(c.program);
        ASSERT_TRUE(host) << c.program;
        EXPECT_EQ(host->lexically_normal(), c.expected.lexically_normal()) << c.program;
    }
    // No entry in the table covers Q:, so no host path is given.
    EXPECT_FALSE(platform::ToHostPath("Q:\\x"));
}

TEST(ProgramPaths, HostPathsMapBackOnTheLongestDriveRoot) {
    TempDir dir;
    DriveD d(dir.host());
    // The test folder lies under "/" as well, but D:'s root is the longer match, so D: wins;
    // /etc/hosts is under C: alone.
    EXPECT_EQ(platform::ToProgramPath(dir.host() / "Docs" / "a.doc"), "D:\\Docs\\a.doc");
    EXPECT_EQ(platform::ToProgramPath(dir.host()), "D:\\");
    EXPECT_EQ(platform::ToProgramPath("/etc/hosts"), "C:\\etc\\hosts");
    // Each drive is one bit counted from A as bit 0, so C and D give 4 | 8 = 12.
    EXPECT_EQ(platform::GetLogicalDrives(), (1u << 2) | (1u << 3));
}

TEST(ProgramPaths, HiddenMeansALeadingDot) {
    EXPECT_TRUE(platform::IsHiddenName(".cache"));
    EXPECT_FALSE(platform::IsHiddenName("a.doc"));
    EXPECT_FALSE(platform::IsHiddenName(""));
}

TEST(ProgramPaths, TempPathIsPrivateToTheUser) {
    TempDir dir;
    ::setenv("TMPDIR", dir.host().c_str(), 1);
    const QString temp = platform::GetTempPath();
    ::unsetenv("TMPDIR");
    ASSERT_FALSE(temp.isEmpty());
    // The temporary path is given as a program path ending in a backslash, and its folder must
    // have mode 0700.
    EXPECT_TRUE(temp.endsWith('\\'));
    const auto host = platform::ToHostPath(temp);
    ASSERT_TRUE(host);
    struct stat st {};
    ASSERT_EQ(::stat(host->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in its place is refused.
    const fs::path planted = dir.host() / "planted";
    fs::create_directory(planted);
    // The folder GetTempPath made is replaced by a link to another folder; the next call returns
    // an empty text rather than using it.
    fs::remove(*host);
    fs::create_directory_symlink(planted, *host);
    ::setenv("TMPDIR", dir.host().c_str(), 1);
    EXPECT_TRUE(platform::GetTempPath().isEmpty());
    ::unsetenv("TMPDIR");
}

// A backslash is an ordinary character of a Linux name; in a program path
// it stands as U+F05C, so the name stays one name both ways.
TEST(ProgramPaths, ABackslashInANameStaysInTheName) {
    TempDir dir;
    // Two different host entries: a file whose name contains a backslash, and b.doc inside folder
    // a.
    dir.Write("a\\b.doc", "the file named with a backslash");
    dir.Write("a/b.doc", "the file b.doc in the folder a");
    DriveD d(dir.host());
    const QString program = platform::ToProgramPath(dir.host() / "a\\b.doc");
    EXPECT_EQ(program, QStringLiteral("D:\\a") + QChar(0xF05C) + "b.doc");
    EXPECT_EQ(platform::ToHostPath(program), dir.host() / "a\\b.doc");
    // A plain backslash in a program path is a separator, so this names b.doc in folder a.
    EXPECT_EQ(platform::ToHostPath("D:\\a\\b.doc"), dir.host() / "a" / "b.doc");
    // The same conversion holds for a single name without a drive: x\y turns into a program name
    // and back unchanged.
    EXPECT_EQ(platform::HostName(platform::ProgramName("x\\y")), "x\\y");
}
