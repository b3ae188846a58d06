// tessaly-inspect: report, filtered text and exit status.
#include "DocBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace testdoc;

namespace {

struct InspectRun {
    int status;
    std::string out;
};

// The tool is run through the shell with stderr discarded, and its stdout is read in 4096-byte
// chunks until fread returns 0. The status is the child's exit code taken from pclose.
InspectRun Inspect(const std::string& args) {
    InspectRun r{};
    FILE* p = ::popen((std::string(TESSALY_INSPECT) + " " + args + " 2>/dev/null").c_str(), "r");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    r.status = WEXITSTATUS(::pclose(p));
    return r;
}

TEST(InspectCli, PrintsTheReportAndTheFilteredText) {
    // The 0xE9 byte is expected as UTF-8 C3 A9 in the report, with control bytes shown as <0B>,
    // <07> and <0D>.
    TempDoc doc(Simple({.text = "Intro\rCaf\xE9 one\x0Btwo\x07\x07" "end\r"}).bytes());
    const InspectRun report = Inspect(doc.path().string());
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.out.find("found at: 512 (standard place)"), std::string::npos);
    EXPECT_NE(report.out.find("Caf\xC3\xA9 one<0B>two<07><07>end<0D>"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("codes: 1 70 1"), std::string::npos);
    const InspectRun text = Inspect("--text " + doc.path().string());
    EXPECT_EQ(text.status, 0);
    // In --text mode, 0x0D and 0x0B become newlines and each 0x07 becomes a tab.
    EXPECT_EQ(text.out, "Intro\nCaf\xC3\xA9 one\ntwo\t\tend\n");
    // "--" ends the options, as for tessaly-repair: a file may start with '-'.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(doc.path().parent_path());
    std::filesystem::copy_file(doc.path(), "-dashed.doc");
    const InspectRun afterDashes = Inspect("--text -- -dashed.doc");
    const InspectRun asOption = Inspect("--text -dashed.doc");
    std::filesystem::remove("-dashed.doc");
    std::filesystem::current_path(here);
    // Without "--" the name is read as an unknown option and gives status 2, the same as
    // "--bogus".
    EXPECT_EQ(asOption.status, 2);
    EXPECT_EQ(afterDashes.status, 0);
    EXPECT_EQ(afterDashes.out, text.out);
    EXPECT_EQ(Inspect("-- --text").status, 1) << "after \"--\" it is a file name";
}

// Status 1 means the run failed (the file is unreadable or missing), and status 2 means bad usage
// (no arguments or an unknown option).
TEST(InspectCli, ExitStatusForFailureAndBadUsage) {
    TempDoc broken(Bytes(4096, 0));
    EXPECT_EQ(Inspect(broken.path().string()).status, 1);
    EXPECT_EQ(Inspect("/nonexistent/file.doc").status, 1);
    EXPECT_EQ(Inspect("").status, 2);
    EXPECT_EQ(Inspect("--bogus x").status, 2);
}

}  // namespace
