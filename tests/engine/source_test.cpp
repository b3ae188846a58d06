// The engine's view of its source: what it refuses to open, that it never
// sizes a buffer by a count the file makes up, and that the text it found
// is kept and handed out again.
#include "EngineFixture.h"
#include "platform/messagebox.h"
#include "tempdir/TempDir.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using namespace testdoc;
namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(Source, AFileLargerThanTheEngineReadsIsRefusedAtOnceWithItsSize) {
    platform::RecordingMessageSink sink;
    testing_support::TempDir dir;
    const fs::path path = dir.host() / "huge.doc";
    // Sparse: five gigabytes that take no room on the disk.
    { std::ofstream(path, std::ios::binary) << "x"; }
    fs::resize_file(path, std::uint64_t{5} << 30);
    const OpenDoc doc = EngineOnFile(path);
    EXPECT_FALSE(doc.engine);
    ASSERT_EQ(sink.Texts().size(), 1);
    // The source's own path, then the message and its cause.
    EXPECT_TRUE(sink.Texts().at(0).endsWith(
        "\\huge.doc File Open Error. (the file is 5.0 GB; the largest file that can be repaired is 1.0 GB)"))
        << sink.Texts().at(0).toStdString();
}

// A compound file whose table stream holds a piece table ending at
// character position 0xFFFFFFF0, and no FIB anywhere: the search for a
// piece table without a FIB once reserved that many characters (8 GiB).
Bytes HugeClxWithoutFib() {
    BuiltDoc doc = WordDocument({{u"The piece table of this document ends far beyond its own text.\r", true}});
    std::fill_n(doc.file.begin() + static_cast<std::ptrdiff_t>(doc.fibOffset), FibInfo::kStoredBytes, std::uint8_t{0});
    const std::size_t clx = SectorAt(doc.tableSector) + kClxAt;
    // The Clx: a property entry of 6 bytes, then the piece table's type and
    // length, its first position and its last.
    PutU32(doc.file, clx + 6 + format::Clx::Offset::plcPcd + format::Clx::kCpBytes, 0xFFFFFFF0u);
    return doc.file;
}

// Runs the full pass in a child process whose address space is limited to
// 2 GiB (not under AddressSanitizer, which needs far more for itself);
// the child's exit status says whether it ended normally with text.
int FullPassUnderMemoryLimit(const fs::path& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!kAddressSanitizer) {
            const rlimit limit{std::uint64_t{2} << 30, std::uint64_t{2} << 30};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        platform::RecordingMessageSink sink;
        const OpenDoc doc = EngineOnFile(path);
        const bool ok = doc.engine && doc->RunFullPass() == 1 && doc->m_pszText;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Source, APieceTableEndingFarBeyondTheFileAllocatesOnlyWhatTheFileHolds) {
    testing_support::TempDir dir;
    const fs::path recipe = dir.Write("huge-clx.doc", HugeClxWithoutFib());
    EXPECT_EQ(FullPassUnderMemoryLimit(recipe), 0);
    // The input that showed the fault, where the shared regressions are.
    const fs::path shared = fs::path(TESSALY_SOURCE_DIR) / "../shared/regressions/huge-clx.doc";
    if (fs::exists(shared)) {
        const int status = FullPassUnderMemoryLimit(shared);
        EXPECT_TRUE(status == 0 || status == 1) << "ended by signal " << status - 128;
    }
}

TEST(Source, TheTextIsFoundOnceAndHandedOutAgainAsFound) {
    const std::string text = "Kept text, read once.\r";
    OpenDoc doc = EngineOn(Simple({.text = text}).bytes());
    doc->ReadFib(CDocRecover::kStandardFibOffset);
    ASSERT_EQ(doc->ValidateFib(), 1);
    ASSERT_EQ(doc->ExtractText(), 1);
    const FibInfo after = doc->m_fib;
    // Later steps rewrite the text in place; asking again gives it as found.
    (*doc->m_pszText)[0] = '\x15';
    doc->ReadFib(CDocRecover::kStandardFibOffset);
    ASSERT_EQ(doc->ExtractText(), 1);
    EXPECT_EQ(*doc->m_pszText, text);
    EXPECT_EQ(doc->m_fib, after);
    EXPECT_EQ(std::string(TheApp().m_pszRawText.begin(), TheApp().m_pszRawText.end() - 1), text);
}

TEST(Source, AnotherFibInUseLeadsToItsOwnText) {
    DocBuilder b = Simple({.text = "Text of the first FIB.\r"});
    const std::string other = "Text of the second FIB.\r";
    b.FibAt(8192, {.fcMac = static_cast<std::uint32_t>(1024 + other.size()),
                   .ccpText = static_cast<std::uint32_t>(other.size())});
    b.Put(8192 + 1024, other);
    OpenDoc doc = EngineOn(b.bytes());
    doc->ReadFib(CDocRecover::kStandardFibOffset);
    ASSERT_EQ(doc->ExtractText(), 1);
    EXPECT_EQ(*doc->m_pszText, "Text of the first FIB.\r");
    doc->ReadFib(8192);
    ASSERT_EQ(doc->ExtractText(), 1);
    EXPECT_EQ(*doc->m_pszText, other);
}

}  // namespace
