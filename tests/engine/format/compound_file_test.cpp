/*
 * Checks format::CompoundFile on containers built by CfbBuilder. Each Sample holds a 5000-byte
 * WordDocument stream and a short 1Table stream. Tests damage the header, the FAT, a chain, or the
 * bytes before the document, then check name lookups, stream reads, stream ranges and the defects
 * the parser records. HasDefect looks up a recorded defect by level and substring. Streams must
 * still read back intact when the header or FAT is lost and can only be found by their shape.
 */
#include "engine/format/CompoundFile.h"

#include "docbuilder/DocBuilder.h"

#include <gtest/gtest.h>

using format::CompoundFile;
using testdoc::Ascii;
using testdoc::Bytes;
using testdoc::CfbBuilder;

namespace {

using testdoc::SectorAt;
using H = format::CompoundHeader::Offset;

// Matches any recorded defect of the given level whose text contains the substring.
bool HasDefect(const CompoundFile& cf, format::DefectLevel level, std::string_view text) {
    for (const auto& d : cf.DefectsFound().List())
        if (d.level == level && d.text.find(text) != std::string::npos)
            return true;
    return false;
}

// Byte i is (seed + 7i) mod 256, so a misplaced sector shows up as a mismatch.
Bytes Pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// Members are initialised in declaration order, so big and small already hold their bytes when the
// constructor adds them. The Layout argument selects the builder's layout.
struct Sample {
    Bytes file;
    Bytes big = Pattern(5000, 1);
    Bytes small = Ascii("a small stream that lives in the mini stream");
    CfbBuilder builder;
    explicit Sample(testdoc::Layout layout = {}) {
        builder.Add(u"WordDocument", big);
        builder.Add(u"1Table", small);
        file = builder.Build(layout);
    }
};

}  // namespace

TEST(CompoundFile, ReadsRegularAndMiniStreamsByNameIgnoringCase) {
    // The FAT sector is listed either in the header or through a DIFAT sector; both layouts must
    // read alike.
    for (const bool difat : {false, true}) {
        SCOPED_TRACE(difat ? "FAT named by a DIFAT sector" : "FAT named by the header");
        Sample s(testdoc::Layout{difat});
        const auto cf = CompoundFile::Parse(s.file);
        EXPECT_TRUE(cf.HeaderSane());
        const auto* wd = cf.Find(u"worddocument");
        ASSERT_NE(wd, nullptr);
        EXPECT_EQ(cf.ReadStream(*wd), s.big);
        const auto* table = cf.Find(u"1TABLE");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(cf.ReadStream(*table), s.small);
        // A name not present gives nullptr, not a near match.
        EXPECT_EQ(cf.Find(u"0Table"), nullptr);
        EXPECT_TRUE(cf.DefectsFound().Empty()) << cf.DefectsFound().List().front().text;
    }
}

TEST(CompoundFile, DocumentStartingAfterLeadingBytesIsReadRelativeToItsStart) {
    Sample s;
    Bytes file(1000 + s.file.size(), 0x5A);
    std::copy(s.file.begin(), s.file.end(), file.begin() + 1000);
    // The document starts 1000 bytes into the buffer. Sector offsets, and the ranges returned, are
    // shifted by those 1000 bytes.
    const auto cf = CompoundFile::Parse(file, 1000);
    const auto* wd = cf.Find(u"WordDocument");
    ASSERT_NE(wd, nullptr);
    EXPECT_EQ(cf.ReadStream(*wd), s.big);
    const auto ranges = cf.StreamRanges(*wd);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].begin, 1000 + SectorAt(s.builder.startSectors[0]));
}

TEST(CompoundFile, LoopingChainEndsAndIsRecorded) {
    Sample s;
    // Let the stream's second sector point back at its first.
    const std::uint32_t first = s.builder.startSectors[0];
    // FAT entries are 4 bytes, so entry first+1 is at 4·(first + 1) within the FAT sector. Setting
    // it to first makes the chain loop.
    testdoc::PutU32(s.file, SectorAt(s.builder.fatSector) + 4 * (first + 1), first);
    const auto cf = CompoundFile::Parse(s.file);
    const auto* wd = cf.Find(u"WordDocument");
    ASSERT_NE(wd, nullptr);
    const auto bytes = cf.ReadStream(*wd);
    ASSERT_TRUE(bytes);
    // The loop is cut, the rest is taken from the sectors that follow.
    EXPECT_EQ(*bytes, s.big);
    EXPECT_TRUE(HasDefect(cf, format::DefectLevel::Incorrect, "stream chain loops"));
}

