/*
 * Reads a compound file that starts at docStart inside a larger byte span and keeps going through
 * damage. Parse reads the header, then the FAT, the directory and the mini-FAT, and each step uses
 * what the earlier ones set: sector size and count, the FAT, the root entry. A broken chain or
 * table is continued as contiguous sectors, or replaced by a search of the file for the expected
 * shape, and each such choice is recorded as a defect. Sectors holding structures are marked so
 * that those continuations step over them. Streams are then read by entry, by name, or as unnamed
 * chains.
 */
#include "engine/format/CompoundFile.h"

#include <algorithm>
#include <limits>

namespace format {
namespace {

// Values out of range a FAT sector may hold before it counts as overwritten.
constexpr std::size_t kFatSectorSlack = 2;
constexpr std::size_t kEntrySize = DirectoryEntry::kBytes;
// DamagedBeyondSignature matches defects by this text, so the header's defect must use exactly
// this string.
constexpr std::string_view kSignatureMissing = "signature missing";

// Reports false and leaves sum untouched when a + b would wrap past the largest size_t.
bool AddFits(std::size_t a, std::size_t b, std::size_t& sum) {
    if (a > std::numeric_limits<std::size_t>::max() - b)
        return false;
    sum = a + b;
    return true;
}

bool IsRoot(const CfbEntry& e) { return e.objectType == DirectoryEntry::kRoot; }

}  // namespace

// Refuses a span shorter than one entry and any entry that fails the used-field checks. The id is
// the caller's count of slots, not a value read from the bytes.
std::optional<CfbEntry> ParseDirectoryEntry(std::span<const std::uint8_t> bytes, std::uint32_t id) {
    if (bytes.size() < kEntrySize || !DirectoryEntry::UsedFieldsAt(ByteReader(bytes), 0))
        return std::nullopt;
    CfbEntry entry;
    static_cast<DirectoryEntry&>(entry) = DirectoryEntry::Read(bytes);
    if (!entry.LooksUsed())
        return std::nullopt;
    entry.id = id;
    return entry;
}

// The order is required: LoadFat needs the sector size and count that ParseHeader sets,
// LoadDirectory walks chains in the FAT, and LoadMiniFat looks for the root entry. A docStart at
// or past the file's end records one fatal defect and reads nothing.
CompoundFile CompoundFile::Parse(std::span<const std::uint8_t> file, std::size_t docStart) {
    CompoundFile cf(file, docStart);
    if (docStart >= file.size()) {
        cf.AddDefect(DefectLevel::Fatal, "document start beyond the end of the file");
        return cf;
    }
    cf.ParseHeader();
    cf.LoadFat();
    cf.LoadDirectory();
    cf.LoadMiniFat();
    return cf;
}

// A list holding only the missing-signature defect counts as undamaged, since the match is by that
// exact text.
bool CompoundFile::DamagedBeyondSignature() const {
    return std::any_of(m_defects.List().begin(), m_defects.List().end(),
                       [](const Defect& d) { return d.text != kSignatureMissing; });
}

void CompoundFile::ParseHeader() {
    // The header and every sector offset are taken relative to docStart, not to the start of the
    // span.
    const auto bytes = m_file.subspan(m_docStart);
    m_header = CompoundHeader::Read(bytes);
    if (!m_header.HasSignature())
        AddDefect(DefectLevel::Incorrect, std::string(kSignatureMissing));
    const std::uint16_t shift = m_header.sectorShift;
    // Only shifts 9 and 12 are accepted, giving 512- or 4096-byte sectors; any other shift is
    // treated as 512.
    if (shift == 9 || shift == 12) {
        m_sectorSize = 1u << shift;
    } else {
        AddDefect(DefectLevel::Incorrect, "sector shift not 9 or 12, taken as 512-byte sectors");
        m_sectorSize = kSmallSectorSize;
    }
    // Later fallbacks trust header fields only when both the byte-order mark and the shift are
    // right.
    m_headerSane = m_header.byteOrder == CompoundHeader::kByteOrderMark && (shift == 9 || shift == 12);
    if (m_header.byteOrder != CompoundHeader::kByteOrderMark)
        AddDefect(DefectLevel::Incorrect, "byte-order mark missing");
    m_dirStart = m_header.sectDirStart;
    const std::uint32_t cutoff = m_header.miniStreamCutoff;
    // An unsound header, a zero cutoff, or a cutoff above 0x100000 falls back to the standard
    // cutoff.
    m_miniCutoff = !m_headerSane || cutoff == 0 || cutoff > 0x100000 ? CompoundHeader::kMiniStreamCutoff : cutoff;
    m_miniFatStart = m_header.miniFatStart;
    const std::size_t available = bytes.size();
    // The header takes the first sector-sized block, and a partial last block still counts. With
    // 2,600 bytes and 512-byte sectors, (2600 - 512 + 511) / 512 = 5 sectors. A span no longer
    // than one sector has none.
    m_sectorCount = available > m_sectorSize ? (available - m_sectorSize + m_sectorSize - 1) / m_sectorSize : 0;
    m_isStructure.assign(m_sectorCount, false);
    // The header's own bytes, clamped to the file, are the first structure range.
    m_structures.push_back({m_docStart, m_docStart + std::min<std::size_t>(available, m_sectorSize)});
}

// Returns nullopt for a sector at or beyond the count, for an offset that would wrap, and for one
// at or past the file's end. Any sector this accepts can therefore index m_isStructure.
std::optional<std::size_t> CompoundFile::SectorOffsetInFile(std::uint32_t sector) const {
    if (sector >= m_sectorCount)
        return std::nullopt;
    std::size_t offset = 0;
    if (!AddFits(m_docStart, static_cast<std::size_t>(SectorOffset(sector, m_sectorSize)), offset) ||
        offset >= m_file.size())
        return std::nullopt;
    return offset;
}

// Returns up to one sector of bytes, fewer when the file ends inside it.
std::span<const std::uint8_t> CompoundFile::SectorBytes(std::size_t offset) const {
    return ByteReader(m_file).Upto(offset, m_sectorSize);
}

// The sector must be below m_sectorCount. The recorded range is clamped to the file's end.
void CompoundFile::MarkStructure(std::uint32_t sector, std::size_t offset) {
    m_structures.push_back({offset, std::min(m_file.size(), offset + m_sectorSize)});
    m_isStructure[sector] = true;
}

// Only the sectors listed in m_passed are unmarked, so each Begin costs what the previous walk
// marked rather than the whole table. The mark array only grows, to at least limit.
void CompoundFile::SectorMarks::Begin(std::size_t limit) {
    for (std::uint32_t s : m_passed)
        m_marked[s] = false;
    m_passed.clear();
    if (m_marked.size() < limit)
        m_marked.resize(limit, false);
}

// FAT sector numbers come first from the header's DIFAT slots and then from the DIFAT sector
// chain, up to the declared count. If none of them looks like a FAT sector, sectors are located by
// their shape instead. The FAT is then built from those sectors in list order, one entry per
// sector the file holds.
void CompoundFile::LoadFat() {
    std::vector<std::uint32_t> fatSectors;
    std::vector<bool> used(m_sectorCount, false);
    auto take = [&](std::uint32_t s) {
        // Out-of-range and repeated numbers are skipped, so no FAT sector is read twice and the
        // list never outgrows the sector count.
        if (s >= m_sectorCount || used[s] || fatSectors.size() >= m_sectorCount)
            return;
        used[s] = true;
        fatSectors.push_back(s);
    };
    const std::uint32_t fatCount = m_header.fatSectorCount;
    // A count larger than the file's sectors is clamped, and the defect is recorded.
    const std::size_t declared = fatCount <= m_sectorCount ? fatCount : m_sectorCount;
    if (fatCount > m_sectorCount)
        AddDefect(DefectLevel::Incorrect, "FAT sector count larger than the file");
    for (std::size_t i = 0; i < CompoundHeader::kDifatEntries && fatSectors.size() < declared; ++i)
        take(m_header.difat[i]);
    // The DIFAT sector chain: each sector holds FAT sector numbers and, in
    // its last slot, the next DIFAT sector.
    const std::size_t perSector = m_sectorSize / 4 - 1;
    std::uint32_t difat = m_header.difatStart;
    std::vector<bool> seen(m_sectorCount, false);
    // The walk ends after the declared number of DIFAT sectors, at a special sector value, or once
    // enough FAT sectors are found.
    for (std::uint32_t n = 0; n < m_header.difatSectorCount && difat <= kMaxRegularSector && fatSectors.size() < declared;
         ++n) {
        const auto offset = SectorOffsetInFile(difat);
        // seen catches a chain that returns to a sector it has already read, which would otherwise
        // loop until the count ran out.
        if (!offset || seen[difat]) {
            AddDefect(DefectLevel::Incorrect, "DIFAT chain broken");
            break;
        }
        seen[difat] = true;
        m_structures.push_back({*offset, std::min(m_file.size(), *offset + m_sectorSize)});
        const ByteReader in(SectorBytes(*offset));
        for (std::size_t i = 0; i < perSector && fatSectors.size() < declared; ++i)
            take(in.U32Or(4 * i, kFreeSector));
        // With 512-byte sectors, perSector is 127: slots 0 to 126 hold FAT sector numbers and the
        // next DIFAT sector sits at byte 508. A sector cut short by the file's end reads that slot
        // as end of chain.
        difat = in.U32Or(4 * perSector, kEndOfChain);
    }
    if (fatSectors.size() < declared)
        AddDefect(DefectLevel::Potential, "fewer FAT sectors found than declared");
    // A FAT sector overwritten with other bytes holds values no FAT holds:
    // its links are dropped, so chains through it go on as contiguous
    // sectors instead of jumping at random.
    std::vector<bool> usable;
    for (std::uint32_t s : fatSectors)
        usable.push_back(LooksLikeFatSector(s, FatMark::NotNeeded));
    // Reached both when every listed sector fails the shape test and when none was listed at all.
    if (std::find(usable.begin(), usable.end(), true) == usable.end()) {
        if (!fatSectors.empty())
            AddDefect(DefectLevel::Incorrect, "FAT sectors hold no allocation table");
        // A sound header's FAT sectors are still the FAT's places, not a
        // stream's: a chain continued as contiguous sectors steps over them.
        if (m_headerSane)
            for (std::uint32_t s : fatSectors)
                m_isStructure[s] = true;
        // Every located sector has already passed the shape test with the FAT-sector mark
        // required, so all of them count as usable.
        fatSectors = LocateFatSectors();
        usable.assign(fatSectors.size(), true);
        if (!fatSectors.empty())
            AddDefect(DefectLevel::Potential, "FAT found by its shape");
    }
    // Each sector contributes sectorSize / 4 entries until the FAT covers every sector. With 300
    // sectors of 512 bytes, three FAT sectors give 128, 128 and 44 entries.
    m_fat.reserve(m_sectorCount);
    for (std::size_t k = 0; k < fatSectors.size(); ++k) {
        const std::uint32_t s = fatSectors[k];
        const std::size_t offset = *SectorOffsetInFile(s);
        MarkStructure(s, offset);
        if (!usable[k])
            AddDefect(DefectLevel::Incorrect, "FAT sector damaged, its links dropped");
        const ByteReader in(SectorBytes(offset));
        for (std::size_t i = 0; i < m_sectorSize / 4 && m_fat.size() < m_sectorCount; ++i)
            m_fat.push_back(usable[k] ? in.U32Or(4 * i, kFreeSector) : kFreeSector);
    }
}

// Values past the file's end read as free. A value below kDifatSectorMark that names a sector
// beyond the file counts as wrong. The sector is rejected when more than kFatSectorSlack values
// are wrong, or when the FAT-sector mark is required and absent.
bool CompoundFile::LooksLikeFatSector(std::uint32_t sector, FatMark mark) const {
    const auto offset = SectorOffsetInFile(sector);
    if (!offset)
        return false;
    const ByteReader in(SectorBytes(*offset));
    std::size_t wrong = 0;
    bool marked = false;
    for (std::size_t i = 0; i < m_sectorSize / 4; ++i) {
        const std::uint32_t v = in.U32Or(4 * i, kFreeSector);
        if (v == kFatSectorMark)
            marked = true;
        else if (v < kDifatSectorMark && v >= m_sectorCount)
            ++wrong;
    }
    return (marked || mark == FatMark::NotNeeded) && wrong <= kFatSectorSlack;
}

std::vector<std::uint32_t> CompoundFile::LocateFatSectors() const {
    // Every sector with the shape of a FAT sector, in file order (the k-th
    // FAT sector is nearly always the k-th in the file); kept are those the
    // table they form marks as FAT sectors.
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t s = 0; s < m_sectorCount; ++s)
        if (LooksLikeFatSector(s, FatMark::Needed))
            candidates.push_back(s);
    const std::size_t perSector = m_sectorSize / 4;
    std::vector<std::uint32_t> kept;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::uint32_t c = candidates[k];
        // With 128 entries per sector, candidate 130 is described by the second FAT sector: owner
        // is 1, and its slot is byte 8 of candidates[1].
        const std::size_t owner = c / perSector;  // which FAT sector describes c
        // A candidate whose describing FAT sector was not itself found is dropped.
        if (owner >= candidates.size())
            continue;
        const std::size_t at = *SectorOffsetInFile(candidates[owner]) + 4 * (c % perSector);
        if (ByteReader(m_file).U32Or(at) == kFatSectorMark)
            kept.push_back(c);
    }
    return kept;
}

