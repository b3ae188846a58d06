/*
 * Exercises the platform file layer through the backslash-separated program paths that
 * TempDir::program builds, and checks the results on the host side through TempDir::host and
 * ReadAll. It covers case-insensitive wildcard matching and listing, copying with and without
 * overwrite, the read-only attribute, patching bytes in place, the low-level handle, the
 * replaceable free-space query, and the cause texts for sources that cannot be read and folders
 * that take no file. The MoveToFreeName tests share Named and Entries and check that a finished
 * file lands on the first unused name without replacing any entry, even when another writer takes
 * a name or runs alongside. Each test makes its own TempDir, so tests share no files.
 */
#include "platform/fileio.h"
#include "platform/fileops.h"
#include "tempdir/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using testing_support::ReadAll;
using testing_support::TempDir;

// Matching ignores case in both directions, and "*.*" accepts a name with no dot at all. The last
// row pits 25 letters against six stars and a final c, so it must end false after the stars have
// been tried at every split.
TEST(Wildcards, MatchIgnoringCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"REPORT.DOC", "*.doc", true},   {"report.doc", "*.DOC", true},  {"report.docx", "*.doc", false},
        {"~$temp.doc", "~$*.doc", true}, {"temp.doc", "~$*.doc", false}, {"a", "*.*", true},
        {"abc", "a?c", true},            {"ac", "a?c", false},           {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// The pattern is written in upper case against lower-case names, so only case-insensitive matching
// finds all three. A name with a leading dot is listed and flagged hidden, a folder whose name
// matches is listed too, and b.txt is left out.
TEST(FileOps, FindListsMatchesWithTheirKind) {
    TempDir dir;
    dir.Write("a.doc", "1");
    dir.Write(".hidden.doc", "2");
    dir.Write("b.txt", "3");
    dir.Write("sub.doc/x", "4");
    auto found = platform::FindFiles(dir.program() + "\\*.DOC");
    // The listing order is not relied on; sorting by name gives ".hidden.doc", "a.doc", "sub.doc",
    // because '.' sorts before letters.
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, ".hidden.doc");
    EXPECT_TRUE(found[0].hidden);
    EXPECT_EQ(found[1].name, "a.doc");
    EXPECT_FALSE(found[1].directory);
    // found[2] is the folder sub.doc, which matched the pattern like a file.
    EXPECT_TRUE(found[2].directory);
    // A pattern in a folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(platform::FindFiles(dir.program() + "\\missing\\*.*").empty());
}

TEST(FileOps, CopyKeepsBytesAndRefusesWhatItMustNot) {
    TempDir dir;
    dir.Write("src.doc", "hello");
    ASSERT_TRUE(platform::CopyFile(dir.program("src.doc"), dir.program("dst.doc"), platform::Overwrite::No));
    EXPECT_EQ(ReadAll(dir.host() / "dst.doc"), ReadAll(dir.host() / "src.doc"));
    // Overwrite::No refuses an existing destination; the next line shows Overwrite::Yes accepts
    // the same copy.
    EXPECT_FALSE(platform::CopyFile(dir.program("src.doc"), dir.program("dst.doc"), platform::Overwrite::No));
    EXPECT_TRUE(platform::CopyFile(dir.program("src.doc"), dir.program("dst.doc"), platform::Overwrite::Yes));
    // Onto itself, from a folder, or from nothing: refused, the source intact.
    EXPECT_FALSE(platform::CopyFile(dir.program("src.doc"), dir.program("SRC.DOC"), platform::Overwrite::Yes));
    EXPECT_EQ(ReadAll(dir.host() / "src.doc").size(), 5u);
    EXPECT_FALSE(platform::CopyFile(dir.program(), dir.program("x.doc"), platform::Overwrite::Yes));
    EXPECT_FALSE(platform::CopyFile(dir.program("none.doc"), dir.program("x.doc"), platform::Overwrite::Yes));
    // Neither refused copy left a partial x.doc behind.
    EXPECT_FALSE(platform::FileExists(dir.program("x.doc")));
}

TEST(FileOps, ReadOnlyAttributeOnAndOff) {
    TempDir dir;
    dir.Write("f.doc", "x");
    ASSERT_TRUE(platform::SetReadOnly(dir.program("f.doc"), platform::ReadOnly::On));
    EXPECT_TRUE(platform::GetFileAttributes(dir.program("f.doc")).readOnly);
    ASSERT_TRUE(platform::SetReadOnly(dir.program("f.doc"), platform::ReadOnly::Off));
    EXPECT_FALSE(platform::GetFileAttributes(dir.program("f.doc")).readOnly);
}

