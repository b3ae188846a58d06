#pragma once
// The Clx of a Word document, in its table stream at the FIB's fcClx: any
// number of property entries, then the piece table, which says where each
// run of character positions is stored in the document stream and whether
// it is 8-bit or 16-bit.
#include "engine/format/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace format {

// One piece descriptor (8 bytes) of the piece table.
struct PieceDescriptor {
    struct Offset {
        static constexpr std::size_t flags = 0;
        static constexpr std::size_t fc = 2;
        static constexpr std::size_t prm = 6;
    };
    static constexpr std::size_t kBytes = 8;
    static constexpr std::uint32_t kCompressed = 0x40000000;  // 8-bit Windows-1252 text
    static constexpr std::uint32_t kFcMask = 0x3FFFFFFF;

    std::uint32_t fc = 0;  // as stored: the compressed bit and the position

    static PieceDescriptor Read(std::span<const std::uint8_t> bytes);
    bool Compressed() const { return (fc & kCompressed) != 0; }
    // Byte offset of the piece's text in the document stream (a compressed
    // piece stores twice its offset).
    std::uint32_t StreamOffset() const { return Compressed() ? (fc & kFcMask) / 2 : (fc & kFcMask); }
};

// A piece resolved: character positions [cpStart, cpEnd) stored at fc.
struct Piece {
    std::uint32_t cpStart = 0;
    std::uint32_t cpEnd = 0;
    std::uint32_t fc = 0;  // byte offset in the document stream
    bool compressed = false;
};

struct Clx {
    struct Offset {
        static constexpr std::size_t type = 0;
        static constexpr std::size_t cbGrpprl = 1;  // property entry: 16-bit size of what follows
        static constexpr std::size_t grpprl = 3;
        static constexpr std::size_t lcb = 1;       // piece table: 32-bit size of the PlcPcd
        static constexpr std::size_t plcPcd = 5;
    };
    static constexpr std::uint8_t kPropertyEntry = 0x01;
    static constexpr std::uint8_t kPieceTable = 0x02;
    static constexpr std::size_t kCpBytes = 4;
    // The smallest piece table: two positions and one descriptor.
    static constexpr std::size_t kMinPlcPcdBytes = 2 * kCpBytes + PieceDescriptor::kBytes;

    // Whether `lcb` can be the size of a PlcPcd: n + 1 positions and n
    // descriptors, n at least 1.
    static constexpr bool PlausiblePlcPcdSize(std::uint32_t lcb) {
        return lcb >= kMinPlcPcdBytes && (lcb - kCpBytes) % (kCpBytes + PieceDescriptor::kBytes) == 0;
    }
};

struct ClxResult {
    std::vector<Piece> pieces;
    std::string error;  // why the table was refused; empty on success
};

// Reads the Clx. Refuses a table whose positions do not start at 0 or do
// not increase.
ClxResult ParseClx(std::span<const std::uint8_t> clx);

}  // namespace format