// Follows fat from start until end of chain, a value at or past limit or the table's size, or a
// sector already visited. clean is set only when the walk ends at end of chain. The walk shares
// m_marks with StreamSectors, so it must not run while another walk still needs its marks.
std::vector<std::uint32_t> CompoundFile::Chain(std::uint32_t start, const std::vector<std::uint32_t>& fat,
                                               std::size_t limit, std::string_view what, bool* clean) const {
    std::vector<std::uint32_t> chain;
    if (clean)
        *clean = false;
    m_marks.Begin(limit);
    std::uint32_t s = start;
    while (s != kEndOfChain) {
        if (s >= limit || s >= fat.size()) {
            // A start of kFreeSector with nothing walked gives an empty chain without a defect;
            // any other exit out of range is recorded.
            if (s != kFreeSector || !chain.empty())
                AddDefect(DefectLevel::Incorrect, std::string(what) + " chain leaves the allocation table");
            break;
        }
        // A revisit ends the walk and keeps the sectors gathered so far.
        if (m_marks.Marked(s)) {
            AddDefect(DefectLevel::Incorrect, std::string(what) + " chain loops");
            break;
        }
        m_marks.Mark(s);
        chain.push_back(s);
        s = fat[s];
    }
    if (clean && s == kEndOfChain)
        *clean = true;
    return chain;
}

