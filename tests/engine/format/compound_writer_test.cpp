// The compound-file writer, checked by reading its files back with the
// damage-tolerant reader: every stream as written, in storages as nested,
// with a directory tree in the order readers search it.
#include "engine/format/CompoundFile.h"
#include "engine/format/CompoundWriter.h"
#include "engine/format/StreamRecovery.h"

#include <gtest/gtest.h>

#include <functional>

using format::CfbEntry;
using format::CompoundFile;
using format::CompoundLayout;
using format::CompoundNode;
using format::DirectoryEntry;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each byte depends on its position as well as the seed, so a sector read from the wrong place
// fails the comparison. The 13-step sequence alone repeats every 256 bytes; the i / 251 term
// breaks that repeat. For example, bytes 512 apart differ by 2 or 3, because 13 * 512 wraps to 0
// and i / 251 grows by 2 or 3 over that span.
Bytes Pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 251);
    return b;
}

// Linear scan by directory id. It gives nullptr when no entry carries the id, which is how
// WalkSorted finds the end of a branch.
const CfbEntry* ById(const CompoundFile& cf, std::uint32_t id) {
    for (const auto& e : cf.Entries())
        if (e.id == id)
            return &e;
    return nullptr;
}

// The entries of the sibling tree under `top`, in order, checking on the
// way that every left subtree sorts before its entry and every right one after.
void WalkSorted(const CompoundFile& cf, std::uint32_t top, std::vector<std::u16string>& names) {
    // No entry behind the id means an empty subtree: nothing is added and nothing is checked.
    const CfbEntry* e = ById(cf, top);
    if (!e)
        return;
    // Marks where this call's names begin, so the left check below covers only the names gathered
    // from the left subtree.
    const std::size_t before = names.size();
    WalkSorted(cf, e->leftSibling, names);
    for (std::size_t i = before; i < names.size(); ++i)
        EXPECT_LT(format::CompareEntryNames(names[i], e->Name()), 0) << "left of " << names.size();
    names.emplace_back(e->Name());
    // Names added after this point come only from the right subtree, and each must sort after this
    // entry.
    const std::size_t after = names.size();
    WalkSorted(cf, e->rightSibling, names);
    for (std::size_t i = after; i < names.size(); ++i)
        EXPECT_GT(format::CompareEntryNames(names[i], e->Name()), 0);
}

}  // namespace

