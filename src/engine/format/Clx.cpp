/*
 * Parses a Clx into resolved pieces. Property entries are skipped by their 16-bit sizes until the
 * piece-table marker is reached. The PlcPcd is then size-checked and split into n + 1 positions
 * followed by n descriptors, and it must start at 0 and strictly increase. Any refusal sets an
 * error text and leaves pieces empty.
 */
#include "engine/format/Clx.h"

namespace format {

// A span too short for the field reads fc as 0, because U32Or falls back to zero.
PieceDescriptor PieceDescriptor::Read(std::span<const std::uint8_t> bytes) {
    return PieceDescriptor{ByteReader(bytes).U32Or(Offset::fc)};
}

ClxResult ParseClx(std::span<const std::uint8_t> clx) {
    ClxResult result;
    const ByteReader in(clx);
    std::size_t pos = 0;
    // Every property entry moves on by at least three bytes, so this ends.
    while (in.U8(pos + Clx::Offset::type) == Clx::kPropertyEntry) {
        const auto cb = in.U16(pos + Clx::Offset::cbGrpprl);
        if (!cb || (*cb & 0x8000)) {
            result.error = "property entry of the piece table cut off";
            return result;
        }
        pos += Clx::Offset::grpprl + *cb;
    }
    // This is also reached when the Clx ends after its property entries, because a type byte past
    // the end is nullopt and compares unequal to the marker.
    if (in.U8(pos + Clx::Offset::type) != Clx::kPieceTable) {
        result.error = "piece descriptors missing";
        return result;
    }
    const auto lcb = in.U32(pos + Clx::Offset::lcb);
    if (!lcb || !in.Fits(pos + Clx::Offset::plcPcd, *lcb)) {
        result.error = "piece descriptors cut off";
        return result;
    }
    if (!Clx::PlausiblePlcPcdSize(*lcb)) {
        result.error = "piece descriptors of impossible size";
        return result;
    }
    const ByteReader plc(in.Slice(pos + Clx::Offset::plcPcd, *lcb));
    // Bounded by the bytes the table holds.
    const std::size_t n = (*lcb - Clx::kCpBytes) / (Clx::kCpBytes + PieceDescriptor::kBytes);
    // With lcb 28, n is (28 - 4) / 12 = 2: the positions sit at bytes 0, 4 and 8, and the
    // descriptors start at pcdBase 12, at bytes 12 and 20.
    const std::size_t pcdBase = Clx::kCpBytes * (n + 1);
    if (plc.U32Or(0) != 0) {
        result.error = "first piece does not start at position 0";
        return result;
    }
    result.pieces.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t cpStart = plc.U32Or(Clx::kCpBytes * i);
        const std::uint32_t cpEnd = plc.U32Or(Clx::kCpBytes * (i + 1));
        // A zero-length or backward piece refuses the whole table, not just that piece.
        if (cpEnd <= cpStart) {
            result.pieces.clear();
            result.error = "piece positions do not increase";
            return result;
        }
        const PieceDescriptor pcd = PieceDescriptor::Read(plc.Slice(pcdBase + PieceDescriptor::kBytes * i, PieceDescriptor::kBytes));
        result.pieces.push_back({cpStart, cpEnd, pcd.StreamOffset(), pcd.Compressed()});
    }
    return result;
}

}  // namespace format
