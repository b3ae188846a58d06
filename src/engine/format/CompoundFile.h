#pragma once
// A damage-tolerant reader of the compound file that holds a Word document:
// header, DIFAT (with its sector chain), FAT, directory, mini-FAT and mini
// stream. It returns what it can and records each defect it meets instead
// of giving up. The compound file may start at an offset inside the byte
// span (a file carved from a disk with leading bytes).
#include "engine/format/CompoundHeader.h"
#include "engine/format/Defects.h"
#include "engine/format/DirectoryEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace format {

// A half-open range of file offsets.
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A stream's bytes: a view of the file where the stream lies in one piece,
// a gathered copy where its sectors are scattered.
class StreamBytes {
public:
    StreamBytes() = default;
    explicit StreamBytes(std::span<const std::uint8_t> view) : m_view(view) {}
    explicit StreamBytes(std::vector<std::uint8_t> copy) : m_copy(std::move(copy)), m_view(m_copy) {}
    // A moved vector keeps its buffer, so the view stays valid.
    StreamBytes(StreamBytes&&) = default;
    StreamBytes& operator=(StreamBytes&&) = default;
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;

    std::span<const std::uint8_t> Bytes() const { return m_view; }

private:
    std::vector<std::uint8_t> m_copy;
    std::span<const std::uint8_t> m_view;
};

// A directory entry with its index in the directory.
struct CfbEntry : DirectoryEntry {
    std::uint32_t id = 0;
};

// A stream of a file whose directory is lost: a chain no structure of the
// container uses, in whole sectors (its length went with the directory).
struct UnnamedStream {
    std::uint32_t start = 0;  // its first sector, or mini sector when small
    bool small = false;       // it lives in the mini stream
    std::vector<std::uint8_t> bytes;
};

// The entry in `bytes` (all 128 of them) when it has the shape of one in use.
std::optional<CfbEntry> ParseDirectoryEntry(std::span<const std::uint8_t> bytes, std::uint32_t id);

class CompoundFile {
public:
    // Parses the compound file that starts at `docStart` in `file`. Never
    // fails: look at Defects() and at what the lookups return.
    static CompoundFile Parse(std::span<const std::uint8_t> file, std::size_t docStart = 0);

    bool HeaderSane() const { return m_headerSane; }
    std::uint32_t SectorSize() const { return m_sectorSize; }
    // The bytes of the file from where the document starts.
    std::size_t DocumentSize() const { return m_file.size() - std::min(m_docStart, m_file.size()); }
    const std::vector<CfbEntry>& Entries() const { return m_entries; }
    const format::Defects& DefectsFound() const { return m_defects; }
    // The reader met damage beyond a lost signature: in the header, the
    // allocation tables, the directory or a stream's chain. Chains of
    // streams are followed when the streams are read: ask after that.
    bool DamagedBeyondSignature() const;

