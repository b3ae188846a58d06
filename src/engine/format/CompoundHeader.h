#pragma once
// The compound-file header: the first 512 bytes of a compound file, which
// say how large its sectors are and where the allocation tables and the
// directory start. Field offsets are named once here; every reader and
// every test builder uses them.
#include "engine/format/ByteReader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace format {

inline constexpr std::array<std::uint8_t, 8> kCompoundSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Sector numbers with a meaning of their own.
inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSectorMark = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSectorMark = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;

// The sizes a reader may be told to use: the 512-byte sectors of a version 3
// file, and the 64-byte sectors of the mini stream.
inline constexpr std::uint32_t kSmallSectorSize = 512;
inline constexpr std::uint32_t kMiniSectorSize = 64;

// File offset of a sector: sector 0 starts right after the header, which
// takes one sector's room.
constexpr std::uint64_t SectorOffset(std::uint32_t sector, std::uint32_t sectorSize) {
    return (static_cast<std::uint64_t>(sector) + 1) * sectorSize;
}

struct CompoundHeader {
    struct Offset {
        static constexpr std::size_t signature = 0;
        static constexpr std::size_t minorVersion = 24;
        static constexpr std::size_t majorVersion = 26;
        static constexpr std::size_t byteOrder = 28;
        static constexpr std::size_t sectorShift = 30;
        static constexpr std::size_t miniSectorShift = 32;  // 16 bits, then a reserved word
        static constexpr std::size_t directorySectorCount = 40;
        static constexpr std::size_t fatSectorCount = 44;
        static constexpr std::size_t sectDirStart = 48;
        static constexpr std::size_t transactionSignature = 52;
        static constexpr std::size_t miniStreamCutoff = 56;
        static constexpr std::size_t miniFatStart = 60;
        static constexpr std::size_t miniFatSectorCount = 64;
        static constexpr std::size_t difatStart = 68;
        static constexpr std::size_t difatSectorCount = 72;
        static constexpr std::size_t difat = 76;
    };
    static constexpr std::size_t kBytes = 512;
    static constexpr std::size_t kDifatEntries = 109;
    static constexpr std::uint16_t kByteOrderMark = 0xFFFE;
    static constexpr std::uint16_t kMiniSectorShift = 6;
    static constexpr std::uint32_t kMiniStreamCutoff = 4096;

    std::array<std::uint8_t, 8> signature{};
    std::uint16_t minorVersion = 0;
    std::uint16_t majorVersion = 0;
    std::uint16_t byteOrder = 0;
    std::uint16_t sectorShift = 0;
    std::uint32_t miniSectorShiftAndReserved = 0;  // the mini-sector shift and the reserved word after it
    std::uint32_t fatSectorCount = 0;
    std::uint32_t sectDirStart = 0;
    std::uint32_t miniStreamCutoff = 0;
    std::uint32_t miniFatStart = 0;
    std::uint32_t miniFatSectorCount = 0;
    std::uint32_t difatStart = 0;
    std::uint32_t difatSectorCount = 0;
    std::array<std::uint32_t, kDifatEntries> difat{};

    // The header at the start of `bytes`; bytes a short file lacks read as 0.
    static CompoundHeader Read(std::span<const std::uint8_t> bytes);
    // Writes the header's fields into the first kBytes of `bytes` (the
    // reserved bytes and the directory sector count of a version 3 file stay
    // as they are); false when `bytes` is shorter.
    bool Write(std::span<std::uint8_t> bytes) const;

    bool HasSignature() const { return signature == kCompoundSignature; }
    std::uint16_t MiniSectorShift() const { return static_cast<std::uint16_t>(miniSectorShiftAndReserved); }

    // The signature at `at`. (Inline, as the tests below: searches run them
    // at every position of a file.)
    static bool SignatureAt(const ByteReader& in, std::size_t at) {
        const auto bytes = in.Slice(at, kCompoundSignature.size());
        return !bytes.empty() && std::equal(bytes.begin(), bytes.end(), kCompoundSignature.begin());
    }
    // What a header holds even when its signature is gone: the byte-order
    // mark, a sector shift of 9 or 12 and the mini-sector shift 6.
    static bool ShapeAt(const ByteReader& in, std::size_t at) {
        const auto order = in.U16(at + Offset::byteOrder);
        const auto shift = in.U16(at + Offset::sectorShift);
        const auto mini = in.U16(at + Offset::miniSectorShift);
        return order == kByteOrderMark && (shift == 9 || shift == 12) && mini == kMiniSectorShift;
    }
};

}  // namespace format