// Directory sectors are read along the header's chain, continued contiguously where the chain
// breaks. If no root entry sits at id 0, every sector is searched for one and the best candidate
// is read instead. Entry ids come from the order in which sectors are read, not from sector
// numbers. Finally, any sibling or child link to an id not in use is reported.
void CompoundFile::LoadDirectory() {
    const std::size_t perSector = m_sectorSize / kEntrySize;
    std::vector<bool> read(m_sectorCount, false);
    std::uint32_t index = 0;
    auto readSector = [&](std::uint32_t s) {
        const auto offset = SectorOffsetInFile(s);
        // Returns false for a sector out of range or already read, which also stops the contiguous
        // continuation.
        if (!offset || read[s])
            return false;
        read[s] = true;
        bool any = false;
        const ByteReader in(m_file);
        for (std::size_t i = 0; i < perSector; ++i) {
            const auto bytes = in.Slice(*offset + i * kEntrySize, kEntrySize);
            // Ids are slot positions along the directory: slot 1 of the third sector read is id 2
            // * perSector + 1.
            if (auto e = ParseDirectoryEntry(bytes, static_cast<std::uint32_t>(index * perSector + i))) {
                m_entries.push_back(std::move(*e));
                any = true;
            }
        }
        // index counts every sector read, even one that yields no entries, so later ids keep their
        // slot positions.
        ++index;
        // A sector without entries is where the directory ends, not part of it.
        if (any)
            MarkStructure(s, *offset);
        return any;
    };
    // The chain from the FAT; where it breaks off, the sectors that follow
    // as long as they hold entries.
    auto readFrom = [&](std::uint32_t start) {
        bool clean = false;
        const std::vector<std::uint32_t> sectors = Chain(start, m_fat, m_sectorCount, "directory", &clean);
        for (std::uint32_t s : sectors)
            readSector(s);
        if (!clean) {
            AddDefect(DefectLevel::Incorrect, "directory chain broken, continued as contiguous sectors");
            // Continues from the sector after the chain's last, or from start when the chain is
            // empty, until a sector yields no entries.
            for (std::uint32_t s = sectors.empty() ? start : sectors.back() + 1; s < m_sectorCount; ++s)
                if (!readSector(s))
                    break;
        }
    };
    readFrom(m_dirStart);
    // Only a root entry at id 0, the very first slot read, counts; a root in any other slot does
    // not.
    const bool rootFound =
        std::any_of(m_entries.begin(), m_entries.end(), [](const CfbEntry& e) { return IsRoot(e) && e.id == 0; });
    if (!rootFound) {
        // The header's directory start is lost: the directory begins with
        // the root entry at the start of a sector. A writer can leave an
        // empty directory behind as well; the one whose first sector holds
        // most of a directory wins.
        const ByteReader in(m_file);
        std::optional<std::uint32_t> best;
        int bestScore = -1;
        for (std::uint32_t s = 0; s < m_sectorCount; ++s) {
            const auto offset = SectorOffsetInFile(s);
            const auto root = offset ? ParseDirectoryEntry(in.Slice(*offset, kEntrySize), 0) : std::nullopt;
            if (!root || !IsRoot(*root))
                continue;
            // A nonzero size and a regular child earn one point each, and each further slot that
            // parses earns one more. A root with both and three parsable entries after it scores
            // 5. Ties keep the earlier sector.
            int score = (root->streamSize > 0 ? 1 : 0) + (root->child <= kMaxRegularSector ? 1 : 0);
            for (std::size_t i = 1; i < perSector; ++i)
                if (ParseDirectoryEntry(in.Slice(*offset + i * kEntrySize, kEntrySize), 0))
                    ++score;
            if (score > bestScore) {
                best = s;
                bestScore = score;
            }
        }
        if (best) {
            AddDefect(DefectLevel::Potential, "directory found by its root entry");
            m_entries.clear();
            // Everything from the first reading is dropped, and ids restart at 0, before the
            // chosen sector is read.
            std::fill(read.begin(), read.end(), false);
            index = 0;
            m_dirStart = *best;
            readFrom(*best);
        }
    }
    if (m_entries.empty())
        AddDefect(DefectLevel::Fatal, "no directory entry found");
    // A link to an entry that is not in use: an entry the tree needs is lost.
    const std::vector<const CfbEntry*> byId = EntriesById();
    // kNoStream means no link. Any other id beyond the index, or naming an unused slot, is lost.
    const auto lost = [&](std::uint32_t id) {
        return id != DirectoryEntry::kNoStream && (id >= byId.size() || !byId[id]);
    };
    if (std::any_of(m_entries.begin(), m_entries.end(),
                    [&](const CfbEntry& e) { return lost(e.leftSibling) || lost(e.rightSibling) || lost(e.child); }))
        AddDefect(DefectLevel::Incorrect, "directory links to an entry not in use");
}