// Writing the two bytes at offset 3 of "abcdefgh-rest" replaces 'd' and 'e' and keeps the length,
// giving "abcXYfgh-rest".
TEST(FileOps, WriteAtChangesOnlyTheGivenBytes) {
    TempDir dir;
    dir.Write("f.bin", "abcdefgh-rest");
    const std::uint8_t patch[] = {'X', 'Y'};
    ASSERT_TRUE(platform::WriteExistingFileAt(dir.program("f.bin"), 3, patch));
    const auto bytes = ReadAll(dir.host() / "f.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcXYfgh-rest");
    // The call refuses a file that does not exist and does not create it.
    EXPECT_FALSE(platform::WriteExistingFileAt(dir.program("new.bin"), 0, patch));
    EXPECT_FALSE(platform::FileExists(dir.program("new.bin")));
}

// The file is opened as F.BIN although it was written as f.bin, so names resolve ignoring case
// here too.
TEST(LowLevelFile, SeeksAndReadsFixedCounts) {
    TempDir dir;
    dir.Write("f.bin", "0123456789");
    platform::LowLevelFile f;
    ASSERT_TRUE(f.OpenReadOnly(dir.program("F.BIN")));
    EXPECT_EQ(f.Length().value_or(0), 10u);
    std::uint8_t buf[4] = {};
    ASSERT_TRUE(f.Seek(8));
    // From offset 8 of the 10-byte file only "89" remains, so a 4-byte buffer gets 2 bytes.
    EXPECT_EQ(f.Read(buf), 2u);
    // Seeking past the end succeeds; the read there then returns 0 bytes rather than failing.
    ASSERT_TRUE(f.Seek(100));
    EXPECT_EQ(f.Read(buf), 0u);
    f.Close();
    // After Close a read returns 0 instead of touching a closed handle.
    EXPECT_EQ(f.Read(buf), 0u);
    EXPECT_FALSE(f.OpenReadOnly(dir.program()));  // a folder is not a source
}

TEST(FreeSpace, QueryCanBeReplacedInTests) {
    TempDir dir;
    EXPECT_TRUE(platform::GetDiskFreeSpaceEx(dir.program()).has_value());
    {
        // The override replaces the query only while this object lives, here answering 42 for any
        // path.
        platform::ScopedFreeSpaceOverride fake([](const QString&) { return std::optional<std::uint64_t>(42); });
        EXPECT_EQ(platform::GetDiskFreeSpaceEx(dir.program()), 42u);
    }
    // Once the override is gone the real query answers again; this holds as long as the real free
    // space is not exactly 42 bytes.
    EXPECT_NE(platform::GetDiskFreeSpaceEx(dir.program()), std::optional<std::uint64_t>(42));
}

namespace {

// Attempt 0 gives the bare name and attempt n gives "name (n+1)", so attempt 1 on "R.DOC" yields
// "R.DOC (2)".
QString Named(const char* first, int attempt) {
    return attempt == 0 ? QString::fromLatin1(first) : QStringLiteral("%1 (%2)").arg(first).arg(attempt + 1);
}

// The names are sorted so comparisons do not depend on the order the folder returns them in.
QStringList Entries(const TempDir& dir, const char* folder) {
    QStringList names;
    for (const auto& e : std::filesystem::directory_iterator(dir.host() / folder))
        names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
}

}  // namespace

