// Finding the FIB: validation, the forward walk from a single-paragraph
// FIB, and the scan of the whole file.
#include "EngineFixture.h"

#include <gtest/gtest.h>

using namespace testdoc;

namespace {

// One FIB placed at 512, with the expected result of validation.
struct ValidityCase {
    const char* name;
    Fib fib;
    int valid;
};

class FibValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(FibValidity, JudgesIdentAndCounts) {
    DocBuilder b;
    b.Header(0).FibAt(512, GetParam().fib);
    OpenDoc doc = EngineOn(b.bytes());
    doc->ReadFib(512);
    // ValidateFib's result is also stored in m_nStatus, so both must match.
    EXPECT_EQ(doc->ValidateFib(), GetParam().valid);
    EXPECT_EQ(doc->m_nStatus, GetParam().valid);
}

// Cases: wrong ident, or fcMac 0 with 300 characters, or no characters, all fail. fcMac 0 with
// ccpText 1 passes, because a single-paragraph FIB is accepted without an end.
INSTANTIATE_TEST_SUITE_P(
    Cases, FibValidity,
    ::testing::Values(ValidityCase{"usable", {.fcMac = 1124, .ccpText = 300}, 1},
                      ValidityCase{"wrongIdent", {.ident = 0xA5DC, .fcMac = 1124, .ccpText = 300}, 0},
                      ValidityCase{"noEnd", {.fcMac = 0, .ccpText = 300}, 0},
                      ValidityCase{"noText", {.fcMac = 1124, .ccpText = 0}, 0},
                      ValidityCase{"singleParagraphAlone", {.fcMac = 0, .ccpText = 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// FIBs to place, with their offsets and the offset the walk should settle on.
struct WalkCase {
    const char* name;
    std::vector<std::pair<std::size_t, Fib>> fibs;  // the first is at 512
    std::uint64_t expectedOffset;
};

class ForwardWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ForwardWalk, TakesTheFirstUsableFibOrKeepsTheLastSingleParagraphOne) {
    DocBuilder b;
    b.Header(0);
    for (const auto& [at, fib] : GetParam().fibs)
        b.FibAt(at, fib);
    b.Pad(8192);
    OpenDoc doc = EngineOn(b.bytes());
    doc->ReadFib(512);
    EXPECT_EQ(doc->ValidateFib(), 1);
    EXPECT_EQ(doc->m_nStatus, 1);
    // Expected outcomes: the first usable FIB after single-paragraph ones wins. If none is usable,
    // the last single-paragraph FIB reached is kept. An invalid FIB after one leaves 512 in place.
    EXPECT_EQ(doc->m_fib.fibOffset, GetParam().expectedOffset);
}

// kSingle has ccpText 1 and kUsable has 250 characters, which separates the walk's two kinds of
// FIB.
const Fib kSingle{.fcMac = 1025, .ccpText = 1};
const Fib kUsable{.fcMac = 1274, .ccpText = 250};

INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardWalk,
    ::testing::Values(WalkCase{"usableLater", {{512, kSingle}, {1536, kUsable}}, 1536},
                      WalkCase{"nothingBetter", {{512, kSingle}}, 512},
                      WalkCase{"throughAnotherSingle", {{512, kSingle}, {1024, kSingle}, {2560, kUsable}}, 2560},
                      WalkCase{"lastSingleStays", {{512, kSingle}, {1024, kSingle}, {3072, kSingle}}, 3072},
                      WalkCase{"invalidSkipped", {{512, kSingle}, {1024, {.fcMac = 0, .ccpText = 9}}}, 512}),
    [](const auto& info) { return std::string(info.param.name); });

// A walk that recursed for every single-paragraph FIB would take 2^n steps
// here; visiting each step once finishes at once with the same answer.
TEST(ForwardWalk, ManySingleParagraphFibsAreWalkedOnce) {
    DocBuilder b;
    b.Header(0);
    constexpr std::size_t kFibs = 200;
    // FIBs at 512, 1024, … 102400, all single-paragraph, so the answer is 512·200 = 102400.
    for (std::size_t i = 0; i < kFibs; ++i)
        b.FibAt(512 * (i + 1), kSingle);
    OpenDoc doc = EngineOn(b.bytes());
    doc->ReadFib(512);
    EXPECT_EQ(doc->ValidateFib(), 1);
    EXPECT_EQ(doc->m_fib.fibOffset, 512 * kFibs);
}

// FIBs placed anywhere, whether the scan should find one, and at which offset.
struct ScanCase {
    const char* name;
    std::vector<std::pair<std::size_t, Fib>> fibs;
    int found;
    std::uint64_t expectedOffset;
};

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, FindsTheFirstValidCandidateAtItsOwnOffset) {
    DocBuilder b;
    // The sector at 512 is filled with 0xFF, so no FIB is there and only the scan can find one.
    b.Header(0).Fill(512, 512, 0xFF);  // the sector after the header is overwritten
    for (const auto& [at, fib] : GetParam().fibs)
        b.FibAt(at, fib);
    OpenDoc doc = EngineOn(b.bytes());
    EXPECT_EQ(doc->ScanForFib(), GetParam().found);
    if (GetParam().found) {
        EXPECT_EQ(doc->m_fib.fibOffset, GetParam().expectedOffset);
    }
}

// fcMac 0 with five characters is neither usable nor single-paragraph, so it is rejected.
const Fib kInvalidCandidate{.fcMac = 0, .ccpText = 5};

// Cases: the scan continues past an invalid candidate in the same block (0x1E00 + 100). It finds
// an unaligned FIB at 3007. It reads marker bytes past a block end (2028) or a 64 KiB read chunk
// (65533). Without the marker nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scan,
    ::testing::Values(ScanCase{"intactElsewhere", {{0x1E00, kUsable}}, 1, 0x1E00},
                      ScanCase{"secondInBlock", {{0x1E00, kInvalidCandidate}, {0x1E00 + 100, kUsable}}, 1, 0x1E00 + 100},
                      ScanCase{"unaligned", {{3000 + 7, kUsable}}, 1, 3007},
                      // Marker bytes beyond the 512-byte block are taken from the file.
                      ScanCase{"straddlesBlockEnd", {{2048 - 20, kUsable}}, 1, 2048 - 20},
                      ScanCase{"straddlesReadChunk", {{65536 - 3, kUsable}}, 1, 65536 - 3},
                      // Beyond 64 KiB the FIB is read where it is, not 64 KiB lower.
                      ScanCase{"beyond64KiB", {{65536 + 512, kUsable}}, 1, 65536 + 512},
                      ScanCase{"withoutMagic", {{0x1E00, {.fcMac = 1274, .ccpText = 250, .magic = false}}}, 0, 0},
                      ScanCase{"onlyInvalid", {{0x1E00, kInvalidCandidate}}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scan, CandidateAtTheVeryEndIsReadAsFarAsTheFileGoes) {
    DocBuilder b;
    // One byte, at offset 4095, is the last of a 4096-byte file. A candidate there has nothing
    // after it, and the scan must report no FIB.
    b.Header(0).Put(4096 - 1, "\xEC");
    OpenDoc doc = EngineOn(b.bytes());
    EXPECT_EQ(doc->ScanForFib(), 0);
}

TEST(Scan, FibBeyond64KiBLeadsToItsOwnText) {
    DocBuilder b;
    b.Header(0).Fill(512, 512, 0xFF);
    // The FIB sits at 66048 and the 15-character text 1024 bytes after it, so fcMac is 1039 and
    // ccpText 15.
    const std::size_t fibAt = 65536 + 512;
    const std::string text = "Far away text.\r";
    b.FibAt(fibAt, {.fcMac = static_cast<std::uint32_t>(1024 + text.size()),
                    .ccpText = static_cast<std::uint32_t>(text.size())});
    b.Put(fibAt + 1024, text);
    // Ident 0 at 512 makes the standard FIB invalid, so the full pass must scan and read text
    // relative to the FIB found beyond 64 KiB.
    b.FibAt(512, {.ident = 0});
    OpenDoc doc = EngineOn(b.bytes());
    ASSERT_EQ(doc->RunFullPass(), 1);
    EXPECT_EQ(doc->m_fib.fibOffset, fibAt);
    EXPECT_EQ(*doc->m_pszText, text);
}

TEST(FibFlags, PicturesAndEncryptionBits) {
    DocBuilder b;
    // Flags 0x0108 set two bits, 0x0008 and 0x0100. The test expects both HasPictures and
    // IsEncrypted to report 1.
    b.Header(0).FibAt(512, {.flags = 0x0108, .fcMac = 1, .ccpText = 1});
    OpenDoc doc = EngineOn(b.bytes());
    doc->ReadFib(512);
    EXPECT_EQ(doc->HasPictures(), 1);
    EXPECT_EQ(doc->IsEncrypted(), 1);
}

}  // namespace
