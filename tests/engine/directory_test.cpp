// The compound-file header and the directory's root entry.
#include "EngineFixture.h"

#include <gtest/gtest.h>

using namespace testdoc;

namespace {

// One root-entry case: the name written into the directory entry, whether it sits at the
// directory's first slot or one sector further, and whether it should be recognised.
struct RootCase {
    const char* name;
    std::u16string entryName;
    bool atDirectoryStart;
    bool recognised;
};

class RootEntry : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootEntry, IsRecognisedOnlyByExactNameAtTheDirectoryStart) {
    const RootCase& c = GetParam();
    // Sector n starts at (n + 1)·512 because the 512-byte header comes first. With sectDirStart 3
    // the directory is at 2048, and the "elsewhere" case puts the entry at 2560.
    const std::int64_t directory = 2048;  // (sectDirStart 3 + 1) * 512
    const std::int64_t offset = c.atDirectoryStart ? directory : directory + 512;
    DocBuilder b;
    b.Header(3).EntryAt(static_cast<std::size_t>(offset), c.entryName);
    OpenDoc doc = EngineOn(b.bytes());
    ASSERT_TRUE(doc.engine);
    doc->ReadCompoundHeader();
    EXPECT_EQ(doc->m_header.sectDirStart, 3u);
    // ReadDirectoryEntry's result and m_bRootFound both follow recognition. Only the exact,
    // case-sensitive name "Root Entry" at 2048 gives 1; a lower-case, longer or misplaced name
    // gives 0.
    EXPECT_EQ(doc->ReadDirectoryEntry(doc->m_aDirEntries[0], offset), c.recognised ? 1 : 0);
    EXPECT_EQ(doc->m_bRootFound, c.recognised ? 1 : 0);
}

// The test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Names, RootEntry,
                         ::testing::Values(RootCase{"exact", u"Root Entry", true, true},
                                           RootCase{"lowerCase", u"root entry", true, false},
                                           RootCase{"longer", u"Root Entry2", true, false},
                                           RootCase{"elsewhere", u"Root Entry", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FullPassDirectory, FillsAllSixRecordsWhenTheRootIsFound) {
    // Sector shift 12 is ignored: sectors are 512 bytes.
    DocBuilder b = Simple({.text = "Text.\r"});
    // The header declares sector shift 12, yet the expectations below place every sector at
    // 512-byte steps.
    b.Header(kDirSector, 12);
    // Directory entries are 128 bytes, so the sixth record (index 5) starts 640 bytes into the
    // directory sector. Start sector 77 and size 88 identify it.
    b.EntryAt((kDirSector + 1) * 512 + 5 * 128, u"Fifth", 77, 88);
    OpenDoc doc = EngineOn(b.bytes());
    ASSERT_EQ(doc->RunFullPass(), 1);
    EXPECT_EQ(doc->m_bRootFound, 1);
    // Record 1 picks up the picture stream's start sector from the layout Simple builds.
    EXPECT_EQ(doc->m_aDirEntries[1].startSector, kPictureSector);
    EXPECT_EQ(doc->m_aDirEntries[5].startSector, 77u);
    EXPECT_EQ(doc->m_aDirEntries[5].streamSize, 88u);
}

TEST(FullPassDirectory, LeavesTheOtherRecordsAloneWithoutRoot) {
    // With the root entry renamed, records after the first keep their zero start sectors, yet the
    // full pass still succeeds.
    OpenDoc doc = EngineOn(Simple({.text = "Text.\r", .rootName = u"Garbage"}).bytes());
    ASSERT_EQ(doc->RunFullPass(), 1);
    EXPECT_EQ(doc->m_bRootFound, 0);
    EXPECT_EQ(doc->m_aDirEntries[1].startSector, 0u);
}

TEST(CompoundHeader, ShortFileReadsAsZeros) {
    // Three bytes of a file: header fields beyond the end read as zero, as signature[3] and
    // sectDirStart show.
    OpenDoc doc = EngineOn(Bytes{0xD0, 0xCF, 0x11});
    doc->ReadCompoundHeader();
    EXPECT_EQ(doc->m_header.sectDirStart, 0u);
    EXPECT_EQ(doc->m_header.signature[0], 0xD0);
    EXPECT_EQ(doc->m_header.signature[3], 0);
}

}  // namespace