// With a sound header and a mini-FAT count the file can hold, the mini-FAT is read from the
// header's start for that many sectors. Otherwise, given a root entry, its chain is followed from
// the header's start, or from a guessed start when the header is unsound. The mini stream is then
// read as the root entry's stream.
void CompoundFile::LoadMiniFat() {
    const auto rootIt = std::find_if(m_entries.begin(), m_entries.end(), IsRoot);
    std::vector<std::uint32_t> sectors;
    const std::uint32_t miniFatCount = m_header.miniFatSectorCount;
    if (m_headerSane && miniFatCount > 0 && miniFatCount <= m_sectorCount) {
        // A broken chain goes on as contiguous sectors up to the declared
        // count. Read without a root entry as well: the streams of a lost
        // directory are found through it.
        sectors = StreamSectors(m_miniFatStart, static_cast<std::uint64_t>(miniFatCount) * m_sectorSize);
    } else if (rootIt != m_entries.end()) {
        if (!m_headerSane)
            m_miniFatStart = GuessMiniFatStart(*rootIt);
        sectors = Chain(m_miniFatStart, m_fat, m_sectorCount, "mini-FAT");
    }
    // Each mini-FAT sector is marked as structure, so stream continuations step over it.
    for (std::uint32_t s : sectors) {
        const std::size_t offset = *SectorOffsetInFile(s);
        MarkStructure(s, offset);
        const ByteReader in(SectorBytes(offset));
        for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
            m_miniFat.push_back(in.U32Or(4 * i, kFreeSector));
    }
    if (rootIt == m_entries.end())
        return;
    const CfbEntry& root = *rootIt;
    // Never more than the file holds, whatever the root entry says.
    const std::uint64_t size = std::min<std::uint64_t>(root.streamSize, m_file.size());
    for (std::uint32_t s : StreamSectors(root.startSector, size)) {
        const auto bytes = SectorBytes(*SectorOffsetInFile(s));
        m_miniStream.insert(m_miniStream.end(), bytes.begin(), bytes.end());
        if (m_miniStream.size() >= size)
            break;
    }
    // The last sector was appended whole: with size 700 and 512-byte sectors, 1,024 bytes are cut
    // back to 700.
    m_miniStream.resize(std::min<std::size_t>(m_miniStream.size(), size));
}

