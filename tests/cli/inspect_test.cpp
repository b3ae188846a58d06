// tessaly-inspect: report, filtered text and exit status.
#include "docbuilder/DocBuilder.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using namespace testdoc;

namespace {

// One run of the tool: its exit status and all it wrote to standard output.
struct InspectRun {
    int status;
    std::string out;
};

// The arguments are appended to the command line as given and run by the shell. Standard error is
// dropped, so out holds only standard output. The status comes from WEXITSTATUS of pclose.
InspectRun Inspect(const std::string& args) {
    InspectRun r{};
    FILE* p = ::popen((std::string(TESSALY_INSPECT) + " " + args + " 2>/dev/null").c_str(), "r");
    char buf[4096];
    // Reads in 4096-byte chunks until fread returns 0, so output of any length is kept whole.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    r.status = WEXITSTATUS(::pclose(p));
    return r;
}

TEST(InspectCli, PrintsTheReportAndTheFilteredText) {
    testing_support::TempDir dir;
    const auto doc = dir.Write("doc.doc", Simple({.text = "Intro\rCaf\xE9 one\x0Btwo\x07\x07" "end\r"}).bytes());
    const InspectRun report = Inspect(doc.string());
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.out.find("found at: 512 (standard place)"), std::string::npos);
    // The report shows control characters as their two-digit hex codes in angle brackets, so 0x0B
    // appears as <0B>.
    EXPECT_NE(report.out.find("Caf\xC3\xA9 one<0B>two<07><07>end<0D>"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("codes: 1 70 1"), std::string::npos);
    const InspectRun text = Inspect("--text " + doc.string());
    EXPECT_EQ(text.status, 0);
    // In --text output, 0x0D and 0x0B become newlines and 0x07 becomes a tab. Traced: "Intro\r"
    // gives "Intro\n", "one\x0Btwo" gives "one\ntwo", and "\x07\x07" gives "\t\t".
    EXPECT_EQ(text.out, "Intro\nCaf\xC3\xA9 one\ntwo\t\tend\n");
    // "--" ends the options, as for tessaly-repair: a file may start with '-'.
    const auto here = std::filesystem::current_path();
    // The file is named relative to the working folder so that its name begins with '-'. The old
    // working folder is restored before any check runs.
    std::filesystem::current_path(doc.parent_path());
    std::filesystem::copy_file(doc, "-dashed.doc");
    const InspectRun afterDashes = Inspect("--text -- -dashed.doc");
    const InspectRun asOption = Inspect("--text -dashed.doc");
    std::filesystem::remove("-dashed.doc");
    std::filesystem::current_path(here);
    // Without "--", "-dashed.doc" is read as an unknown option, which is bad usage (status 2).
    EXPECT_EQ(asOption.status, 2);
    EXPECT_EQ(afterDashes.status, 0);
    EXPECT_EQ(afterDashes.out, text.out);
    // "--text" after "--" names a file that does not exist, so the run fails with status 1 rather
    // than 2.
    EXPECT_EQ(Inspect("-- --text").status, 1) << "after \"--\" it is a file name";
}

TEST(InspectCli, ListsTheDefectsFoundWithTheirLevel) {
    testing_support::TempDir dir;
    // The FIB at 512 destroyed; the scan finds the document's FIB further on.
    DocBuilder b = Simple({.text = "Unused\r"});
    const std::string text = "Found by the scan.\r";
    // The 512 bytes at kFibAt are zeroed and a new FIB is placed at 2560. Its text starts 1024
    // bytes past that FIB, at 3584. With the 19-byte text, fcMac is 1043 and ccpText is 19.
    b.Fill(kFibAt, 512, 0);
    b.FibAt(2560, {.fcMac = static_cast<std::uint32_t>(1024 + text.size()),
                   .ccpText = static_cast<std::uint32_t>(text.size())});
    b.Put(2560 + 1024, text);
    const InspectRun report = Inspect(dir.Write("doc.doc", b.bytes()).string());
    EXPECT_EQ(report.status, 0);
    // Only the part from "[defects]" on is searched, so the same words elsewhere in the report
    // cannot match.
    const auto defects = report.out.substr(report.out.find("[defects]"));
    EXPECT_NE(defects.find("incorrect: no usable FIB at offset 512\n"), std::string::npos) << defects;
    EXPECT_NE(defects.find("incorrect: FIB found by scanning the file at offset 2560\n"), std::string::npos) << defects;
}

// Many files in one call: one report (or text) per file, each under its
// name, nothing of one file in the next one's, and the status says whether
// every file was read.
TEST(InspectCli, ManyFilesInOneCall) {
    testing_support::TempDir dir;
    const std::string first = dir.Write("first.doc", Simple({.text = "First file text\r"}).bytes()).string();
    // 4096 zero bytes hold no document, so this file cannot be read.
    const std::string broken = dir.Write("broken.doc", Bytes(4096, 0)).string();
    const std::string second = dir.Write("second.doc", Simple({.text = "Second file text\r"}).bytes()).string();
    const InspectRun good = Inspect(first + " " + second);
    EXPECT_EQ(good.status, 0);
    // The second file's header follows a newline, so it cannot be the start of the output. The
    // check after it uses rfind from position 0 to test that the output begins with the first
    // file's header.
    const auto at = good.out.find("\nfile: " + second + "\n");
    ASSERT_NE(at, std::string::npos) << good.out;
    EXPECT_EQ(good.out.rfind("file: " + first + "\n", 0), 0u) << good.out;
    EXPECT_NE(good.out.substr(0, at).find("First file text"), std::string::npos);
    // Nothing of the first file may appear from the second file's header onward.
    EXPECT_EQ(good.out.substr(at).find("First file text"), std::string::npos) << "the first file's text in the second's report";

    const InspectRun texts = Inspect("--text " + first + " " + broken + " " + second);
    EXPECT_EQ(texts.status, 1) << "a file that could not be read must show in the status";
    // Each file's text is under a "==> name <==" line, with a blank line between files. The
    // unreadable file gets an empty body, yet it still turns the status to 1.
    EXPECT_EQ(texts.out, "==> " + first + " <==\nFirst file text\n\n==> " + broken + " <==\n\n==> " + second +
                             " <==\nSecond file text\n");
}

TEST(InspectCli, SaysWhichStreamsItRecoveredAndWhetherItRebuildsTheContainer) {
    testing_support::TempDir dir;
    const BuiltDoc doc = WordDocument({{u"Streams of a damaged container.\r"}});
    // Cuts the report from "[container]" up to "[defects]", or returns an empty string when there
    // is no container section.
    const auto section = [](const std::string& out) {
        const auto begin = out.find("[container]");
        return begin == std::string::npos ? std::string() : out.substr(begin, out.find("[defects]") - begin);
    };
    Bytes headerZeroed = doc.file;
    // Zeroes the first kSmallSectorSize bytes of the file.
    std::fill_n(headerZeroed.begin(), format::kSmallSectorSize, 0);
    Bytes directoryDestroyed = doc.file;
    // Fills the sector at SectorAt(1) with 0x5A. The expected report then says that both streams
    // were found by their content.
    std::fill_n(directoryDestroyed.begin() + SectorAt(1), format::kSmallSectorSize, 0x5A);
    const struct {
        const char* name;
        // A reference, valid because doc.file and the two modified copies outlive the loop.
        const Bytes& bytes;
        const char* expected;
    } cases[] = {
        {"sound.doc", doc.file,
         "[container]\nstream: WordDocument 4096 bytes\nstream: 1Table 4096 bytes\n"
         "rebuilt container: no, the container is sound\n"},
        {"header.doc", headerZeroed,
         "[container]\nstream: WordDocument 4096 bytes\nstream: 1Table 4096 bytes\n"
         "rebuilt container: yes, 9728 bytes: a repair's output copy\n"},
        {"directory.doc", directoryDestroyed,
         "[container]\nstream: WordDocument 4096 bytes, found by its content\n"
         "stream: 1Table 4096 bytes, found by its content\n"
         "rebuilt container: yes, 9728 bytes: a repair's output copy\n"},
    };
    for (const auto& c : cases) {
        const InspectRun report = Inspect(dir.Write(c.name, c.bytes).string());
        EXPECT_EQ(section(report.out), c.expected) << c.name;
    }
    // An all-zero file yields no stream, so the container is not rebuilt.
    EXPECT_EQ(section(Inspect(dir.Write("zeros.doc", Bytes(4096, 0)).string()).out),
              "[container]\nrebuilt container: no, no document stream was recovered\n");
}

// Status 1 means a file could not be read (all zeros or missing). Status 2 means bad usage (no
// argument at all, or an unknown option).
TEST(InspectCli, ExitStatusForFailureAndBadUsage) {
    testing_support::TempDir dir;
    EXPECT_EQ(Inspect(dir.Write("broken.doc", Bytes(4096, 0)).string()).status, 1);
    EXPECT_EQ(Inspect("/nonexistent/file.doc").status, 1);
    EXPECT_EQ(Inspect("").status, 2);
    EXPECT_EQ(Inspect("--bogus x").status, 2);
}

}  // namespace
