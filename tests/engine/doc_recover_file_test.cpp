// The engine object's whole-file operations: opening the source, the
// free-space test, the output copy with the signature restored, owner files.
#include "app/RecoveryApp.h"
#include "docbuilder/DocBuilder.h"
#include "engine/DocRecover.h"
#include "engine/format/CompoundFile.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::TempDir;

namespace {

// Builds a deterministic source: byte i is (i·7 + 3) mod 256, so byte 0 is 3 and byte 37 is 6. The
// first eight bytes are optionally replaced by the compound signature. The default 1536 bytes is
// three 512-byte blocks.
std::vector<std::uint8_t> Document(bool withSignature, size_t size = 1536) {
    std::vector<std::uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    if (withSignature)
        std::copy(kCompoundSignature.begin(), kCompoundSignature.end(), bytes.begin());
    return bytes;
}

class EngineFiles : public ::testing::Test {
protected:
    // Every test starts from a reset application whose source, output and folder paths point into
    // the temporary directory in the program's path form. The program folder keeps a trailing
    // backslash.
    void SetUp() override {
        ResetTheApp();
        CRecoveryApp& app = TheApp();
        app.m_strSourcePath = dir.program("source.doc");
        app.m_strWordOutputPath = dir.program("Recovered_source.doc");
        app.m_strOutputFolder = dir.program();
        app.m_strProgramFolder = dir.program() + "\\";
        app.m_bToOriginalFolder = TRUE;
    }
    // A failed OpenSource is recorded as a test failure but not a fatal one; the engine is
    // returned all the same.
    std::unique_ptr<CDocRecover> Open() {
        auto engine = std::make_unique<CDocRecover>();
        EXPECT_EQ(engine->OpenSource(), 1);
        return engine;
    }
    TempDir dir;
    // Records message boxes instead of showing them, so text, caption, icon and owner can be
    // checked.
    platform::RecordingMessageSink boxes;
};

}  // namespace

