// The readers of the single structures: what they make of short, damaged
// and look-alike bytes. The compound file as a whole is compound_file_test.
#include "engine/format/Clx.h"
#include "engine/format/CompoundHeader.h"
#include "engine/format/Defects.h"
#include "engine/format/DirectoryEntry.h"
#include "engine/format/Fib.h"

#include "docbuilder/DocBuilder.h"

#include <gtest/gtest.h>

using namespace format;
using testdoc::Bytes;

namespace {

TEST(CompoundHeader, ReadsAWholeHeaderAndZerosForAShortOne) {
    testdoc::CfbBuilder b;
    b.Add(u"WordDocument", Bytes(5000, 1));
    const Bytes file = b.Build();
    const CompoundHeader h = CompoundHeader::Read(file);
    EXPECT_TRUE(h.HasSignature());
    // A shift of 9 gives 512-byte sectors.
    EXPECT_EQ(h.sectorShift, 9);
    EXPECT_EQ(h.MiniSectorShift(), CompoundHeader::kMiniSectorShift);
    EXPECT_EQ(h.sectDirStart, b.dirSector);
    EXPECT_EQ(h.difat[0], b.fatSector);
    // The built file needs one FAT sector, so the second header slot is free.
    EXPECT_EQ(h.difat[1], kFreeSector);

    // Three bytes of the signature and nothing more.
    const CompoundHeader shortOne = CompoundHeader::Read(Bytes{0xD0, 0xCF, 0x11});
    EXPECT_FALSE(shortOne.HasSignature());
    EXPECT_EQ(shortOne.signature[0], 0xD0);
    // Bytes past the end of the input read as zero, both inside the signature and in later fields
    // such as sectDirStart.
    EXPECT_EQ(shortOne.signature[3], 0);
    EXPECT_EQ(shortOne.sectDirStart, 0u);
}

TEST(CompoundHeader, ShapeWithoutSignatureAndNowhereElse) {
    testdoc::CfbBuilder b;
    Bytes file = b.Build();
    std::fill_n(file.begin(), kCompoundSignature.size(), std::uint8_t{0});
    // Zeroing the signature defeats the signature check but not the structural one.
    EXPECT_FALSE(CompoundHeader::SignatureAt(ByteReader(file), 0));
    EXPECT_TRUE(CompoundHeader::ShapeAt(ByteReader(file), 0));
    // One byte off, the shape no longer fits, so the check does not report headers at arbitrary
    // offsets.
    EXPECT_FALSE(CompoundHeader::ShapeAt(ByteReader(file), 1));
    // A header cut off before its mini-sector shift is no header.
    EXPECT_FALSE(CompoundHeader::ShapeAt(ByteReader(std::span(file).first(33)), 0));
}

TEST(DirectoryEntry, LooksUsedOnlyWithTheShapeOfAnEntryInUse) {
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        bool used;
    } cases[] = {
        {"intact", 0, 'W', true},
        {"odd name length", DirectoryEntry::Offset::nameLength, 25, false},
        {"name length past 64 bytes", DirectoryEntry::Offset::nameLength, 66, false},
        {"unknown object type", DirectoryEntry::Offset::objectType, 3, false},
        {"colour neither red nor black", DirectoryEntry::Offset::colourFlag, 2, false},
        {"NUL inside the name", 6, 0, false},
        {"no NUL where the name ends", 24, 'x', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testdoc::CfbBuilder b;
        b.Add(u"WordDocument", Bytes(5000, 1));
        Bytes file = b.Build();
        // One 128-byte entry past the directory's start is the first entry after the root, here
        // "WordDocument".
        const std::size_t entry = testdoc::SectorAt(b.dirSector) + DirectoryEntry::kBytes;
        // Each case changes one byte of an otherwise intact entry.
        file[entry + c.at] = c.value;
        const DirectoryEntry e = DirectoryEntry::Read(std::span(file).subspan(entry, DirectoryEntry::kBytes));
        EXPECT_EQ(e.LooksUsed(), c.used);
        if (c.used) {
            EXPECT_EQ(e.Name(), u"WordDocument");
        }
    }
    // Names match regardless of case but not when their lengths differ.
    EXPECT_TRUE(SameEntryName(u"1TABLE", u"1Table"));
    EXPECT_FALSE(SameEntryName(u"1Table", u"1Tables"));
}

TEST(Fib, MarkersTellAWordFibFromLookAlikes) {
    // The FIB sits at the start of the built WordDocument stream, so offset 0 is where the markers
    // are read.
    const auto doc = testdoc::MakeWordParts({{u"text\r", true}}).wordDocument;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint16_t value;
        bool scan, word97;
    } cases[] = {
        {"as Word writes it", FibInfo::Offset::lid, 0x0409, true, true},
        {"other program: no bj values", FibInfo::Offset::wMagicCreated, 0, false, true},
        {"version before Word 97", FibInfo::Offset::nFib, 0x0065, true, false},
        {"other count of 16-bit values", FibInfo::Offset::csw, 0x0010, true, false},
        {"wrong identifier", FibInfo::Offset::wIdent, 0xA5DC, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes fib = doc;
        testdoc::PutU16(fib, c.at, c.value);
        EXPECT_EQ(FibInfo::ScanMarkersAt(ByteReader(fib), 0), c.scan);
        EXPECT_EQ(FibInfo::Word97MarkersAt(ByteReader(fib), 0), c.word97);
    }
    // Markers cut off at the end of the bytes are no markers.
    EXPECT_FALSE(FibInfo::ScanMarkersAt(ByteReader(std::span(doc).first(37)), 0));
}

TEST(Fib, PairsExistOnlyWhenTheCountAndTheBytesCoverThem) {
    const Bytes fib = testdoc::MakeWordParts({{u"text\r", true}}).wordDocument;
    const auto clx = FibFcLcb::Read(fib, FibFcLcb::Pair::Clx);
    ASSERT_TRUE(clx);
    // The built FIB points its Clx pair at kClxAt in the table stream.
    EXPECT_EQ(clx->fc, testdoc::kClxAt);
    Bytes fewPairs = fib;
    // Setting the pair count to Clx's index leaves the count ending just before the Clx pair.
    testdoc::PutU16(fewPairs, FibFcLcb::Offset::cbRgFcLcb, static_cast<std::uint16_t>(FibFcLcb::Pair::Clx));
    EXPECT_FALSE(FibFcLcb::Read(fewPairs, FibFcLcb::Pair::Clx));
    // Each pair is a 4-byte fc and a 4-byte lcb, so 6 bytes cover only half of the lcb.
    EXPECT_FALSE(FibFcLcb::Read(std::span(fib).first(FibFcLcb::OffsetOf(FibFcLcb::Pair::Clx) + 6), FibFcLcb::Pair::Clx));
    // A FIB cut short reads as zeros past its end.
    const FibInfo cut = FibInfo::Read(std::span(fib).first(FibInfo::Offset::ccpText + 2), 512);
    EXPECT_TRUE(cut.HasIdent());
    EXPECT_EQ(cut.ccpText, 0u);
    EXPECT_EQ(cut.fibOffset, 512u);
}

TEST(Clx, RefusesDamagedTables) {
    const auto parts = testdoc::MakeWordParts({{u"one ", true}, {u"two\r", true}});
    // Property entry (6 bytes), type and length (5), two pieces (28).
    const Bytes good(parts.table.begin() + testdoc::kClxAt, parts.table.begin() + testdoc::kClxAt + 6 + 5 + 28);
    // The start of the position array: the property entry's 6 bytes plus the array's offset within
    // the piece table.
    constexpr std::size_t kPlc = 6 + Clx::Offset::plcPcd;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"unknown entry type", 0, 0x07},
        {"property entry running past the end", Clx::Offset::cbGrpprl, 0xF0},
        {"descriptor length past the end", 6 + Clx::Offset::lcb, 0xFF},
        {"first position not 0", kPlc, 1},
        {"positions not increasing", kPlc + Clx::kCpBytes, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes clx = good;
        clx[c.at] = c.value;
        // A refused table is marked only by a non-empty error text.
        EXPECT_FALSE(ParseClx(clx).error.empty());
    }
    const ClxResult parsed = ParseClx(good);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_EQ(parsed.pieces.size(), 2u);
    EXPECT_TRUE(parsed.pieces[0].compressed);
    // "one " and "two\r" are four characters each, so the second piece ends at 8.
    EXPECT_EQ(parsed.pieces[1].cpEnd, 8u);
    // An empty table is refused too.
    EXPECT_FALSE(ParseClx({}).error.empty());
}

TEST(Defects, EachTextOnceAndTheListBounded) {
    Defects d;
    // The same text added twice is listed once. After an Incorrect entry, a Potential one with the
    // same text leaves the level at Incorrect.
    d.Add(DefectLevel::Incorrect, "FAT sector damaged");
    d.Add(DefectLevel::Potential, "FAT sector damaged");
    ASSERT_EQ(d.List().size(), 1u);
    EXPECT_EQ(d.List()[0].level, DefectLevel::Incorrect);
    // With 1001 distinct texts, the list stops at kMaxListed entries and adds one note that the
    // rest were not listed.
    for (int i = 0; i < 1000; ++i)
        d.Add(DefectLevel::Potential, "defect " + std::to_string(i));
    EXPECT_EQ(d.List().size(), Defects::kMaxListed + 1);
    EXPECT_EQ(d.List().back().text, "further defects not listed");
}

}  // namespace