TEST(CompoundFile, DestroyedFatStillGivesDirectoryAndContiguousStreams) {
    Sample s;
    // The whole FAT sector becomes 0xFF, yet the directory is found and the contiguous stream
    // reads whole; a defect is recorded.
    std::fill(s.file.begin() + SectorAt(s.builder.fatSector), s.file.begin() + SectorAt(s.builder.fatSector + 1), 0xFF);
    const auto cf = CompoundFile::Parse(s.file);
    const auto* wd = cf.Find(u"WordDocument");
    ASSERT_NE(wd, nullptr);
    EXPECT_EQ(cf.ReadStream(*wd), s.big);
    EXPECT_FALSE(cf.DefectsFound().Empty());
}

TEST(CompoundFile, GarbageNeverReadsOutsideTheBuffer) {
    // Sector numbers, counts and sizes far beyond the file.
    Sample s;
    // Seven header fields get 0x7FFFFFF0, far beyond the file. Parsing must stay inside the buffer
    // and record the FAT count as too large. A 100-byte buffer yields no entries; starting at 500,
    // past its end, is Fatal.
    for (std::size_t at : {H::fatSectorCount, H::sectDirStart, H::miniFatStart, H::miniFatSectorCount, H::difatStart,
                           H::difatSectorCount, H::difat})
        testdoc::PutU32(s.file, at, 0x7FFFFFF0);
    const auto cf = CompoundFile::Parse(s.file);
    EXPECT_TRUE(HasDefect(cf, format::DefectLevel::Incorrect, "FAT sector count larger than the file"));
    const Bytes tiny(100, 0);
    EXPECT_TRUE(CompoundFile::Parse(tiny).Entries().empty());
    const auto beyond = CompoundFile::Parse(tiny, 500);
    EXPECT_TRUE(beyond.Entries().empty());
    EXPECT_TRUE(HasDefect(beyond, format::DefectLevel::Fatal, "document start beyond the end of the file"));
}

TEST(CompoundFile, ScanFindsStreamEntriesWithoutHeader) {
    Sample s;
    // With the header zeroed, the scan finds both stream entries by their shape, in directory
    // order, with WordDocument's start sector intact.
    std::fill(s.file.begin(), s.file.begin() + format::CompoundHeader::kBytes, 0);
    const auto found = format::ScanDirectoryEntries(s.file, 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Name(), u"WordDocument");
    EXPECT_EQ(found[1].Name(), u"1Table");
    EXPECT_EQ(found[0].startSector, s.builder.startSectors[0]);
}

TEST(CompoundFile, RegularAndMiniStreamsSurviveALostHeaderOrFat) {
    // Random bytes, as a damaged disk leaves them: a FAT sector full of them
    // must not send chains anywhere, and a header full of them leaves the
    // FAT, the directory and the mini-FAT to be found by their shape.
    auto noise = [](Bytes& file, std::size_t at) {
        // A xorshift generator with a fixed seed writes up to 512 bytes from `at`, stopping at the
        // file's end, so every run damages the same way.
        std::uint32_t x = 2463534242u;
        for (std::size_t i = at; i < at + 512 && i < file.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            file[i] = static_cast<std::uint8_t>(x);
        }
    };
    for (const char* damage : {"header", "FAT"}) {
        SCOPED_TRACE(damage);
        Sample s;
        // "header" damages offset 0 and "FAT" damages the FAT sector. Both streams must still read
        // back whole.
        noise(s.file, std::string(damage) == "header" ? 0 : SectorAt(s.builder.fatSector));
        const auto cf = CompoundFile::Parse(s.file);
        const auto* wd = cf.Find(u"WordDocument");
        const auto* table = cf.Find(u"1Table");
        ASSERT_NE(wd, nullptr);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(cf.ReadStream(*wd), s.big);
        EXPECT_EQ(cf.ReadStream(*table), s.small);
    }
}