    // The entry with that name, ignoring case, among the root storage's
    // children: an embedded document in the object pool has streams of the
    // same names, so an entry found only elsewhere is not the document's.
    const CfbEntry* Find(std::u16string_view name) const;
    // Stream entries found by their shape at every 128-byte step of the
    // file (ScanDirectoryEntries), for a directory the read did not reach.
    std::vector<CfbEntry> ScannedEntries() const;
    // The entries indexed by their id (nullptr where the directory holds
    // no entry in use).
    std::vector<const CfbEntry*> EntriesById() const;
    // Any entry with that name when the root's tree gives none (a destroyed
    // root entry); nullptr when there is none at all.
    const CfbEntry* FindAnywhere(std::u16string_view name) const;
    // The stream's bytes, following its chain in the FAT or, for a small
    // stream, in the mini-FAT. A broken chain is continued as contiguous
    // sectors (recorded as a defect). nullopt when nothing can be read.
    std::optional<std::vector<std::uint8_t>> ReadStream(const CfbEntry& entry) const;
    // The same without a copy where the stream lies in the file in one piece.
    std::optional<StreamBytes> StreamView(const CfbEntry& entry) const;
    // File ranges holding the stream's bytes, in stream order (regular
    // sectors only; a stream in the mini stream gives none).
    std::vector<ByteRange> StreamRanges(const CfbEntry& entry) const;
    // For a file whose directory is lost: every chain of the FAT that no
    // structure of the container uses, from its first sector, in file
    // order; then each chain of the mini-FAT, read from the first chain as
    // long as the used part of the mini-FAT needs; last that chain itself
    // (it may be a stream of that length). Linear in the file.
    std::vector<UnnamedStream> UnnamedStreams() const;
    // File ranges of the container's own structures: header, FAT, DIFAT,
    // directory and mini-FAT sectors.
    const std::vector<ByteRange>& StructureRanges() const { return m_structures; }

private:
    CompoundFile(std::span<const std::uint8_t> file, std::size_t docStart) : m_file(file), m_docStart(docStart) {}
    void ParseHeader();
    void LoadFat();
    void LoadDirectory();
    void LoadMiniFat();
    std::optional<std::size_t> SectorOffsetInFile(std::uint32_t sector) const;
    std::span<const std::uint8_t> SectorBytes(std::size_t offset) const;
    // Sectors of a chain; a loop or an out-of-range link ends it (defect).
    // `clean`: the chain ended with its end-of-chain mark.
    std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& fat,
                                     std::size_t limit, std::string_view what, bool* clean = nullptr) const;
    // Links in range (up to a few stray values) and, with FatMark::Needed,
    // a FAT-sector mark: a sector found by its shape must describe some FAT
    // sector, while most FAT sectors of a large file hold no such mark.
    enum class FatMark { Needed, NotNeeded };
    bool LooksLikeFatSector(std::uint32_t sector, FatMark mark) const;
    std::vector<std::uint32_t> LocateFatSectors() const;
    std::uint32_t GuessMiniFatStart(const CfbEntry& root) const;
    std::vector<std::uint32_t> StreamSectors(std::uint32_t start, std::uint64_t size) const;
    void MarkStructure(std::uint32_t sector, std::size_t offset);
    void AddDefect(DefectLevel level, std::string text) const { m_defects.Add(level, std::move(text)); }

    std::span<const std::uint8_t> m_file;
    std::size_t m_docStart = 0;
    CompoundHeader m_header;
    bool m_headerSane = false;
    std::uint32_t m_sectorSize = kSmallSectorSize;
    std::uint32_t m_miniCutoff = CompoundHeader::kMiniStreamCutoff;
    std::uint32_t m_dirStart = 0;
    std::uint32_t m_miniFatStart = 0;
    std::size_t m_sectorCount = 0;  // sectors that lie (at least partly) in the span
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<std::uint8_t> m_miniStream;
    std::vector<CfbEntry> m_entries;
    std::vector<ByteRange> m_structures;
    std::vector<bool> m_isStructure;  // by sector: FAT, directory and mini-FAT sectors
    // Sectors a walk has passed. A new walk unmarks only what the last one
    // marked: a walk costs what it visits, not the size of the file,
    // however many streams the directory lists.
    class SectorMarks {
    public:
        void Begin(std::size_t limit);
        bool Marked(std::uint32_t s) const { return m_marked[s]; }
        void Mark(std::uint32_t s) {
            m_marked[s] = true;
            m_passed.push_back(s);
        }

    private:
        std::vector<bool> m_marked;
        std::vector<std::uint32_t> m_passed;
    };
    mutable SectorMarks m_marks;
    mutable format::Defects m_defects;
};

// The entries of the sibling tree under `top` (byId as EntriesById gives
// it). Entries marked in `seen` are passed over and the others marked, so
// a walk through damaged links ends, and walks of several trees sharing
// `seen` take each entry once.
std::vector<const CfbEntry*> SiblingTree(std::uint32_t top, const std::vector<const CfbEntry*>& byId,
                                         std::vector<bool>& seen);

// Directory entries found by looking at every 128-byte step of the file
// (relative to `docStart`), for a file whose header or FAT is destroyed.
// Only stream entries are returned.
std::vector<CfbEntry> ScanDirectoryEntries(std::span<const std::uint8_t> file, std::size_t docStart);

}  // namespace format