// The finished file gets the first free name; what had a name keeps it.
TEST(MoveToFreeName, TakesTheFirstFreeNameAndReplacesNothing) {
    // Each row lists what already sits in "out" and the name the file must take; a folder named
    // R.DOC counts as taken just like a file.
    const struct {
        const char* name;
        std::vector<std::string> existing;
        QString taken;
    } rows[] = {
        {"free", {}, "R.DOC"},
        {"taken once", {"R.DOC"}, "R.DOC (2)"},
        {"taken twice", {"R.DOC", "R.DOC (2)"}, "R.DOC (3)"},
        {"taken by a folder", {"R.DOC/inside"}, "R.DOC (2)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.Write("work/out.doc", "repaired");
        std::filesystem::create_directories(dir.host() / "out");
        for (const std::string& e : row.existing)
            dir.Write("out/" + e, "the person's");
        QString cause;
        EXPECT_EQ(platform::MoveToFreeName(dir.program("work\\out.doc"), dir.program("out"),
                                           [](int a) { return Named("R.DOC", a); }, &cause),
                  row.taken)
            << cause.toStdString();
        // Every existing entry still holds "the person's", so none was overwritten.
        for (const std::string& e : row.existing)
            EXPECT_EQ(ReadAll(dir.host() / "out" / e), std::vector<std::uint8_t>({'t', 'h', 'e', ' ', 'p', 'e', 'r', 's', 'o', 'n', '\'', 's'}));
        EXPECT_EQ(ReadAll(dir.host() / "out" / row.taken.toStdString()), std::vector<std::uint8_t>({'r', 'e', 'p', 'a', 'i', 'r', 'e', 'd'}));
        // The source is gone from "work", so the file was moved rather than copied.
        EXPECT_FALSE(std::filesystem::exists(dir.host() / "work" / "out.doc")) << "moved, not copied";
    }
}

// Another process takes the name between the choice and the move: the
// file goes to the next name, never over the other one.
TEST(MoveToFreeName, ANameTakenAtTheLastMomentIsNotReplaced) {
    TempDir dir;
    dir.Write("work/out.doc", "repaired");
    std::filesystem::create_directories(dir.host() / "out");
    // The callback creates R.DOC when asked for attempt 0, so the name it returns is already taken
    // by the time the move happens, and the move must go on to attempt 1.
    const QString placed = platform::MoveToFreeName(dir.program("work\\out.doc"), dir.program("out"), [&](int a) {
        if (a == 0)
            dir.Write("out/R.DOC", "another run's");
        return Named("R.DOC", a);
    }, nullptr);
    EXPECT_EQ(placed, "R.DOC (2)");
    EXPECT_EQ(ReadAll(dir.host() / "out" / "R.DOC"), std::vector<std::uint8_t>({'a', 'n', 'o', 't', 'h', 'e', 'r', ' ', 'r', 'u', 'n', '\'', 's'}));
    // Only the two expected names are in the folder, so nothing staged for the move stayed behind.
    EXPECT_EQ(Entries(dir, "out"), QStringList({"R.DOC", "R.DOC (2)"})) << "no temporary file is left";
}

// Many runs writing the same name into one folder at once each get their own.
TEST(MoveToFreeName, RunsSideBySideNeverWriteTheSameName) {
    TempDir dir;
    std::filesystem::create_directories(dir.host() / "out");
    constexpr int kRuns = 8;
    // Each run has its own source whose content is its number, so the output can be traced back to
    // its run.
    for (int i = 0; i < kRuns; ++i)
        dir.Write("work/" + std::to_string(i), std::to_string(i));
    std::vector<QString> placed(kRuns);
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.emplace_back([&, i] {
            placed[static_cast<size_t>(i)] = platform::MoveToFreeName(
                dir.program("work\\" + std::to_string(i)), dir.program("out"), [](int a) { return Named("R.DOC", a); },
                nullptr);
        });
    for (auto& t : runs)
        t.join();
    QStringList names(placed.begin(), placed.end());
    // With duplicates removed eight names must remain, and the folder must hold eight entries, so
    // no two runs took the same name.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), kRuns);
    EXPECT_EQ(Entries(dir, "out").size(), kRuns);
    // Each run's name holds that run's digit, so no run's file replaced another's.
    for (int i = 0; i < kRuns; ++i) {
        const std::string content = std::to_string(i);
        EXPECT_EQ(ReadAll(dir.host() / "out" / placed[static_cast<size_t>(i)].toStdString()),
                  std::vector<std::uint8_t>(content.begin(), content.end()));
    }
}

// CannotReadCause returns an empty text for a readable regular file and a reason otherwise; mkfifo
// makes a named pipe, which counts as not a regular file.
TEST(FileOps, CausesOfSourcesThatCannotBeRead) {
    TempDir dir;
    dir.Write("a.doc", "x");
    std::filesystem::create_directories(dir.host() / "folder.doc");
    ASSERT_EQ(::mkfifo((dir.host() / "fifo.doc").c_str(), 0600), 0);
    const struct {
        QString path;
        QString cause;
    } rows[] = {
        {dir.program("a.doc"), ""},
        {dir.program("gone.doc"), "no such file or folder"},
        {dir.program("folder.doc"), "a folder, not a file"},
        {dir.program("fifo.doc"), "not a regular file"},
        {"C:\\dev\\zero", "not a regular file"},
    };
    // The last row names a device through a program path and must be refused just like the pipe.
    for (const auto& row : rows)
        EXPECT_EQ(platform::CannotReadCause(row.path), row.cause) << row.path.toStdString();
}

TEST(FileOps, AFolderThatTakesNoFileSaysWhy) {
    TempDir dir;
    dir.Write("file", "x");
    std::filesystem::create_directories(dir.host() / "ro");
    // The writable temporary folder gives an empty cause; the other checks look only at the end of
    // the text.
    EXPECT_EQ(platform::CannotWriteIntoCause(dir.program()), "");
    EXPECT_TRUE(platform::CannotWriteIntoCause(dir.program("missing")).endsWith("no such folder"));
    EXPECT_TRUE(platform::CannotWriteIntoCause(dir.program("file")).endsWith("not a folder"));
    testing_support::ReadOnlyFolder readOnly(dir.host() / "ro");
    // The read-only case runs only where ReadOnlyFolder reports itself usable; the probe must
    // leave the folder empty afterwards.
    if (readOnly.Usable()) {
        EXPECT_FALSE(platform::CannotWriteIntoCause(dir.program("ro")).isEmpty());
        EXPECT_TRUE(std::filesystem::is_empty(dir.host() / "ro")) << "the test file is gone again";
    }
}
