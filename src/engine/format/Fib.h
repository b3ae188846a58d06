#pragma once
// The File Information Block at the start of a Word document stream: its
// fixed part (FibInfo: the fields of the first 116 bytes and where the FIB
// was read) and its table of (fc, lcb) pairs, which say where the
// structures of the table stream lie. Field offsets are relative to the
// FIB's start and named once here.
#include "engine/format/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace format {

struct FibInfo {
    struct Offset {
        static constexpr std::size_t wIdent = 0;
        static constexpr std::size_t nFib = 2;
        static constexpr std::size_t nProduct = 4;
        static constexpr std::size_t lid = 6;
        static constexpr std::size_t pnNext = 8;
        static constexpr std::size_t flags = 10;
        static constexpr std::size_t nFibBack = 12;
        static constexpr std::size_t lKey = 14;
        static constexpr std::size_t envr = 18;
        static constexpr std::size_t flags2 = 19;
        static constexpr std::size_t chse = 20;
        static constexpr std::size_t chseTables = 22;
        static constexpr std::size_t fcMin = 24;
        static constexpr std::size_t fcMac = 28;
        static constexpr std::size_t csw = 32;  // count of the 16-bit values that follow
        static constexpr std::size_t wMagicCreated = 34;
        static constexpr std::size_t wMagicRevised = 36;
        static constexpr std::size_t wMagicCreatedPrivate = 38;
        static constexpr std::size_t wMagicRevisedPrivate = 40;
        static constexpr std::size_t lidFE = 60;
        static constexpr std::size_t clw = 62;
        static constexpr std::size_t cbMac = 64;
        static constexpr std::size_t lProductCreated = 68;
        static constexpr std::size_t lProductRevised = 72;
        static constexpr std::size_t ccpText = 76;
        static constexpr std::size_t ccpFtn = 80;
        static constexpr std::size_t ccpHdd = 84;
        static constexpr std::size_t ccpMcr = 88;
        static constexpr std::size_t ccpAtn = 92;
        static constexpr std::size_t ccpEdn = 96;
        static constexpr std::size_t ccpTxbx = 100;
        static constexpr std::size_t ccpHdrTxbx = 104;
        static constexpr std::size_t pnFbpChpFirst = 108;
        static constexpr std::size_t pnChpFirst = 112;
    };
    static constexpr std::uint16_t kIdent = 0xA5EC;
    static constexpr std::size_t kStoredBytes = 116;
    // What a reader takes from the FIB's place: the fixed part and the first
    // of the (fc, lcb) pairs.
    static constexpr std::size_t kReadBytes = 512;
    // The letters "bj" Word writes into both 16-bit values at 34 and 36.
    static constexpr std::uint16_t kMagicBj = 0x6A62;
    // The count of 16-bit values after the fixed part, in every Word 97-2003 FIB.
    static constexpr std::uint16_t kCswWord97 = 0x000E;
    // Versions from Word 97 (0xC1, some writers 0xC0) to Word 2003.
    static constexpr std::uint16_t kFirstWord97Version = 0x00C0;
    static constexpr std::uint16_t kLastWord97Version = 0x0112;
    // Bits of the flags word.
    static constexpr std::uint16_t kComplex = 0x0004;     // fast-saved: the text is in pieces
    static constexpr std::uint16_t kHasPic = 0x0008;
    static constexpr std::uint16_t kEncrypted = 0x0100;
    static constexpr std::uint16_t kWhichTblStm = 0x0200;  // 1Table, not 0Table

    // File offset at which this FIB was read. Kept at full width, so a FIB
    // beyond 64 KiB is read where it really is.
    std::uint64_t fibOffset = 0;
    std::uint16_t wIdent = 0;
    std::uint16_t nFib = 0;
    std::uint16_t nProduct = 0;
    std::uint16_t lid = 0;
    std::uint16_t pnNext = 0;
    std::uint16_t flags = 0;
    std::uint16_t nFibBack = 0;
    std::uint32_t lKey = 0;
    std::uint8_t envr = 0;
    std::uint8_t flags2 = 0;
    std::uint16_t chse = 0;
    std::uint16_t chseTables = 0;
    std::uint32_t fcMin = 0;
    std::uint32_t fcMac = 0;
    std::uint16_t csw = 0;
    std::uint16_t wMagicCreated = 0;
    std::uint16_t wMagicRevised = 0;
    std::uint16_t wMagicCreatedPrivate = 0;
    std::uint16_t wMagicRevisedPrivate = 0;
    std::uint16_t lidFE = 0;
    std::uint16_t clw = 0;
    std::uint32_t cbMac = 0;
    std::uint32_t lProductCreated = 0;
    std::uint32_t lProductRevised = 0;
    std::uint32_t ccpText = 0;
    std::uint32_t ccpFtn = 0;
    std::uint32_t ccpHdd = 0;
    std::uint32_t ccpMcr = 0;
    std::uint32_t ccpAtn = 0;
    std::uint32_t ccpEdn = 0;
    std::uint32_t ccpTxbx = 0;
    std::uint32_t ccpHdrTxbx = 0;
    std::uint32_t pnFbpChpFirst = 0;
    std::uint32_t pnChpFirst = 0;

    // The FIB at the start of `bytes`, read at file offset `fibOffset`;
    // bytes that are not there read as 0.
    static FibInfo Read(std::span<const std::uint8_t> bytes, std::uint64_t fibOffset);

    bool HasIdent() const { return wIdent == kIdent; }
    bool IsComplex() const { return (flags & kComplex) != 0; }
    bool HasPictures() const { return (flags & kHasPic) != 0; }
    bool IsEncrypted() const { return (flags & kEncrypted) != 0; }
    bool UsesTable1() const { return (flags & kWhichTblStm) != 0; }

    // The identifier and the two "bj" values: what a scan for a FIB looks
    // for. (Inline, as the next: searches run them at every position.)
    static bool ScanMarkersAt(const ByteReader& in, std::size_t at) {
        return in.U16(at + Offset::wIdent) == kIdent && in.U16(at + Offset::wMagicCreated) == kMagicBj &&
               in.U16(at + Offset::wMagicRevised) == kMagicBj;
    }
    // The identifier, a Word 97-2003 version and the count of 16-bit values:
    // a FIB whatever program wrote it (only Word writes the "bj" values).
    static bool Word97MarkersAt(const ByteReader& in, std::size_t at) {
        const auto nFib = in.U16(at + Offset::nFib);
        return in.U16(at + Offset::wIdent) == kIdent && nFib && *nFib >= kFirstWord97Version &&
               *nFib <= kLastWord97Version && in.U16(at + Offset::csw) == kCswWord97;
    }

    bool operator==(const FibInfo&) const = default;
};

// One (fc, lcb) pair of the FIB: where a structure lies in the table stream
// and how many bytes it takes.
struct FibFcLcb {
    struct Offset {
        static constexpr std::size_t cbRgFcLcb = 152;  // number of pairs
        static constexpr std::size_t rgFcLcb = 154;    // the first pair
    };
    static constexpr std::size_t kPairBytes = 8;
    // The pairs the engine reads, by their index.
    enum class Pair : std::uint16_t { Clx = 33 };

    std::uint32_t fc = 0;
    std::uint32_t lcb = 0;

    static constexpr std::size_t OffsetOf(Pair pair) {
        return Offset::rgFcLcb + kPairBytes * static_cast<std::size_t>(pair);
    }
    // The pair, when the FIB's count of pairs includes it and its bytes are there.
    static std::optional<FibFcLcb> Read(std::span<const std::uint8_t> fib, Pair pair);
};

}  // namespace format