std::uint32_t CompoundFile::GuessMiniFatStart(const CfbEntry& root) const {
    // With the header gone, the mini-FAT is the one chain in the FAT that
    // no directory entry and no structure starts.
    std::vector<bool> pointedTo(m_fat.size(), false);
    // pointedTo marks every sector that some FAT entry links to, so a chain's head is the one
    // sector in it with no mark.
    for (std::uint32_t v : m_fat)
        if (v < m_fat.size())
            pointedTo[v] = true;
    std::vector<bool> known(m_fat.size(), false);
    // Streams below the cutoff are read from the mini stream here, so their start sectors are mini
    // sectors and are not marked.
    for (const auto& e : m_entries)
        if (e.startSector < known.size() && (IsRoot(e) || e.streamSize >= m_miniCutoff))
            known[e.startSector] = true;
    if (m_dirStart < known.size())
        known[m_dirStart] = true;
    if (root.startSector < known.size())
        known[root.startSector] = true;
    std::optional<std::uint32_t> head;
    for (std::uint32_t s = 0; s < m_fat.size(); ++s) {
        const std::uint32_t v = m_fat[s];
        // A head must be in use, meaning its entry links to a sector or ends the chain, so free
        // and other special values are skipped. A single-sector chain counts as a head.
        if (pointedTo[s] || known[s] || !(v < m_fat.size() || v == kEndOfChain))
            continue;
        if (head)
            return kEndOfChain;  // more than one: cannot tell
        head = s;
    }
    // No candidate also gives kEndOfChain, which Chain walks as an empty chain.
    return head.value_or(kEndOfChain);
}