// Each size sits on, just under or just over a 64-byte mini sector, a 512-byte sector or the
// 4096-byte mini-stream cut-off, where off-by-one errors in chain lengths would show.
TEST(CompoundWriter, StreamsOfEverySizeReadBackAsWritten) {
    // Around the mini sector, the sector and the mini-stream cut-off.
    const std::size_t sizes[] = {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 70000};
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    // Any class id would do; the test only checks that it comes back unchanged on the root entry.
    root.classId = {0x06, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    for (std::size_t i = 0; i < std::size(sizes); ++i)
        root.children.push_back(CompoundNode::Stream(u"S" + std::u16string(1, char16_t(u'a' + i)), Pattern(sizes[i], i)));
    CompoundLayout layout;
    const auto file = format::WriteCompoundFile(root, &layout);
    ASSERT_TRUE(file);
    // The writer pads the file to whole sectors.
    EXPECT_EQ(file->size() % format::kSmallSectorSize, 0u);
    // One directory entry per stream plus the root entry.
    EXPECT_EQ(layout.entries, std::size(sizes) + 1);

    const auto cf = CompoundFile::Parse(*file);
    EXPECT_TRUE(cf.HeaderSane());
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when the list holds an entry.
    EXPECT_TRUE(cf.DefectsFound().Empty()) << cf.DefectsFound().List().front().text;
    const CfbEntry* rootEntry = ById(cf, 0);
    ASSERT_NE(rootEntry, nullptr);
    EXPECT_EQ(rootEntry->objectType, DirectoryEntry::kRoot);
    EXPECT_EQ(rootEntry->Name(), DirectoryEntry::kRootName);
    EXPECT_EQ(rootEntry->classId, root.classId);
    for (const CompoundNode& s : root.children) {
        SCOPED_TRACE(s.bytes.size());
        const CfbEntry* e = cf.Find(s.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->streamSize, s.bytes.size());
        // A failed read becomes an empty vector, so the comparison still runs and fails for every
        // stream but the empty one.
        EXPECT_EQ(cf.ReadStream(*e).value_or(Bytes{}), s.bytes);
    }
    EXPECT_FALSE(cf.DamagedBeyondSignature());
}

// A 512-byte FAT sector holds 128 entries and so maps 64 KiB. 6 MiB needs 96 FAT sectors, within
// the header's 109, so no DIFAT sector is needed. 7 MiB needs 112, so one DIFAT sector is needed.
// 16 MiB needs 256, and 256 - 109 = 147 is more than 127, so two are needed.
TEST(CompoundWriter, FilesNeedingDifatSectorsReadBack) {
    // One FAT sector maps 64 KiB; the header names 109 of them, each DIFAT
    // sector 127 more.
    const struct {
        std::size_t megabytes;
        std::uint32_t difatSectors;
    } cases[] = {{6, 0}, {7, 1}, {16, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        CompoundNode root = CompoundNode::Storage(u"Root Entry");
        // megabytes << 20 turns the count into bytes, e.g. 7 << 20 = 7340032.
        root.children.push_back(CompoundNode::Stream(u"WordDocument", Pattern(c.megabytes << 20, 3)));
        root.children.push_back(CompoundNode::Stream(u"1Table", Pattern(3000, 4)));
        CompoundLayout layout;
        const auto file = format::WriteCompoundFile(root, &layout);
        ASSERT_TRUE(file);
        EXPECT_EQ(layout.difatSectors, c.difatSectors);
        const auto cf = CompoundFile::Parse(*file);
        EXPECT_TRUE(cf.DefectsFound().Empty()) << cf.DefectsFound().List().front().text;
        for (const CompoundNode& s : root.children) {
            const CfbEntry* e = cf.Find(s.name);
            ASSERT_NE(e, nullptr);
            // Compares the optional with the vector, which is true only when the read succeeded
            // and the bytes match.
            EXPECT_TRUE(cf.ReadStream(*e) == s.bytes);
        }
    }
}

TEST(CompoundWriter, SiblingTreesAreSearchTreesInTheDirectorysOrder) {
    // Names that sort differently by length, by case and by letter.
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    // Mixes control-character prefixes, digits and upper and lower case with names of one to 26
    // units, so that a case-sensitive order or a plain lexical order would break the tree.
    const std::u16string names[] = {u"WordDocument", u"1Table", u"Data", u"\x05SummaryInformation",
                                    u"\x05" u"DocumentSummaryInformation", u"\x01" u"CompObj", u"b", u"A", u"ab", u"AC",
                                    u"zz", u"Zy", u"ObjectPool"};
    for (const auto& n : names)
        root.children.push_back(CompoundNode::Stream(n, Pattern(10, 1)));
    // `pool` refers into root.children. No stream is pushed into root.children after this point; a
    // push there could move the vector and leave the reference dangling.
    CompoundNode& pool = root.children.emplace_back(CompoundNode::Storage(u"ObjectPool2"));
    // Added as _1, _3, _2 so that the sorted walk proves the writer orders the tree rather than
    // keeping insertion order.
    for (const auto& n : {u"_1", u"_3", u"_2"}) {
        CompoundNode& object = pool.children.emplace_back(CompoundNode::Storage(n));
        object.children.push_back(CompoundNode::Stream(u"\x01Ole", Pattern(20, 2)));
        object.children.push_back(CompoundNode::Stream(u"CONTENTS", Pattern(5000, 3)));
    }
    const auto file = format::WriteCompoundFile(root);
    ASSERT_TRUE(file);
    const auto cf = CompoundFile::Parse(*file);
    EXPECT_TRUE(cf.DefectsFound().Empty()) << cf.DefectsFound().List().front().text;

    std::vector<std::u16string> top;
    // The root entry's child is the top of the sibling tree that holds the root's members.
    WalkSorted(cf, ById(cf, 0)->child, top);
    // 13 streams plus the ObjectPool2 storage.
    EXPECT_EQ(top.size(), std::size(names) + 1);
    const CfbEntry* poolEntry = cf.Find(u"ObjectPool2");
    ASSERT_NE(poolEntry, nullptr);
    EXPECT_EQ(poolEntry->objectType, DirectoryEntry::kStorage);
    std::vector<std::u16string> objects;
    WalkSorted(cf, poolEntry->child, objects);
    // An in-order walk of a search tree gives the names sorted, whatever order they were added in.
    EXPECT_EQ(objects, (std::vector<std::u16string>{u"_1", u"_2", u"_3"}));
}

// "Data" and "DATA" count as the same name, so only the first is written. The 40-unit name is cut
// to kNameUnits - 1 units. That leaves three entries with the root.
TEST(CompoundWriter, RepeatedNamesAreKeptOnceAndLongNamesCut) {
    CompoundNode root = CompoundNode::Storage(u"Root Entry");
    root.children.push_back(CompoundNode::Stream(u"Data", Pattern(10, 1)));
    root.children.push_back(CompoundNode::Stream(u"DATA", Pattern(10, 2)));
    const std::u16string longName(40, u'n');
    root.children.push_back(CompoundNode::Stream(longName, Pattern(10, 3)));
    CompoundLayout layout;
    const auto file = format::WriteCompoundFile(root, &layout);
    ASSERT_TRUE(file);
    EXPECT_EQ(layout.entries, 3u);
    const auto cf = CompoundFile::Parse(*file);
    EXPECT_TRUE(cf.DefectsFound().Empty()) << cf.DefectsFound().List().front().text;
    // A lookup in different case still finds the entry. Its bytes are those of the first stream
    // added (seed 1), not "DATA"'s.
    const CfbEntry* data = cf.Find(u"data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(cf.ReadStream(*data), Pattern(10, 1));
    EXPECT_NE(cf.Find(longName.substr(0, DirectoryEntry::kNameUnits - 1)), nullptr);
}

TEST(CompoundWriter, CompareEntryNamesPutsShorterNamesFirstAndIgnoresCase) {
    const struct {
        std::u16string_view a, b;
        int sign;
    } cases[] = {{u"B", u"AA", -1}, {u"AA", u"B", 1}, {u"abc", u"ABC", 0}, {u"abd", u"ABC", 1}, {u"1Table", u"Data1", 1}};
    for (const auto& c : cases) {
        const int r = format::CompareEntryNames(c.a, c.b);
        // CompareEntryNames promises only a sign, so (r > 0) - (r < 0) folds any result to -1, 0
        // or 1. For example, "B" against "AA" is -1 because the shorter name comes first, while
        // "1Table" against "Data1" is 1 because 6 units outrank 5.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}
