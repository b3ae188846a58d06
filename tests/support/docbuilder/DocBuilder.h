#pragma once
// The one builder of test documents, for every test and for the fuzz
// seeds. Three levels, all placing fields at the offsets the format layer
// names:
//   DocBuilder  bytes placed one by one where a case needs them (header,
//               FIBs, text, directory entries), as the engine's fixed
//               places read them;
//   CfbBuilder  a well-formed compound file with a FAT, a directory and a
//               mini stream, for the readers that follow chains;
//   WordParts   a Word document stream and its table stream, with the text
//               in pieces and a piece table.
#include "engine/format/Clx.h"
#include "engine/format/CompoundHeader.h"
#include "engine/format/DirectoryEntry.h"
#include "engine/format/Fib.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testdoc {

using Bytes = std::vector<std::uint8_t>;
using format::CompoundHeader;
using format::DirectoryEntry;
using format::FibFcLcb;
using format::FibInfo;

inline void PutU8(Bytes& b, std::size_t at, std::uint8_t v) {
    if (b.size() < at + 1)
        b.resize(at + 1);
    b[at] = v;
}
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    PutU8(b, at, static_cast<std::uint8_t>(v));
    PutU8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutU16(b, at, static_cast<std::uint16_t>(v));
    PutU16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
inline void PutBytes(Bytes& b, std::size_t at, std::string_view bytes) {
    if (b.size() < at + bytes.size())
        b.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
inline void PutUtf16(Bytes& b, std::size_t at, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        PutU16(b, at + 2 * i, text[i]);
}

inline std::string operator""_b(const char* s, std::size_t n) { return std::string(s, n); }
inline Bytes Ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The FIB fields the engine's fixed places read.
struct Fib {
    std::uint16_t ident = FibInfo::kIdent;
    std::uint16_t flags = 0;
    std::uint32_t fcMac = 0;
    std::uint32_t ccpText = 0;
    std::uint32_t ccpHdd = 0;
    bool magic = true;  // the "bj" values the scan looks for
};

inline void PutFib(Bytes& b, std::size_t at, const Fib& f) {
    PutU16(b, at + FibInfo::Offset::wIdent, f.ident);
    PutU16(b, at + FibInfo::Offset::flags, f.flags);
    PutU32(b, at + FibInfo::Offset::fcMac, f.fcMac);
    if (f.magic) {
        PutU16(b, at + FibInfo::Offset::wMagicCreated, FibInfo::kMagicBj);
        PutU16(b, at + FibInfo::Offset::wMagicRevised, FibInfo::kMagicBj);
    }
    PutU32(b, at + FibInfo::Offset::ccpText, f.ccpText);
    PutU32(b, at + FibInfo::Offset::ccpHdd, f.ccpHdd);
}

class DocBuilder {
public:
    // Signature, sector shift and the directory's first sector.
    DocBuilder& Header(std::uint32_t sectDirStart, std::uint16_t sectorShift = 9) {
        PutBytes(m_bytes, CompoundHeader::Offset::signature,
                 std::string_view(reinterpret_cast<const char*>(format::kCompoundSignature.data()),
                                  format::kCompoundSignature.size()));
        PutU16(m_bytes, CompoundHeader::Offset::sectorShift, sectorShift);
        PutU32(m_bytes, CompoundHeader::Offset::sectDirStart, sectDirStart);
        return Pad(CompoundHeader::kBytes);
    }
    DocBuilder& FibAt(std::size_t at, const Fib& f) {
        Pad(at + FibInfo::kReadBytes);
        PutFib(m_bytes, at, f);
        return *this;
    }
    DocBuilder& Put(std::size_t at, std::string_view bytes) {
        PutBytes(m_bytes, at, bytes);
        return *this;
    }
    DocBuilder& Utf16At(std::size_t at, std::u16string_view text) {
        PutUtf16(m_bytes, at, text);
        return *this;
    }
    // A directory entry of 128 bytes (a root entry unless told otherwise).
    DocBuilder& EntryAt(std::size_t at, std::u16string_view name, std::uint32_t start = 0, std::uint32_t size = 0,
                        std::uint8_t type = DirectoryEntry::kRoot) {
        Pad(at + DirectoryEntry::kBytes);
        PutUtf16(m_bytes, at + DirectoryEntry::Offset::name, name);
        PutU16(m_bytes, at + DirectoryEntry::Offset::nameLength, static_cast<std::uint16_t>(2 * name.size() + 2));
        PutU8(m_bytes, at + DirectoryEntry::Offset::objectType, type);
        PutU32(m_bytes, at + DirectoryEntry::Offset::startSector, start);
        PutU32(m_bytes, at + DirectoryEntry::Offset::streamSize, size);
        return *this;
    }
    DocBuilder& Pad(std::size_t size) {
        if (m_bytes.size() < size)
            m_bytes.resize(size);
        return *this;
    }
    DocBuilder& Fill(std::size_t at, std::size_t count, std::uint8_t value) {
        Pad(at + count);
        std::fill_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), count, value);
        return *this;
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The usual shape of the engine's cases: header with the directory at
// sector 7 (offset 4096), FIB at 512, text at 1536, header/footer text
// right after it, and the picture stream (directory entry 1) at sector 9
// (offset 5120).
struct SimpleDoc {
    std::string text{};
    std::string headerFooter{};
    std::uint16_t flags = 0;
    std::string pictures{};
    std::u16string rootName = std::u16string(DirectoryEntry::kRootName);
};

constexpr std::size_t kFibAt = 512;
constexpr std::size_t kTextAt = 1536;
constexpr std::uint32_t kDirSector = 7;
constexpr std::uint32_t kPictureSector = 9;

inline std::size_t SectorAt(std::uint32_t sector) {
    return static_cast<std::size_t>(format::SectorOffset(sector, format::kSmallSectorSize));
}

inline DocBuilder Simple(const SimpleDoc& d) {
    DocBuilder b;
    b.Header(kDirSector);
    // As Word counts it: ccpHdd is one less than the header/footer bytes.
    const auto hddBytes = static_cast<std::uint32_t>(d.headerFooter.size());
    b.FibAt(kFibAt, {.flags = d.flags,
                     .fcMac = static_cast<std::uint32_t>(kTextAt - kFibAt + d.text.size() + hddBytes),
                     .ccpText = static_cast<std::uint32_t>(d.text.size()),
                     .ccpHdd = hddBytes ? hddBytes - 1 : 0});
    b.Put(kTextAt, d.text).Put(kTextAt + d.text.size(), d.headerFooter);
    b.EntryAt(SectorAt(kDirSector), d.rootName);
    b.EntryAt(SectorAt(kDirSector) + DirectoryEntry::kBytes, u"Data", kPictureSector,
              static_cast<std::uint32_t>(d.pictures.size()));
    b.Put(SectorAt(kPictureSector), d.pictures);
    return b;
}

// The smallest source the repair road takes: signature, a FIB at 512 whose
// text of 6 bytes ends at fcMac 518, and "Hello\r" at 1024.
inline Bytes GoodSource() {
    DocBuilder b;
    b.Header(0).FibAt(kFibAt, {.fcMac = 518, .ccpText = 6, .magic = false}).Put(1024, "Hello\r").Pad(1536);
    return b.bytes();
}

// The same with its FIB cleared: nothing leads to the text, and it is too
// short to be carved.
inline Bytes DamagedSource() {
    Bytes b = GoodSource();
    std::fill_n(b.begin() + kFibAt, FibInfo::kStoredBytes, std::uint8_t{0});
    return b;
}

// A well-formed compound file: one FAT sector, the directory, a mini stream
// for the streams under the cut-off and whole sectors for the others, laid
// out in that order after the header.
struct Layout {
    // The FAT sector is named from a DIFAT sector instead of the header.
    bool fatThroughDifat = false;
};

class CfbBuilder {
public:
    void Add(std::u16string name, Bytes data) { m_streams.push_back({std::move(name), std::move(data)}); }

    // First sector of each stream after Build, by index of Add.
    std::vector<std::uint32_t> startSectors;
    std::uint32_t fatSector = 0, dirSector = 0;

    Bytes Build(Layout layout = {}) {
        constexpr std::size_t S = format::kSmallSectorSize;
        constexpr std::size_t M = format::kMiniSectorSize;
        constexpr std::size_t kCutoff = CompoundHeader::kMiniStreamCutoff;
        constexpr std::size_t kPerFat = S / 4;
        constexpr std::size_t kPerDir = S / DirectoryEntry::kBytes;
        std::vector<std::uint32_t> fat;
        std::vector<Bytes> sectors;
        auto alloc = [&](std::size_t count) {
            const auto first = static_cast<std::uint32_t>(sectors.size());
            for (std::size_t i = 0; i < count; ++i) {
                sectors.emplace_back(S, 0);
                fat.push_back(i + 1 < count ? first + static_cast<std::uint32_t>(i) + 1 : format::kEndOfChain);
            }
            return first;
        };
        std::uint32_t difat = format::kEndOfChain;
        if (layout.fatThroughDifat) {
            difat = alloc(1);
            fat[difat] = format::kDifatSectorMark;
        }
        fatSector = alloc(1);
        fat[fatSector] = format::kFatSectorMark;
        const std::size_t entries = m_streams.size() + 1;
        dirSector = alloc((entries + kPerDir - 1) / kPerDir);
        Bytes mini;
        std::vector<std::uint32_t> miniFat;
        startSectors.assign(m_streams.size(), format::kEndOfChain);
        for (std::size_t i = 0; i < m_streams.size(); ++i) {
            const Bytes& d = m_streams[i].data;
            if (d.size() >= kCutoff || d.empty())
                continue;
            const std::size_t count = (d.size() + M - 1) / M;
            const auto first = static_cast<std::uint32_t>(miniFat.size());
            for (std::size_t k = 0; k < count; ++k)
                miniFat.push_back(k + 1 < count ? first + static_cast<std::uint32_t>(k) + 1 : format::kEndOfChain);
            startSectors[i] = first;
            mini.insert(mini.end(), d.begin(), d.end());
            mini.resize(miniFat.size() * M, 0);
        }
        std::uint32_t miniFatSector = format::kEndOfChain, miniStreamStart = format::kEndOfChain;
        if (!miniFat.empty()) {
            miniFatSector = alloc(1);
            for (std::size_t k = 0; k < kPerFat; ++k)
                PutU32(sectors[miniFatSector], 4 * k, k < miniFat.size() ? miniFat[k] : format::kFreeSector);
            miniStreamStart = alloc((mini.size() + S - 1) / S);
            for (std::size_t k = 0; k < mini.size(); ++k)
                sectors[miniStreamStart + k / S][k % S] = mini[k];
        }
        for (std::size_t i = 0; i < m_streams.size(); ++i) {
            const Bytes& d = m_streams[i].data;
            if (d.size() < kCutoff)
                continue;
            startSectors[i] = alloc((d.size() + S - 1) / S);
            for (std::size_t k = 0; k < d.size(); ++k)
                sectors[startSectors[i] + k / S][k % S] = d[k];
        }
        for (std::size_t k = 0; k < kPerFat; ++k)
            PutU32(sectors[fatSector], 4 * k, k < fat.size() ? fat[k] : format::kFreeSector);
        // Directory: the root, then the streams as a right-leaning chain of
        // siblings under it.
        auto writeEntry = [&](std::size_t index, const std::u16string& name, std::uint8_t type, std::uint32_t right,
                              std::uint32_t child, std::uint32_t start, std::uint32_t size) {
            Bytes& sec = sectors[dirSector + index / kPerDir];
            const std::size_t base = (index % kPerDir) * DirectoryEntry::kBytes;
            PutUtf16(sec, base + DirectoryEntry::Offset::name, name);
            PutU16(sec, base + DirectoryEntry::Offset::nameLength, static_cast<std::uint16_t>(2 * (name.size() + 1)));
            sec[base + DirectoryEntry::Offset::objectType] = type;
            sec[base + DirectoryEntry::Offset::colourFlag] = 1;
            PutU32(sec, base + DirectoryEntry::Offset::leftSibling, format::kFreeSector);
            PutU32(sec, base + DirectoryEntry::Offset::rightSibling, right);
            PutU32(sec, base + DirectoryEntry::Offset::child, child);
            PutU32(sec, base + DirectoryEntry::Offset::startSector, start);
            PutU32(sec, base + DirectoryEntry::Offset::streamSize, size);
        };
        writeEntry(0, std::u16string(DirectoryEntry::kRootName), DirectoryEntry::kRoot, format::kFreeSector,
                   m_streams.empty() ? format::kFreeSector : 1, miniStreamStart, static_cast<std::uint32_t>(mini.size()));
        for (std::size_t i = 0; i < m_streams.size(); ++i)
            writeEntry(i + 1, m_streams[i].name, DirectoryEntry::kStream,
                       i + 1 < m_streams.size() ? static_cast<std::uint32_t>(i + 2) : format::kFreeSector,
                       format::kFreeSector, startSectors[i], static_cast<std::uint32_t>(m_streams[i].data.size()));
        using H = CompoundHeader::Offset;
        Bytes header(CompoundHeader::kBytes, 0);
        std::copy(format::kCompoundSignature.begin(), format::kCompoundSignature.end(), header.begin());
        PutU16(header, H::minorVersion, 0x3E);
        PutU16(header, H::majorVersion, 3);
        PutU16(header, H::byteOrder, CompoundHeader::kByteOrderMark);
        PutU16(header, H::sectorShift, 9);
        PutU16(header, H::miniSectorShift, CompoundHeader::kMiniSectorShift);
        PutU32(header, H::fatSectorCount, 1);
        PutU32(header, H::sectDirStart, dirSector);
        PutU32(header, H::miniStreamCutoff, CompoundHeader::kMiniStreamCutoff);
        PutU32(header, H::miniFatStart, miniFatSector);
        PutU32(header, H::miniFatSectorCount, miniFat.empty() ? 0 : 1);
        for (std::size_t k = 0; k < CompoundHeader::kDifatEntries; ++k)
            PutU32(header, H::difat + 4 * k, format::kFreeSector);
        if (layout.fatThroughDifat) {
            PutU32(header, H::difatStart, difat);
            PutU32(header, H::difatSectorCount, 1);
            for (std::size_t k = 0; k < kPerFat; ++k)
                PutU32(sectors[difat], 4 * k, format::kFreeSector);
            PutU32(sectors[difat], 0, fatSector);
            PutU32(sectors[difat], 4 * (kPerFat - 1), format::kEndOfChain);
        } else {
            PutU32(header, H::difatStart, format::kEndOfChain);
            PutU32(header, H::difat, fatSector);
        }
        Bytes out = header;
        for (const auto& sec : sectors)
            out.insert(out.end(), sec.begin(), sec.end());
        return out;
    }

private:
    struct Stream {
        std::u16string name;
        Bytes data;
    };
    std::vector<Stream> m_streams;
};

// A Word document stream (a Word 97 FIB, the text in pieces, 8-bit or
// 16-bit, stored in the reverse of their text order so that assembling in
// storage order would show) and its table stream (16 other bytes, then a
// Clx with one property entry before the piece table).
struct PieceSpec {
    std::u16string text;
    bool compressed = true;
};

struct WordParts {
    Bytes wordDocument;
    Bytes table;
};

inline constexpr std::uint32_t kPieceTextStart = 1024;
inline constexpr std::uint32_t kClxAt = 16;

inline WordParts MakeWordParts(const std::vector<PieceSpec>& pieces, std::uint16_t flags = FibInfo::kWhichTblStm) {
    using F = FibInfo::Offset;
    using format::Clx;
    using format::PieceDescriptor;
    WordParts parts;
    Bytes& wd = parts.wordDocument;
    wd.assign(kPieceTextStart, 0);
    PutU16(wd, F::wIdent, FibInfo::kIdent);
    PutU16(wd, F::nFib, 0xC1);
    PutU16(wd, F::flags, flags);
    PutU16(wd, F::csw, FibInfo::kCswWord97);
    PutU16(wd, F::wMagicCreated, FibInfo::kMagicBj);
    PutU16(wd, F::wMagicRevised, FibInfo::kMagicBj);
    PutU16(wd, F::clw, 22);
    PutU16(wd, FibFcLcb::Offset::cbRgFcLcb, 93);
    std::vector<std::uint32_t> fcs(pieces.size());
    std::uint32_t cp = 0;
    for (const auto& p : pieces)
        cp += static_cast<std::uint32_t>(p.text.size());
    for (std::size_t i = pieces.size(); i-- > 0;) {
        const auto& p = pieces[i];
        const auto at = static_cast<std::uint32_t>(wd.size());
        fcs[i] = p.compressed ? (at * 2) | PieceDescriptor::kCompressed : at;
        for (char16_t c : p.text) {
            wd.push_back(static_cast<std::uint8_t>(c));
            if (!p.compressed)
                wd.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    }
    PutU32(wd, F::fcMin, kPieceTextStart);
    PutU32(wd, F::fcMac, static_cast<std::uint32_t>(wd.size()));
    PutU32(wd, F::ccpText, cp);
    if (wd.size() < CompoundHeader::kMiniStreamCutoff)
        wd.resize(CompoundHeader::kMiniStreamCutoff, 0);
    Bytes& t = parts.table;
    t.assign(kClxAt, 0xAA);
    // A property entry of three bytes.
    t.push_back(Clx::kPropertyEntry);
    PutU16(t, t.size(), 3);
    t.insert(t.end(), {0x11, 0x22, 0x33});
    t.push_back(Clx::kPieceTable);
    const auto lcb = static_cast<std::uint32_t>(Clx::kCpBytes * (pieces.size() + 1) + PieceDescriptor::kBytes * pieces.size());
    const std::size_t lcbAt = t.size();
    t.resize(t.size() + 4 + lcb, 0);
    PutU32(t, lcbAt, lcb);
    std::size_t at = lcbAt + 4;
    cp = 0;
    for (const auto& p : pieces) {
        PutU32(t, at, cp);
        at += Clx::kCpBytes;
        cp += static_cast<std::uint32_t>(p.text.size());
    }
    PutU32(t, at, cp);
    at += Clx::kCpBytes;
    for (std::size_t i = 0; i < pieces.size(); ++i, at += PieceDescriptor::kBytes)
        PutU32(t, at + PieceDescriptor::Offset::fc, fcs[i]);
    PutU32(wd, FibFcLcb::OffsetOf(FibFcLcb::Pair::Clx), kClxAt);
    PutU32(wd, FibFcLcb::OffsetOf(FibFcLcb::Pair::Clx) + 4, static_cast<std::uint32_t>(t.size() - kClxAt));
    t.resize(std::max<std::size_t>(t.size(), CompoundHeader::kMiniStreamCutoff), 0);
    return parts;
}

// A whole Word document: its two streams in a compound file.
struct BuiltDoc {
    Bytes file;
    std::uint64_t fibOffset = 0;  // where its document stream, and the FIB, start
    std::uint32_t wordDocumentSector = 0;
    std::uint32_t tableSector = 0;
};

inline BuiltDoc WordDocument(const std::vector<PieceSpec>& pieces, std::uint16_t flags = FibInfo::kWhichTblStm) {
    const WordParts parts = MakeWordParts(pieces, flags);
    CfbBuilder b;
    b.Add(u"WordDocument", parts.wordDocument);
    b.Add((flags & FibInfo::kWhichTblStm) ? u"1Table" : u"0Table", parts.table);
    BuiltDoc doc;
    doc.file = b.Build();
    doc.wordDocumentSector = b.startSectors[0];
    doc.tableSector = b.startSectors[1];
    doc.fibOffset = SectorAt(doc.wordDocumentSector);
    return doc;
}

}  // namespace testdoc
