#pragma once
// One 128-byte entry of a compound file's directory: a storage, a stream
// or the root, its place in the red-black tree of its siblings, and where
// its stream starts and how long it is.
#include "engine/format/ByteReader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace format {

struct DirectoryEntry {
    struct Offset {
        static constexpr std::size_t name = 0;  // UTF-16LE, NUL-terminated, 64 bytes
        static constexpr std::size_t nameLength = 64;  // bytes, with the closing NUL
        static constexpr std::size_t objectType = 66;
        static constexpr std::size_t colourFlag = 67;
        static constexpr std::size_t leftSibling = 68;
        static constexpr std::size_t rightSibling = 72;
        static constexpr std::size_t child = 76;
        static constexpr std::size_t classId = 80;
        static constexpr std::size_t stateBits = 96;
        static constexpr std::size_t creationTime = 100;
        static constexpr std::size_t modifiedTime = 108;
        static constexpr std::size_t startSector = 116;
        static constexpr std::size_t streamSize = 120;  // low 32 bits
        static constexpr std::size_t streamSizeHigh = 124;
    };
    static constexpr std::size_t kBytes = 128;
    static constexpr std::size_t kNameUnits = 32;
    static constexpr std::uint8_t kStorage = 1;
    static constexpr std::uint8_t kStream = 2;
    static constexpr std::uint8_t kRoot = 5;
    static constexpr std::uint8_t kRed = 0;
    static constexpr std::uint8_t kBlack = 1;
    // A sibling or child link to no entry.
    static constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
    static constexpr std::u16string_view kRootName = u"Root Entry";

    std::array<char16_t, kNameUnits> name{};
    std::uint16_t nameLength = 0;
    std::uint8_t objectType = 0;
    std::uint8_t colourFlag = 0;
    std::uint32_t leftSibling = kNoStream;
    std::uint32_t rightSibling = kNoStream;
    std::uint32_t child = kNoStream;
    std::array<std::uint8_t, 16> classId{};
    std::uint32_t startSector = 0;
    // The low 32 bits: version 3 files leave the high word undefined, and a
    // Word document's streams never need it.
    std::uint32_t streamSize = 0;

    // The entry at the start of `bytes`; bytes a short file lacks read as 0.
    static DirectoryEntry Read(std::span<const std::uint8_t> bytes);
    // Writes the entry into the first kBytes of `bytes` (state bits and
    // times stay as they are); false when `bytes` is shorter.
    bool Write(std::span<std::uint8_t> bytes) const;
    // An entry named `name` (at most kNameUnits - 1 units are kept), its
    // length set to match; links free.
    static DirectoryEntry Named(std::u16string_view name, std::uint8_t objectType);

    // The name up to its first NUL unit.
    std::u16string_view Name() const;
    // The fixed fields of an entry in use: an even name length of 4 to 64
    // bytes, a storage, stream or root, and a colour of red or black.
    static constexpr bool UsedFields(std::uint16_t nameLength, std::uint8_t objectType, std::uint8_t colourFlag) {
        return nameLength >= 4 && nameLength <= 2 * kNameUnits && nameLength % 2 == 0 &&
               (objectType == kStorage || objectType == kStream || objectType == kRoot) && colourFlag <= 1;
    }
    // The same read straight from the bytes at `at`: a quick test before a
    // whole entry is read, for a search through many places.
    static bool UsedFieldsAt(const ByteReader& in, std::size_t at) {
        return UsedFields(in.U16Or(at + Offset::nameLength), in.U8Or(at + Offset::objectType),
                          in.U8Or(at + Offset::colourFlag));
    }
    // The shape of an entry in use: its fixed fields used, and the name's
    // only NUL unit where its length says the name ends.
    bool LooksUsed() const;
};

// Case-insensitive (ASCII letters) comparison of entry names, as the
// compound file compares them.
bool SameEntryName(std::u16string_view a, std::u16string_view b);
// The order of siblings in the directory's tree: the shorter name first,
// names of one length compared unit by unit, ignoring case (ASCII letters).
// Negative, zero or positive, as a is before, the same as or after b.
int CompareEntryNames(std::u16string_view a, std::u16string_view b);

}  // namespace format
