/*
 * Builds a version 3 compound file in memory from a CompoundNode tree. Flatten numbers the
 * directory entries, and LinkSiblings joins each storage's children into a sibling tree.
 * WriteCompoundFile then sizes every region and solves how many FAT and DIFAT sectors are needed.
 * SectorPlan hands out sector numbers in file order and records each region's chain. Because of
 * that, the order of calls to the plan is the file's layout. The streams, tables, header and
 * directory are then written into one zero-filled buffer.
 */
#include "engine/format/CompoundWriter.h"

#include "engine/format/ByteWriter.h"
#include "engine/format/CompoundHeader.h"
#include "engine/format/DirectoryEntry.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

namespace format {
namespace {

constexpr std::uint32_t kSectorSize = kSmallSectorSize;
constexpr std::uint16_t kSectorShift = 9;
constexpr std::uint16_t kMinorVersion = 0x3E;
constexpr std::uint16_t kMajorVersion = 3;
// 512 / 4 gives 128 four-byte sector links per FAT, mini-FAT or DIFAT sector.
constexpr std::uint32_t kLinksPerSector = kSectorSize / 4;
// A DIFAT sector's last slot links to the next DIFAT sector.
constexpr std::uint32_t kDifatLinksPerSector = kLinksPerSector - 1;
// 512 / 128 gives four directory entries per sector.
constexpr std::uint32_t kEntriesPerSector = kSectorSize / DirectoryEntry::kBytes;

// Rounds up: CeilDiv(1000, 512) is 2, and a zero count gives 0 sectors.
std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

std::u16string_view StoredName(const CompoundNode& node) {
    // Keeps at most 31 units so the closing NUL fits the 32-unit field. Sorting and the repeat
    // check use this cut form, so names alike in their first 31 units count as one.
    return std::u16string_view(node.name).substr(0, DirectoryEntry::kNameUnits - 1);
}

// One directory entry to write, its node and its place.
struct Slot {
    const CompoundNode* node = nullptr;
    DirectoryEntry entry;
    std::vector<std::uint32_t> children;  // ids, in the directory's order
};

// The directory's entries in id order, the root first; each storage's
// children sorted and without repeated names. Iterative: a deep tree of
// storages does not deepen the call stack.
std::vector<Slot> Flatten(const CompoundNode& root) {
    std::vector<Slot> slots;
    // The root is always id 0, with the fixed root name and type whatever root.name holds.
    slots.push_back({&root, DirectoryEntry::Named(DirectoryEntry::kRootName, DirectoryEntry::kRoot), {}});
    slots[0].entry.classId = root.classId;
    // The loop appends to slots while it runs, so every storage added is visited later. Ids
    // therefore come out breadth first, and each storage's children get consecutive ids in sorted
    // order.
    for (std::size_t id = 0; id < slots.size(); ++id) {
        const CompoundNode& node = *slots[id].node;
        // Only the root (whatever its kind) and storages are expanded; a stream's children are
        // never written.
        if (id != 0 && node.kind != CompoundNode::Kind::Storage)
            continue;
        std::vector<const CompoundNode*> kids;
        for (const CompoundNode& child : node.children)
            kids.push_back(&child);
        // The stable sort keeps given order among equal names, so unique below keeps the first one
        // given. Shorter names sort first, so "B" comes before "AA".
        std::stable_sort(kids.begin(), kids.end(), [](const CompoundNode* a, const CompoundNode* b) {
            return CompareEntryNames(StoredName(*a), StoredName(*b)) < 0;
        });
        kids.erase(std::unique(kids.begin(), kids.end(),
                               [](const CompoundNode* a, const CompoundNode* b) {
                                   return CompareEntryNames(StoredName(*a), StoredName(*b)) == 0;
                               }),
                   kids.end());
        for (const CompoundNode* kid : kids) {
            const auto type = kid->kind == CompoundNode::Kind::Storage ? DirectoryEntry::kStorage : DirectoryEntry::kStream;
            Slot slot{kid, DirectoryEntry::Named(StoredName(*kid), type), {}};
            slot.entry.classId = kid->classId;
            // The id is the index push_back will give. slots[id] is indexed again each time
            // because push_back can move the elements.
            slots[id].children.push_back(static_cast<std::uint32_t>(slots.size()));
            slots.push_back(std::move(slot));
        }
    }
    return slots;
}

// Links the sorted ids [first, last) as a balanced tree of siblings; returns
// its top. All entries are black: readers walk the tree, none checks its
// colours, and a balanced tree keeps every walk short.
std::uint32_t LinkSiblings(std::vector<Slot>& slots, const std::vector<std::uint32_t>& ids, std::size_t first,
                           std::size_t last) {
    // An empty range gives kNoStream, which becomes a leaf's sibling links or a childless
    // storage's child link.
    if (first >= last)
        return DirectoryEntry::kNoStream;
    // For ids {4,5,6}, 5 becomes the top with 4 on its left and 6 on its right; recursion depth
    // grows only with the log of the count.
    const std::size_t middle = first + (last - first) / 2;
    const std::uint32_t left = LinkSiblings(slots, ids, first, middle);
    const std::uint32_t right = LinkSiblings(slots, ids, middle + 1, last);
    slots[ids[middle]].entry.leftSibling = left;
    slots[ids[middle]].entry.rightSibling = right;
    return ids[middle];
}

// Sectors handed out in file order, with their chains in the FAT.
class SectorPlan {
public:
    // Holds a link for every slot of every FAT sector; slots past the last sector handed out stay
    // kFreeSector and pad the last FAT sector.
    explicit SectorPlan(std::uint64_t total) : m_fat(static_cast<std::size_t>(total), kFreeSector) {}
    // `count` sectors in a row, chained; their first (kEndOfChain for none).
    std::uint32_t Run(std::uint64_t count) {
        // With m_next at 3 and count 2, sectors 3 and 4 are marked end of chain, then fat[3]
        // becomes 4, and 4 stays the chain's end.
        const std::uint32_t first = Marked(count, kEndOfChain);
        for (std::uint32_t s = first; count > 0 && s + 1 < m_next; ++s)
            m_fat[s] = s + 1;
        return first;
    }
    // `count` sectors in a row, each marked in the FAT with `mark`.
    std::uint32_t Marked(std::uint64_t count, std::uint32_t mark) {
        if (count == 0)
            return kEndOfChain;
        // Sectors are numbered from m_next upward, so each call continues right after the previous
        // one.
        const std::uint32_t first = m_next;
        for (std::uint64_t i = 0; i < count; ++i)
            m_fat[m_next++] = mark;
        return first;
    }
    const std::vector<std::uint32_t>& Fat() const { return m_fat; }

private:
    std::vector<std::uint32_t> m_fat;
    std::uint32_t m_next = 0;
};

// Writes the links at four-byte steps from the sector's start.
void PutLinks(std::span<std::uint8_t> sector, std::span<const std::uint32_t> links) {
    ByteWriter out(sector);
    for (std::size_t i = 0; i < links.size(); ++i)
        out.U32(4 * i, links[i]);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> WriteCompoundFile(const CompoundNode& root, CompoundLayout* layout) {
    std::vector<Slot> slots = Flatten(root);
    // Stream entries have no children, so their child link stays kNoStream.
    for (Slot& slot : slots)
        slot.entry.child = LinkSiblings(slots, slot.children, 0, slot.children.size());

    // Sizes first: small streams go to the mini stream, the others to
    // sectors of their own.
    const std::uint32_t cutoff = CompoundHeader::kMiniStreamCutoff;
    std::uint64_t miniSectors = 0, streamSectors = 0;
    for (std::size_t id = 1; id < slots.size(); ++id) {
        const CompoundNode& node = *slots[id].node;
        if (node.kind != CompoundNode::Kind::Stream)
            continue;
        // The directory's size field holds only 32 bits.
        if (node.bytes.size() > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        // Below the 4096-byte cutoff a stream takes 64-byte mini sectors. For example, 100 bytes
        // take 2 mini sectors, while 5000 bytes take 10 regular sectors.
        if (node.bytes.size() < cutoff)
            miniSectors += CeilDiv(node.bytes.size(), kMiniSectorSize);
        else
            streamSectors += CeilDiv(node.bytes.size(), kSectorSize);
    }
    const std::uint64_t miniBytes = miniSectors * kMiniSectorSize;
    const std::uint64_t directorySectors = CeilDiv(slots.size(), kEntriesPerSector);
    const std::uint64_t miniFatSectors = CeilDiv(miniSectors, kLinksPerSector);
    // Counts every sector except the FAT and DIFAT ones, which depend on this total.
    const std::uint64_t data = directorySectors + miniFatSectors + CeilDiv(miniBytes, kSectorSize) + streamSectors;
    // The FAT describes every sector, its own and the DIFAT's included.
    std::uint64_t fatSectors = 0, difatSectors = 0;
    // The FAT must also cover its own sectors and the DIFAT's, so the loop repeats until the count
    // holds still. With 10 data sectors, the first pass needs 1 FAT sector, and the second pass
    // needs CeilDiv(11, 128) = 1, so it stops.
    for (;;) {
        // The header lists the first 109 FAT sectors; each DIFAT sector lists 127 more.
        difatSectors = fatSectors > CompoundHeader::kDifatEntries
                           ? CeilDiv(fatSectors - CompoundHeader::kDifatEntries, kDifatLinksPerSector)
                           : 0;
        const std::uint64_t needed = CeilDiv(fatSectors + difatSectors + data, kLinksPerSector);
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const std::uint64_t total = fatSectors + difatSectors + data;
    // Sector numbers above kMaxRegularSector are special marks, and the root's mini-stream size is
    // a 32-bit field.
    if (total > kMaxRegularSector || miniBytes > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;

    SectorPlan plan(fatSectors * kLinksPerSector);
    // These calls fix the layout: FAT, DIFAT, directory, mini-FAT, mini stream, then the regular
    // streams below.
    const std::uint32_t fatStart = plan.Marked(fatSectors, kFatSectorMark);
    const std::uint32_t difatStart = plan.Marked(difatSectors, kDifatSectorMark);
    const std::uint32_t directoryStart = plan.Run(directorySectors);
    const std::uint32_t miniFatStart = plan.Run(miniFatSectors);
    const std::uint32_t miniStreamStart = plan.Run(CeilDiv(miniBytes, kSectorSize));

    // One extra sector's room holds the header before sector 0.
    std::vector<std::uint8_t> file(static_cast<std::size_t>((total + 1) * kSectorSize), 0);
    const auto sector = [&](std::uint64_t s) {
        return std::span<std::uint8_t>(file).subspan(static_cast<std::size_t>(SectorOffset(static_cast<std::uint32_t>(s), kSectorSize)),
                                                     kSectorSize);
    };

    // Streams: the mini stream's in mini sectors one after the other, the
    // others each in its own run of sectors.
    std::vector<std::uint32_t> miniFat;
    const std::size_t miniStreamAt = static_cast<std::size_t>(SectorOffset(miniStreamStart, kSectorSize));
    for (std::size_t id = 1; id < slots.size(); ++id) {
        const CompoundNode& node = *slots[id].node;
        DirectoryEntry& e = slots[id].entry;
        e.startSector = kEndOfChain;
        if (node.kind != CompoundNode::Kind::Stream) {
            // Storages get start sector 0 and, left at its default, size 0.
            e.startSector = 0;
            continue;
        }
        e.streamSize = static_cast<std::uint32_t>(node.bytes.size());
        // An empty stream keeps kEndOfChain and uses no mini sector.
        if (node.bytes.empty())
            continue;
        if (node.bytes.size() < cutoff) {
            // Mini streams are packed one after another, so the next free mini sector is miniFat's
            // size. With a 100-byte stream already in place, the next stream starts at mini sector
            // 2, byte 128 of the mini stream.
            e.startSector = static_cast<std::uint32_t>(miniFat.size());
            const std::uint64_t count = CeilDiv(node.bytes.size(), kMiniSectorSize);
            std::copy(node.bytes.begin(), node.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(miniStreamAt + miniFat.size() * kMiniSectorSize));
            for (std::uint64_t i = 0; i < count; ++i)
                miniFat.push_back(i + 1 < count ? static_cast<std::uint32_t>(miniFat.size() + 1) : kEndOfChain);
        } else {
            // Regular streams get sectors after the mini stream, in id order.
            e.startSector = plan.Run(CeilDiv(node.bytes.size(), kSectorSize));
            std::copy(node.bytes.begin(), node.bytes.end(),
                      file.begin() + static_cast<std::ptrdiff_t>(SectorOffset(e.startSector, kSectorSize)));
        }
    }
    DirectoryEntry& rootEntry = slots[0].entry;
    // The root entry carries the mini stream. With no small streams, Run(0) returned kEndOfChain
    // and the size is 0.
    rootEntry.startSector = miniStreamStart;
    rootEntry.streamSize = static_cast<std::uint32_t>(miniBytes);

    // The tables: FAT, DIFAT, mini-FAT, each padded with free links.
    const std::vector<std::uint32_t>& fat = plan.Fat();
    for (std::uint64_t k = 0; k < fatSectors; ++k)
        PutLinks(sector(fatStart + k), std::span(fat).subspan(static_cast<std::size_t>(k * kLinksPerSector), kLinksPerSector));
    // Pads the last mini-FAT sector with free links.
    miniFat.resize(static_cast<std::size_t>(miniFatSectors * kLinksPerSector), kFreeSector);
    for (std::uint64_t k = 0; k < miniFatSectors; ++k)
        PutLinks(sector(miniFatStart + k), std::span(miniFat).subspan(static_cast<std::size_t>(k * kLinksPerSector), kLinksPerSector));

    CompoundHeader h;
    h.signature = kCompoundSignature;
    h.minorVersion = kMinorVersion;
    h.majorVersion = kMajorVersion;
    h.byteOrder = CompoundHeader::kByteOrderMark;
    h.sectorShift = kSectorShift;
    // Shift 6 in the low 16 bits and a zero reserved word.
    h.miniSectorShiftAndReserved = CompoundHeader::kMiniSectorShift;
    h.fatSectorCount = static_cast<std::uint32_t>(fatSectors);
    h.sectDirStart = directoryStart;
    h.miniStreamCutoff = cutoff;
    h.miniFatStart = miniFatStart;
    h.miniFatSectorCount = static_cast<std::uint32_t>(miniFatSectors);
    h.difatStart = difatStart;
    h.difatSectorCount = static_cast<std::uint32_t>(difatSectors);
    h.difat.fill(kFreeSector);
    // For example, with 200 FAT sectors, the first 109 go in the header. FAT sector k = 150 takes
    // slot 41 of DIFAT sector 0.
    for (std::uint64_t k = 0; k < fatSectors; ++k) {
        const auto fatSector = static_cast<std::uint32_t>(fatStart + k);
        if (k < CompoundHeader::kDifatEntries) {
            h.difat[static_cast<std::size_t>(k)] = fatSector;
            continue;
        }
        const std::uint64_t slot = k - CompoundHeader::kDifatEntries;
        const std::uint64_t d = slot / kDifatLinksPerSector;
        ByteWriter(sector(difatStart + d)).U32(4 * (slot % kDifatLinksPerSector), fatSector);
    }
    for (std::uint64_t d = 0; d < difatSectors; ++d) {
        // Unused slots of the last DIFAT sector are free.
        ByteWriter out(sector(difatStart + d));
        // Gives the count of FAT sectors this DIFAT sector lists. With 200 FAT sectors, DIFAT
        // sector 0 uses 91 of its 127 slots.
        const std::uint64_t used = std::min<std::uint64_t>(kDifatLinksPerSector,
                                                           fatSectors - CompoundHeader::kDifatEntries - d * kDifatLinksPerSector);
        for (std::uint64_t i = used; i < kDifatLinksPerSector; ++i)
            out.U32(4 * i, kFreeSector);
        // The last slot links to the next DIFAT sector, or ends the chain.
        out.U32(4 * kDifatLinksPerSector, d + 1 < difatSectors ? static_cast<std::uint32_t>(difatStart + d + 1) : kEndOfChain);
    }
    // The buffer is always at least one sector long. The header's directory sector count, which
    // Write leaves alone, keeps the buffer's zero.
    h.Write(file);

    // The directory, with the unused entries of its last sector empty.
    for (std::size_t id = 0; id < slots.size(); ++id) {
        const auto s = sector(directoryStart + id / kEntriesPerSector);
        slots[id].entry.Write(s.subspan((id % kEntriesPerSector) * DirectoryEntry::kBytes));
    }
    // Default entries have an empty name, type 0 and kNoStream links.
    for (std::size_t id = slots.size(); id < directorySectors * kEntriesPerSector; ++id) {
        DirectoryEntry unused;
        unused.Write(sector(directoryStart + id / kEntriesPerSector).subspan((id % kEntriesPerSector) * DirectoryEntry::kBytes));
    }
    if (layout)
        *layout = {static_cast<std::uint32_t>(fatSectors), static_cast<std::uint32_t>(difatSectors), directoryStart,
                   miniFatStart, static_cast<std::uint32_t>(slots.size())};
    return file;
}

}  // namespace format