// needed is the size in sectors, rounded up and capped at the sector count: 1,300 bytes in
// 512-byte sectors need 3. A longer chain is cut to that length, and a shorter one is filled from
// the sectors after its last.
std::vector<std::uint32_t> CompoundFile::StreamSectors(std::uint32_t start, std::uint64_t size) const {
    const std::uint64_t needed64 = (size + m_sectorSize - 1) / m_sectorSize;
    const std::size_t needed = static_cast<std::size_t>(std::min<std::uint64_t>(needed64, m_sectorCount));
    std::vector<std::uint32_t> sectors = Chain(start, m_fat, m_sectorCount, "stream");
    if (sectors.size() > needed)
        sectors.resize(needed);
    if (sectors.size() < needed) {
        // Go on with the sectors that follow, as an unfragmented stream lies.
        AddDefect(DefectLevel::Incorrect, "stream chain short, continued as contiguous sectors");
        std::uint32_t next = sectors.empty() ? start : sectors.back() + 1;
        // When the chain is empty and start is not a sector, there is nothing to continue from.
        if (next >= m_sectorCount)
            return sectors;
        // The chain's own sectors and the container's are stepped over.
        m_marks.Begin(m_sectorCount);
        for (std::uint32_t s : sectors)
            m_marks.Mark(s);
        for (; sectors.size() < needed && next < m_sectorCount; ++next)
            if (!m_marks.Marked(next) && !m_isStructure[next])
                sectors.push_back(next);
    }
    return sectors;
}

std::vector<CfbEntry> CompoundFile::ScannedEntries() const { return ScanDirectoryEntries(m_file, m_docStart); }

std::vector<const CfbEntry*> CompoundFile::EntriesById() const {
    // Entry ids are bounded by the directory's size, so this index is
    // linear in it.
    std::uint32_t maxId = 0;
    for (const auto& e : m_entries)
        maxId = std::max(maxId, e.id);
    std::vector<const CfbEntry*> byId(m_entries.empty() ? 0 : static_cast<std::size_t>(maxId) + 1, nullptr);
    // When two entries share an id, the later one takes the slot; no entries give an empty index.
    for (const auto& e : m_entries)
        byId[e.id] = &e;
    return byId;
}

// Only the root's child and that entry's sibling tree are searched, so a name inside a storage
// below the top level is not found here. The first match in walk order wins.
const CfbEntry* CompoundFile::Find(std::u16string_view name) const {
    const auto rootIt = std::find_if(m_entries.begin(), m_entries.end(), IsRoot);
    if (rootIt == m_entries.end())
        return nullptr;
    const std::vector<const CfbEntry*> byId = EntriesById();
    std::vector<bool> seen(byId.size(), false);
    for (const CfbEntry* e : SiblingTree(rootIt->child, byId, seen))
        if (SameEntryName(e->Name(), name))
            return e;
    return nullptr;
}

// Falls back to every non-root entry in list order, which reaches entries inside storages and
// entries no link leads to.
const CfbEntry* CompoundFile::FindAnywhere(std::u16string_view name) const {
    if (const CfbEntry* e = Find(name))
        return e;
    for (const auto& e : m_entries)
        if (!IsRoot(e) && SameEntryName(e.Name(), name))
            return &e;
    return nullptr;
}

// Small streams live in the mini stream and non-streams have no sectors, so both give no ranges.
// Each sector adds no more than what is left of the stream and of the file. Sectors whose bytes
// follow each other in the file merge into one range.
std::vector<ByteRange> CompoundFile::StreamRanges(const CfbEntry& entry) const {
    std::vector<ByteRange> ranges;
    if (entry.objectType != DirectoryEntry::kStream)
        return ranges;
    if (entry.streamSize < m_miniCutoff)
        return ranges;  // lives in the mini stream
    std::uint64_t left = entry.streamSize;
    for (std::uint32_t s : StreamSectors(entry.startSector, entry.streamSize)) {
        const std::size_t offset = *SectorOffsetInFile(s);
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({left, m_sectorSize, m_file.size() - offset}));
        // Merging gives an unfragmented stream a single range, which StreamView relies on.
        if (!ranges.empty() && ranges.back().end == offset)
            ranges.back().end += n;
        else
            ranges.push_back({offset, offset + n});
        left -= std::min<std::uint64_t>(left, m_sectorSize);
    }
    return ranges;
}

