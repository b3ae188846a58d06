// The streams of a damaged compound file, recovered by the reader and
// written into a fresh container: what comes back for each kind of damage
// to a file's header, FAT and directory, and that the fresh container
// holds exactly what was recovered.
#include "engine/format/CompoundFile.h"
#include "engine/format/CompoundWriter.h"
#include "engine/format/StreamRecovery.h"

#include "docbuilder/DocBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using format::CompoundFile;
using format::CompoundLayout;
using format::CompoundNode;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The 512-byte regular sector size, used to aim damage at whole sectors.
constexpr std::size_t kSector = format::kSmallSectorSize;

Bytes Pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 251);
    return b;
}

// A document's usual streams, an embedded object among them.
CompoundNode DocumentTree() {
    // Three streams larger than the 4096-byte mini-stream cut-off (plus CONTENTS in the object
    // storage) go into regular sectors. The 300-byte summary stream and the 20-byte \x01Ole stream
    // fall under the cut-off.
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    root.children.push_back(CompoundNode::Stream(u"WordDocument", Pattern(6000, 1)));
    root.children.push_back(CompoundNode::Stream(u"1Table", Pattern(5000, 2)));
    root.children.push_back(CompoundNode::Stream(u"Data", Pattern(9000, 3)));
    root.children.push_back(CompoundNode::Stream(u"\x05SummaryInformation", Pattern(300, 4)));
    CompoundNode& pool = root.children.emplace_back(CompoundNode::Storage(u"ObjectPool"));
    CompoundNode& object = pool.children.emplace_back(CompoundNode::Storage(u"_1"));
    object.children.push_back(CompoundNode::Stream(u"\x01Ole", Pattern(20, 5)));
    object.children.push_back(CompoundNode::Stream(u"CONTENTS", Pattern(5000, 6)));
    return root;
}

// Every stream of the file as the reader gives it, by path.
std::map<std::u16string, std::pair<std::uint32_t, std::uint32_t>> Lengths(const format::RecoveredContainer& c) {
    // Maps each stream's path to its declared size and the bytes kept, so a whole test case can be
    // compared in one map comparison.
    std::map<std::u16string, std::pair<std::uint32_t, std::uint32_t>> out;
    for (const auto& s : c.streams)
        out[s.path] = {s.declared, s.kept};
    return out;
}

// Overwrites up to count bytes with a seed-dependent pattern and stops at the end of the file, so
// a range running past the end is simply cut short.
void Fill(Bytes& file, std::size_t from, std::size_t count, std::uint8_t seed) {
    for (std::size_t i = 0; i < count && from + i < file.size(); ++i)
        file[from + i] = static_cast<std::uint8_t>(seed * 31 + i * 97 + (i >> 3));
}

}  // namespace