TEST_F(EngineFiles, MissingSourceSaysFileOpenError) {
    // No source file is written here, so OpenSource must fail with exactly one exclamation box
    // naming the path and the reason.
    CDocRecover engine;
    EXPECT_EQ(engine.OpenSource(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The message names the file and says why.
    EXPECT_EQ(boxes.Boxes()[0].text, dir.program("source.doc") + " File Open Error. (no such file or folder)");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tessaly");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MbIcon::Exclamation);
    // Reads on an engine without a source do nothing.
    EXPECT_EQ(engine.HasCompoundSignature(), 0);
    std::uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(engine.ReadSourceAt(0, buf), 0u);
}

TEST_F(EngineFiles, CopyKeepsASignedSourceByteForByte) {
    dir.Write("source.doc", Document(true));
    auto engine = Open();
    // PrepareOutputCopy does not test the signature itself; the test sets m_bSignatureValid from
    // HasCompoundSignature first.
    engine->m_bSignatureValid = engine->HasCompoundSignature();
    ASSERT_EQ(engine->m_bSignatureValid, 1);
    ASSERT_EQ(engine->PrepareOutputCopy(), 1);
    EXPECT_EQ(engine->m_nStatus, 1);
    EXPECT_EQ(ReadAll(dir.host() / "Recovered_source.doc"), Document(true));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(EngineFiles, CopyRestoresExactlyTheFirstEightBytes) {
    dir.Write("source.doc", Document(false));
    auto engine = Open();
    engine->m_bSignatureValid = engine->HasCompoundSignature();
    ASSERT_EQ(engine->m_bSignatureValid, 0);
    // An unsigned source is copied with only its first eight bytes replaced by the signature;
    // every other byte is unchanged.
    ASSERT_EQ(engine->PrepareOutputCopy(), 1);
    auto expected = Document(false);
    std::copy(kCompoundSignature.begin(), kCompoundSignature.end(), expected.begin());
    EXPECT_EQ(ReadAll(dir.host() / "Recovered_source.doc"), expected);
    EXPECT_EQ(ReadAll(dir.host() / "source.doc"), Document(false));  // the source is never touched
}

TEST_F(EngineFiles, ContainerDamagedBeyondItsSignatureIsCopiedAsARebuiltOne) {
    const testdoc::BuiltDoc doc = testdoc::WordDocument({{u"The text of a damaged document.\r"}});
    const auto sectorAt = [](std::uint32_t s) { return testdoc::SectorAt(s); };
    const std::size_t kSector = format::kSmallSectorSize;
    // Each case names the damaged region, its length and whether the copy should be a rebuilt
    // container. Losing only the signature is repaired in place. Damage to the whole header
    // sector, the FAT (sector 0) or the directory (sector 1) requires a rebuild.
    const struct {
        const char* damage;
        std::size_t at;
        std::size_t count;
        bool rebuilt;
    } cases[] = {
        {"signature lost", 0, 8, false},
        {"header sector zeroed", 0, kSector, true},
        {"FAT destroyed", sectorAt(0), kSector, true},
        {"directory destroyed", sectorAt(1), kSector, true},
    };
    const auto intact = format::CompoundFile::Parse(doc.file);
    const auto wordDocument = intact.ReadStream(*intact.Find(u"WordDocument"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        auto damaged = doc.file;
        // The eight-byte case writes zeros. The sector-sized cases write the pattern i·37 + 11, so
        // those sectors hold nonzero junk rather than zeros.
        for (std::size_t i = 0; i < c.count; ++i)
            damaged[c.at + i] = static_cast<std::uint8_t>(c.count == 8 ? 0 : i * 37 + 11);
        dir.Write("source.doc", damaged);
        // The previous case's copy is removed so each case reads an output written by this engine.
        fs::remove(dir.host() / "Recovered_source.doc");
        auto engine = Open();
        engine->m_bSignatureValid = engine->HasCompoundSignature();
        ASSERT_EQ(engine->PrepareOutputCopy(), 1);
        EXPECT_EQ(engine->m_bContainerRebuilt, c.rebuilt);
        const auto copy = ReadAll(dir.host() / "Recovered_source.doc");
        const auto container = format::CompoundFile::Parse(copy);
        EXPECT_FALSE(container.DamagedBeyondSignature()) << c.damage;
        const auto* wd = container.Find(u"WordDocument");
        ASSERT_NE(wd, nullptr);
        // Whole, or in whole sectors where the directory with its length is lost.
        auto bytes = container.ReadStream(*wd).value_or(std::vector<std::uint8_t>{});
        // A failed read becomes empty. Trimming to the intact stream's length drops the
        // whole-sector padding left when the directory, with its size, is lost; a shorter read
        // still fails the comparison.
        bytes.resize(wordDocument->size());
        EXPECT_EQ(bytes, *wordDocument);
        EXPECT_NE(container.Find(u"1Table"), nullptr);
        EXPECT_EQ(ReadAll(dir.host() / "source.doc"), damaged);  // the source is never touched
        // When only the signature was lost, the copy must be the damaged file byte for byte, with
        // the signature restored.
        if (!c.rebuilt) {
            auto expected = damaged;
            std::copy(kCompoundSignature.begin(), kCompoundSignature.end(), expected.begin());
            EXPECT_EQ(copy, expected);
        }
    }
}

TEST_F(EngineFiles, ReadOnlySourceGivesAWritableCopy) {
    const auto src = dir.Write("source.doc", Document(false));
    // The source is made read-only; the copy must still end up writable both by attribute and by
    // access().
    fs::permissions(src, fs::perms::owner_read | fs::perms::group_read);
    auto engine = Open();
    ASSERT_EQ(engine->PrepareOutputCopy(), 1);
    EXPECT_FALSE(platform::GetFileAttributes(TheApp().m_strWordOutputPath).readOnly);
    EXPECT_EQ(::access((dir.host() / "Recovered_source.doc").c_str(), W_OK), 0);
}

TEST_F(EngineFiles, FreeSpaceMustExceedTheSourceLength) {
    const std::uint64_t length = 1536;
    // Free space must be strictly greater than the source length, so equality refuses. The value
    // 2^32 + 16 would be 16 if cut to 32 bits, below 1536, so passing it shows the comparison is
    // done in 64 bits. A failed query (nullopt) refuses.
    struct Case {
        const char* name;
        std::optional<std::uint64_t> free;
        int result;
    } cases[] = {
        {"equal to the length", length, 0},
        {"one byte more", length + 1, 1},
        {"above 4 GiB, compared in full", (std::uint64_t{1} << 32) + 16, 1},
        {"query fails", std::nullopt, 0},
    };
    dir.Write("source.doc", Document(true, length));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For this scope the free-space query returns the case's value regardless of path.
        platform::ScopedFreeSpaceOverride fake([&](const QString&) { return c.free; });
        // The error flag and recorded boxes are reset each iteration so an earlier case cannot
        // satisfy this one's checks.
        TheApp().m_bDestinationError = FALSE;
        boxes.Clear();
        auto engine = Open();
        engine->m_bSignatureValid = 1;
        // Status 7 is a sentinel that shows a refused copy leaves m_nStatus untouched.
        engine->m_nStatus = 7;
        EXPECT_EQ(engine->PrepareOutputCopy(), c.result);
        if (c.result == 0) {
            EXPECT_EQ(TheApp().m_bDestinationError, TRUE);
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_TRUE(boxes.Boxes()[0].text.startsWith("The destination drive is either full or not available. ("))
                << boxes.Boxes()[0].text.toStdString();
            EXPECT_EQ(boxes.Boxes()[0].owner, platform::MbOwner::MainWindow);
            EXPECT_EQ(engine->m_nStatus, 7);  // left as it was
        } else {
            EXPECT_EQ(TheApp().m_bDestinationError, FALSE);
            EXPECT_TRUE(boxes.Boxes().empty());
        }
    }
}

TEST_F(EngineFiles, AnUnknownSourceLengthRefusesTheCopy) {
    dir.Write("source.doc", Document(true));
    auto engine = Open();
    // With the source length unknown, even 1 GiB free is not enough: the copy is refused, the
    // destination error is set and no output file appears.
    engine->m_nSourceLength.reset();
    platform::ScopedFreeSpaceOverride fake([](const QString&) { return std::optional<std::uint64_t>(1u << 30); });
    EXPECT_EQ(engine->PrepareOutputCopy(), 0);
    EXPECT_EQ(TheApp().m_bDestinationError, TRUE);
    EXPECT_FALSE(fs::exists(dir.host() / "Recovered_source.doc"));
}

TEST_F(EngineFiles, FailedCopySetsStatusWithoutAMessage) {
    dir.Write("source.doc", Document(true));
    // The output folder does not exist, so the copy itself fails. This failure clears m_nStatus
    // and shows no box, unlike a free-space refusal.
    TheApp().m_strWordOutputPath = dir.program("no-such-folder\\out.doc");
    auto engine = Open();
    engine->m_nStatus = 1;
    EXPECT_EQ(engine->PrepareOutputCopy(), 0);
    EXPECT_EQ(engine->m_nStatus, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(EngineFiles, SignatureTestNeedsEightBytes) {
    // Only an exact eight-byte signature gives 1. Seven matching bytes, an empty file, or eight
    // bytes with the last one wrong all give 0.
    struct Case {
        std::vector<std::uint8_t> bytes;
        int expected;
    } cases[] = {
        {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, 0},
        {{}, 0},
        {std::vector<std::uint8_t>(kCompoundSignature.begin(), kCompoundSignature.end()), 1},
        {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE0}, 0},
    };
    for (const auto& c : cases) {
        dir.Write("source.doc", c.bytes);
        auto engine = Open();
        EXPECT_EQ(engine->HasCompoundSignature(), c.expected) << c.bytes.size();
    }
}

TEST_F(EngineFiles, OwnerFilesAreDeletedAndNothingElse) {
    // Running on a folder without owner files must simply do nothing.
    CDocRecover::DeleteOwnerFiles(dir.program());  // none: nothing happens
    // Only names starting with "~$" and ending in .doc, in any letter case, are deleted;
    // "keep.doc" and "~$note.txt" remain.
    for (const char* name : {"~$one.doc", "~$two.DOC", "~$three.doc", "keep.doc", "~$note.txt"})
        dir.Write(name, "x");
    CDocRecover::DeleteOwnerFiles(dir.program());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.host()))
        left.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.doc", "~$note.txt"}));
}

TEST(EngineObject, StartsEmptyAndFreesLongLists) {
    // A new engine holds no status, elements, runs or text. The 200000 appended run nodes are then
    // freed by engine.reset(), which must finish without exhausting the stack.
    auto engine = std::make_unique<CDocRecover>();
    EXPECT_EQ(engine->m_nStatus, 0);
    EXPECT_EQ(engine->m_nElementCount, 0);
    EXPECT_FALSE(engine->m_pRunHead);
    EXPECT_FALSE(engine->m_pszText);
    // A list far longer than the stack could unwind recursively.
    for (int i = 0; i < 200000; ++i)
        AppendNode(engine->m_pRunHead, engine->m_pRunTail, std::make_unique<TextRunNode>());
    engine.reset();
}