// Small streams are gathered from the mini stream along the mini-FAT, and large ones from their
// file ranges. The result is cut to the entry's size and a shortfall is reported. An empty result,
// including a zero-size stream, is nullopt.
std::optional<std::vector<std::uint8_t>> CompoundFile::ReadStream(const CfbEntry& entry) const {
    if (entry.objectType != DirectoryEntry::kStream)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    if (entry.streamSize < m_miniCutoff) {
        // Only whole mini sectors the mini stream holds can be reached, so every block copied
        // below lies inside it.
        const std::size_t limit = m_miniStream.size() / kMiniSectorSize;
        bool clean = false;
        std::vector<std::uint32_t> chain = Chain(entry.startSector, m_miniFat, limit, "mini stream", &clean);
        // A broken chain is continued with the mini sectors after its last, or from the start
        // sector, until they cover the entry's size.
        if (!clean) {
            // A lost or broken mini-FAT: the stream's mini sectors as they
            // follow each other.
            for (std::uint32_t s = chain.empty() ? entry.startSector : chain.back() + 1;
                 chain.size() * kMiniSectorSize < entry.streamSize && s < limit; ++s)
                chain.push_back(s);
        }
        for (std::uint32_t s : chain) {
            const auto begin = m_miniStream.begin() + static_cast<std::ptrdiff_t>(s * kMiniSectorSize);
            out.insert(out.end(), begin, begin + kMiniSectorSize);
            if (out.size() >= entry.streamSize)
                break;
        }
    } else {
        // What the file holds of the stream, whatever the entry says.
        const std::vector<ByteRange> ranges = StreamRanges(entry);
        std::size_t held = 0;
        for (const auto& r : ranges)
            held += r.end - r.begin;
        out.reserve(held);
        for (const auto& r : ranges)
            out.insert(out.end(), m_file.begin() + static_cast<std::ptrdiff_t>(r.begin),
                       m_file.begin() + static_cast<std::ptrdiff_t>(r.end));
    }
    if (out.size() > entry.streamSize)
        out.resize(static_cast<std::size_t>(entry.streamSize));
    if (out.size() < entry.streamSize)
        AddDefect(DefectLevel::Potential, "stream shorter than its directory entry says");
    if (out.empty())
        return std::nullopt;
    return out;
}

// A large stream held in one range is built from a subspan of the file rather than through
// ReadStream; small or fragmented streams go through ReadStream. Both paths report a short stream
// and give nullopt for an empty one.
std::optional<StreamBytes> CompoundFile::StreamView(const CfbEntry& entry) const {
    if (entry.objectType == DirectoryEntry::kStream && entry.streamSize >= m_miniCutoff) {
        const auto ranges = StreamRanges(entry);
        if (ranges.size() == 1) {
            const std::size_t size = ranges[0].end - ranges[0].begin;
            if (size < entry.streamSize)
                AddDefect(DefectLevel::Potential, "stream shorter than its directory entry says");
            if (size == 0)
                return std::nullopt;
            return StreamBytes(m_file.subspan(ranges[0].begin, size));
        }
    }
    auto copy = ReadStream(entry);
    if (!copy)
        return std::nullopt;
    return StreamBytes(std::move(*copy));
}