TEST(StreamRecovery, DamagedContainersGiveBackTheirStreamsForAFreshOne) {
    CompoundLayout layout;
    // Written once; each case damages its own copy.
    const Bytes intact = *format::WriteCompoundFile(DocumentTree(), &layout);
    // Offset of sector 0, which the FAT cases overwrite.
    const std::size_t fatAt = format::SectorOffset(0, kSector);
    const struct {
        const char* damage;
        std::function<void(Bytes&)> apply;
        // Whether the reader must report damage beyond the signature. Zeroing only the 8 signature
        // bytes must not count.
        bool damaged;
    } cases[] = {
        {"signature only", [](Bytes& f) { std::fill_n(f.begin(), 8, 0); }, false},
        {"header sector zeroed", [](Bytes& f) { std::fill_n(f.begin(), kSector, 0); }, true},
        {"header overwritten", [](Bytes& f) { Fill(f, 0, kSector, 1); }, true},
        {"FAT destroyed", [&](Bytes& f) { Fill(f, fatAt, kSector, 2); }, true},
        {"header and FAT destroyed", [&](Bytes& f) { Fill(f, 0, 2 * kSector, 3); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // A fresh copy, so damage from earlier cases does not pile up.
        Bytes file = intact;
        c.apply(file);
        const auto cf = CompoundFile::Parse(file);
        const auto recovered = format::RecoverStreams(cf);
        ASSERT_TRUE(recovered);
        EXPECT_EQ(cf.DamagedBeyondSignature(), c.damaged);
        // Every stream whole, in its storage.
        const auto lengths = Lengths(*recovered);
        const std::map<std::u16string, std::pair<std::uint32_t, std::uint32_t>> whole = {
            {u"WordDocument", {6000, 6000}}, {u"1Table", {5000, 5000}}, {u"Data", {9000, 9000}},
            {u"\x05SummaryInformation", {300, 300}}, {u"ObjectPool/_1/\x01Ole", {20, 20}},
            {u"ObjectPool/_1/CONTENTS", {5000, 5000}}};
        // Every kind of damage in the table still yields each stream at full length under its
        // storage path, so in this layout recovery depends neither on the header nor on the FAT.
        EXPECT_EQ(lengths, whole);

        // The fresh container holds them, and nothing is wrong with it.
        const auto rebuilt = format::WriteCompoundFile(recovered->root);
        ASSERT_TRUE(rebuilt);
        const auto again = CompoundFile::Parse(*rebuilt);
        EXPECT_FALSE(again.DamagedBeyondSignature());
        const auto reread = format::RecoverStreams(again);
        ASSERT_TRUE(reread);
        EXPECT_EQ(Lengths(*reread), whole);
        const auto* wd = again.Find(u"WordDocument");
        ASSERT_NE(wd, nullptr);
        // Checks the bytes as well as the lengths, against the pattern first written.
        EXPECT_EQ(again.ReadStream(*wd), Pattern(6000, 1));
        EXPECT_FALSE(again.DamagedBeyondSignature());
    }
}

TEST(StreamRecovery, StreamsEndWhereATruncatedFileEnds) {
    const Bytes intact = *format::WriteCompoundFile(DocumentTree());
    // The last regular stream is the object's CONTENTS (ten sectors): the
    // file ends eight sectors before it does.
    const Bytes file(intact.begin(), intact.end() - static_cast<std::ptrdiff_t>(kSector * 8));
    const auto cf = CompoundFile::Parse(file);
    const auto recovered = format::RecoverStreams(cf);
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(cf.DamagedBeyondSignature());
    const auto lengths = Lengths(*recovered);
    EXPECT_EQ(lengths.at(u"WordDocument"), std::make_pair(6000u, 6000u));
    const auto contents = lengths.at(u"ObjectPool/_1/CONTENTS");
    EXPECT_EQ(contents.first, 5000u);
    // The declared size stays at 5000, while only 2 * 512 = 1024 bytes are kept.
    EXPECT_EQ(contents.second, 2 * kSector);
    const auto rebuilt = format::WriteCompoundFile(recovered->root);
    ASSERT_TRUE(rebuilt);
    // A stream cut short is still written into a container that reads as sound.
    EXPECT_FALSE(CompoundFile::Parse(*rebuilt).DamagedBeyondSignature());
}

TEST(StreamRecovery, NoWordDocumentStreamIsNoDocument) {
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    root.children.push_back(CompoundNode::Stream(u"Book", Pattern(5000, 1)));
    // An empty WordDocument stream next to another stream does not make a document.
    root.children.push_back(CompoundNode::Stream(u"WordDocument", {}));
    const Bytes file = *format::WriteCompoundFile(root);
    EXPECT_FALSE(format::RecoverStreams(CompoundFile::Parse(file)));
    // Bytes with no compound-file structure give no container.
    EXPECT_FALSE(format::RecoverStreams(CompoundFile::Parse(Bytes(3000, 0xAB))));
}

TEST(StreamRecovery, LostDirectoryStreamsAreNamedByWhatTheyHold) {
    const testdoc::WordParts parts = testdoc::MakeWordParts({{u"Text of the document.\r"}});
    Bytes data(5000, 0);
    // Offsets 0 and 4 of the Data stream are set to 0x50 and 0x44, as the comment says. The rest
    // is zeros.
    data[0] = 0x50;  // a picture of 0x50 bytes, its header 0x44 of them
    data[4] = 0x44;
    Bytes summary(300, 0);
    // A property set begins with the byte order mark 0xFFFE, stored little-endian as FE FF.
    summary[0] = 0xFE;
    summary[1] = 0xFF;
    const std::uint8_t summaryId[] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                      0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    // The 16 bytes are placed at offset 28 of the summary stream.
    std::copy(std::begin(summaryId), std::end(summaryId), summary.begin() + 28);

    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    root.children.push_back(CompoundNode::Stream(u"WordDocument", parts.wordDocument));
    root.children.push_back(CompoundNode::Stream(u"1Table", parts.table));
    root.children.push_back(CompoundNode::Stream(u"Data", data));
    root.children.push_back(CompoundNode::Stream(u"\x05SummaryInformation", summary));
    root.children.push_back(CompoundNode::Stream(u"Unknown", Pattern(6000, 9)));
    CompoundLayout layout;
    Bytes file = *format::WriteCompoundFile(root, &layout);
    // Six entries of 128 bytes take 768 bytes, so overwriting two directory sectors destroys every
    // entry.
    Fill(file, format::SectorOffset(layout.directoryStart, kSector), 2 * kSector, 4);

    const auto cf = CompoundFile::Parse(file);
    // With the directory gone, the reader sees no entries, so anything recovered below must have
    // been found by content.
    EXPECT_TRUE(cf.Entries().empty());
    const auto recovered = format::RecoverStreams(cf);
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(cf.DamagedBeyondSignature());
    std::map<std::u16string, const CompoundNode*> byName;
    for (const CompoundNode& n : recovered->root.children)
        byName[n.name] = &n;
    // Whole sectors (mini sectors for the summary), the bytes as written;
    // the stream nothing names is left out.
    const auto sized = [](Bytes b, std::size_t unit) {
        b.resize((b.size() + unit - 1) / unit * unit, 0);
        return b;
    };
    // Four named streams; "Unknown" holds nothing recognisable and is dropped.
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName.at(u"WordDocument")->bytes, sized(parts.wordDocument, kSector));
    EXPECT_EQ(byName.at(u"1Table")->bytes, sized(parts.table, kSector));
    EXPECT_EQ(byName.at(u"Data")->bytes, sized(data, kSector));
    EXPECT_EQ(byName.at(u"\x05SummaryInformation")->bytes, sized(summary, format::kMiniSectorSize));
    // With no directory, every stream must carry the mark that it was found by content.
    for (const auto& s : recovered->streams)
        EXPECT_TRUE(s.byContent);

    // A table stream without the piece table the FIB names is not taken.
    Bytes noTable = file;
    // `file`'s directory is already overwritten, so the same tree is written again only to learn
    // where 1Table starts. This depends on the writer laying out the same tree the same way both
    // times.
    const CompoundFile written = CompoundFile::Parse(*format::WriteCompoundFile(root));
    const auto* table = written.Find(u"1Table");
    ASSERT_NE(table, nullptr);
    // Destroying the table's first sector removes the piece table the FIB points to.
    Fill(noTable, format::SectorOffset(table->startSector, kSector), kSector, 5);
    const auto without = format::RecoverStreams(CompoundFile::Parse(noTable));
    ASSERT_TRUE(without);
    for (const auto& s : without->streams)
        EXPECT_NE(s.path, u"1Table");
}

TEST(StreamRecovery, StreamsSharingSectorsKeepTheCopiesWithinTheFilesSize) {
    // Sixty-four entries of a damaged directory, each naming the whole
    // document stream's sectors.
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    root.children.push_back(CompoundNode::Stream(u"WordDocument", Pattern(100000, 1)));
    // The names run "S0" onward through char16_t arithmetic, all two units long, which is how the
    // loop below picks them out.
    for (int i = 0; i < 64; ++i)
        root.children.push_back(CompoundNode::Stream(u"S" + std::u16string(1, char16_t(u'0' + i)), Pattern(10, 2)));
    CompoundLayout layout;
    Bytes file = *format::WriteCompoundFile(root, &layout);
    const auto intact = CompoundFile::Parse(file);
    const auto* wd = intact.Find(u"WordDocument");
    ASSERT_NE(wd, nullptr);
    using E = format::DirectoryEntry::Offset;
    // Only entries with two-unit names are patched; "Root Entry" and "WordDocument" are longer.
    for (const auto& e : intact.Entries()) {
        if (e.Name().size() != 2)
            continue;
        // This offset assumes the directory's sectors follow one another from directoryStart.
        const std::size_t at = format::SectorOffset(layout.directoryStart, kSector) + e.id * format::DirectoryEntry::kBytes;
        for (std::size_t k = 0; k < 4; ++k) {
            // Writes the document stream's start sector and size little-endian, one byte per k,
            // into each patched entry.
            file[at + E::startSector + k] = static_cast<std::uint8_t>(wd->startSector >> (8 * k));
            file[at + E::streamSize + k] = static_cast<std::uint8_t>(wd->streamSize >> (8 * k));
        }
    }
    const auto recovered = format::RecoverStreams(CompoundFile::Parse(file));
    ASSERT_TRUE(recovered);
    std::size_t kept = 0;
    for (const auto& s : recovered->streams)
        kept += s.kept;
    // 64 entries claiming 100000 bytes each would ask for 6.4 MB. Recovery must bound the total
    // copies to about the file's size, not to the sum of the claims.
    EXPECT_LE(kept, 2 * file.size() + format::CompoundHeader::kMiniStreamCutoff);
    // The real owner of the sectors still comes back whole.
    EXPECT_EQ(Lengths(*recovered).at(u"WordDocument"), std::make_pair(100000u, 100000u));
}

TEST(StreamRecovery, DocumentStreamsOfADirectoryTheReadDidNotReachAreFoundByTheirEntries) {
    // The directory's second sector (holding the document's two streams)
    // lies elsewhere, and the FAT that said where is destroyed.
    const testdoc::WordParts parts = testdoc::MakeWordParts({{u"Text of the document.\r"}});
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    // Root, A, B and C fill the directory's first sector (4 * 128 = 512 bytes), which pushes
    // 1Table and WordDocument into its second sector.
    for (const char16_t* name : {u"A", u"B", u"C"})
        root.children.push_back(CompoundNode::Stream(name, Pattern(10, 1)));
    root.children.push_back(CompoundNode::Stream(u"1Table", parts.table));
    root.children.push_back(CompoundNode::Stream(u"WordDocument", parts.wordDocument));
    CompoundLayout layout;
    Bytes file = *format::WriteCompoundFile(root, &layout);
    const std::size_t second = format::SectorOffset(layout.directoryStart + 1, kSector);
    // The second directory sector is copied to the end of the file before the original is
    // overwritten, so its entries survive only where no chain leads.
    file.insert(file.end(), file.begin() + static_cast<std::ptrdiff_t>(second),
                file.begin() + static_cast<std::ptrdiff_t>(second + kSector));
    Fill(file, second, kSector, 6);
    // Sector 0 is overwritten as the FAT, so the chain to the moved copy cannot be followed.
    Fill(file, format::SectorOffset(0, kSector), kSector, 7);

    const auto cf = CompoundFile::Parse(file);
    // The reader's normal directory walk no longer finds the document stream.
    EXPECT_EQ(cf.Find(u"WordDocument"), nullptr);
    const auto recovered = format::RecoverStreams(cf);
    ASSERT_TRUE(recovered);
    const auto lengths = Lengths(*recovered);
    EXPECT_EQ(lengths.at(u"WordDocument"), std::make_pair(4096u, 4096u));
    EXPECT_EQ(lengths.at(u"1Table"), std::make_pair(4096u, 4096u));
    for (const CompoundNode& n : recovered->root.children) {
        if (n.name == u"1Table") {
            // The table's bytes must match those written, not merely its length.
            EXPECT_EQ(n.bytes, parts.table);
        }
    }
}

TEST(StreamRecovery, TableStreamWithoutAnEntryLeftIsTheChainHoldingThePieceTable) {
    const testdoc::WordParts parts = testdoc::MakeWordParts({{u"Text of the document.\r"}});
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    root.children.push_back(CompoundNode::Stream(u"Data", Pattern(5000, 3)));
    root.children.push_back(CompoundNode::Stream(u"1Table", parts.table));
    root.children.push_back(CompoundNode::Stream(u"WordDocument", parts.wordDocument));
    CompoundLayout layout;
    Bytes file = *format::WriteCompoundFile(root, &layout);
    const CompoundFile parsed = CompoundFile::Parse(file);
    const auto* table = parsed.Find(u"1Table");
    ASSERT_NE(table, nullptr);
    const std::size_t entry = format::SectorOffset(layout.directoryStart, kSector) + table->id * format::DirectoryEntry::kBytes;
    // Zeroing the whole 128-byte entry removes 1Table's name, size and start sector.
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(entry), format::DirectoryEntry::kBytes, std::uint8_t{0});

    const auto cf = CompoundFile::Parse(file);
    const auto recovered = format::RecoverStreams(cf);
    ASSERT_TRUE(recovered);
    const auto lengths = Lengths(*recovered);
    // Declared 0 because no entry is left; the 4096 bytes kept come from the chain that holds the
    // piece table.
    EXPECT_EQ(lengths.at(u"1Table"), std::make_pair(0u, 4096u));
    // Recovery must not invent a 0Table in its place.
    EXPECT_EQ(lengths.count(u"0Table"), 0u);
    // Streams whose entries are intact still come back whole.
    EXPECT_EQ(lengths.at(u"Data"), std::make_pair(5000u, 5000u));
}