// Recovers streams without trusting the directory. Every FAT chain outside the structures becomes
// a stream, and the chain as long as the used mini-FAT needs is taken as the mini stream. The
// mini-FAT's chains are then cut out of that mini stream. The output lists ordinary chains first,
// then small streams, then the mini-stream chain.
std::vector<UnnamedStream> CompoundFile::UnnamedStreams() const {
    std::vector<UnnamedStream> out;
    // The FAT may be shorter or longer than the file's sectors; only sectors present in both are
    // walked.
    const std::size_t n = std::min(m_fat.size(), m_sectorCount);
    // Sectors the container's structures take, the directory's chain among them.
    std::vector<bool> taken(m_isStructure.begin(), m_isStructure.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::uint32_t s : Chain(m_dirStart, m_fat, n, "directory"))
        taken[s] = true;
    // A head is unclaimed, in use, and linked to by no entry. Following it claims each sector, and
    // the walk stops at a sector already claimed or at a link out of range.
    const auto chains = [](const std::vector<std::uint32_t>& table, std::size_t size, std::vector<bool>& used) {
        std::vector<bool> pointedTo(size, false);
        for (std::size_t s = 0; s < size; ++s)
            if (table[s] < size)
                pointedTo[table[s]] = true;
        std::vector<std::vector<std::uint32_t>> found;
        for (std::size_t head = 0; head < size; ++head) {
            const std::uint32_t next = table[head];
            if (used[head] || pointedTo[head] || !(next < size || next == kEndOfChain))
                continue;
            std::vector<std::uint32_t>& chain = found.emplace_back();
            // Each sector joins one chain at most: the walks are linear together.
            for (std::uint32_t s = static_cast<std::uint32_t>(head); s < size && !used[s]; s = table[s]) {
                used[s] = true;
                chain.push_back(s);
            }
        }
        return found;
    };
    std::vector<std::vector<std::uint32_t>> regular = chains(m_fat, n, taken);

    // The mini stream is the chain as long as the used part of the mini-FAT needs.
    std::size_t miniUsed = m_miniFat.size();
    // Trailing free entries are not counted as part of the mini stream.
    while (miniUsed > 0 && m_miniFat[miniUsed - 1] == kFreeSector)
        --miniUsed;
    // 1,280 bytes of used mini sectors need 3 sectors of 512.
    const std::size_t miniSectors = (miniUsed * kMiniSectorSize + m_sectorSize - 1) / m_sectorSize;
    std::vector<std::uint8_t> miniStream;
    // Only the first chain of exactly that length is taken; a mini-FAT with no used entries takes
    // none.
    for (auto it = regular.begin(); miniUsed > 0 && it != regular.end(); ++it) {
        if (it->size() != miniSectors)
            continue;
        for (std::uint32_t s : *it) {
            const auto bytes = SectorBytes(*SectorOffsetInFile(s));
            miniStream.insert(miniStream.end(), bytes.begin(), bytes.end());
        }
        // Listed last, after the small streams: a chain of that length may
        // be a stream of its own, which only its content tells.
        std::rotate(it, it + 1, regular.end());
        break;
    }
    // When a chain was taken as the mini stream, it now sits last and is left out here.
    const std::size_t ordinary = miniStream.empty() ? regular.size() : regular.size() - 1;
    const auto addRegular = [&](const std::vector<std::uint32_t>& chain) {
        UnnamedStream& stream = out.emplace_back();
        stream.start = chain.front();
        for (std::uint32_t s : chain) {
            const auto bytes = SectorBytes(*SectorOffsetInFile(s));
            stream.bytes.insert(stream.bytes.end(), bytes.begin(), bytes.end());
        }
    };
    for (std::size_t k = 0; k < ordinary; ++k)
        addRegular(regular[k]);
    // Small chains may only use mini sectors within the used part that the chosen chain actually
    // holds, so every block copied lies inside miniStream.
    const std::size_t miniLimit = std::min(miniUsed, miniStream.size() / kMiniSectorSize);
    std::vector<bool> miniTaken(miniLimit, false);
    for (const auto& chain : chains(m_miniFat, miniLimit, miniTaken)) {
        UnnamedStream& stream = out.emplace_back();
        stream.start = chain.front();
        stream.small = true;
        for (std::uint32_t s : chain) {
            const auto begin = miniStream.begin() + static_cast<std::ptrdiff_t>(s * kMiniSectorSize);
            stream.bytes.insert(stream.bytes.end(), begin, begin + kMiniSectorSize);
        }
    }
    // The mini-stream chain is still listed, as a regular stream, since only its content can tell
    // whether it is one.
    if (ordinary < regular.size())
        addRegular(regular.back());
    return out;
}

// Walks depth-first over left and right sibling links only, never child, starting from top; the
// right link is taken before the left since it is pushed last. seen belongs to the caller, so a
// shared one stops entries being returned twice across calls. Unused and out-of-range ids are
// skipped.
std::vector<const CfbEntry*> SiblingTree(std::uint32_t top, const std::vector<const CfbEntry*>& byId,
                                         std::vector<bool>& seen) {
    std::vector<const CfbEntry*> found;
    std::vector<std::uint32_t> stack{top};
    while (!stack.empty()) {
        const std::uint32_t id = stack.back();
        stack.pop_back();
        if (id >= byId.size() || id >= seen.size() || seen[id] || !byId[id])
            continue;
        seen[id] = true;
        const CfbEntry* e = byId[id];
        found.push_back(e);
        stack.push_back(e->leftSibling);
        stack.push_back(e->rightSibling);
    }
    return found;
}

// Steps through the file in entry-sized strides from docStart, ignoring sector bounds, and keeps
// only stream entries. Each id is the stride's index, not a position in any directory.
std::vector<CfbEntry> ScanDirectoryEntries(std::span<const std::uint8_t> file, std::size_t docStart) {
    std::vector<CfbEntry> found;
    const ByteReader in(file);
    std::uint32_t index = 0;
    for (std::size_t off = docStart; in.Fits(off, kEntrySize); off += kEntrySize, ++index)
        if (auto e = ParseDirectoryEntry(in.Slice(off, kEntrySize), index); e && e->objectType == DirectoryEntry::kStream)
            found.push_back(std::move(*e));
    return found;
}

}  // namespace format
