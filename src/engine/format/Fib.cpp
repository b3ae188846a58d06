/*
 * Reads a Word FIB out of raw bytes. FibInfo::Read copies each fixed-part field from its named
 * offset. FibFcLcb::Read fetches one (fc, lcb) pair, but only when the FIB's pair count covers
 * that pair's index and both of its values are present.
 */
#include "engine/format/Fib.h"

namespace format {

FibInfo FibInfo::Read(std::span<const std::uint8_t> bytes, std::uint64_t fibOffset) {
    const ByteReader in(bytes);
    FibInfo f;
    // Only recorded here: every field below is read relative to the start of `bytes`, not at this
    // offset.
    f.fibOffset = fibOffset;
    f.wIdent = in.U16Or(Offset::wIdent);
    f.nFib = in.U16Or(Offset::nFib);
    f.nProduct = in.U16Or(Offset::nProduct);
    f.lid = in.U16Or(Offset::lid);
    f.pnNext = in.U16Or(Offset::pnNext);
    f.flags = in.U16Or(Offset::flags);
    f.nFibBack = in.U16Or(Offset::nFibBack);
    f.lKey = in.U32Or(Offset::lKey);
    f.envr = in.U8Or(Offset::envr);
    f.flags2 = in.U8Or(Offset::flags2);
    f.chse = in.U16Or(Offset::chse);
    f.chseTables = in.U16Or(Offset::chseTables);
    f.fcMin = in.U32Or(Offset::fcMin);
    f.fcMac = in.U32Or(Offset::fcMac);
    f.csw = in.U16Or(Offset::csw);
    f.wMagicCreated = in.U16Or(Offset::wMagicCreated);
    f.wMagicRevised = in.U16Or(Offset::wMagicRevised);
    f.wMagicCreatedPrivate = in.U16Or(Offset::wMagicCreatedPrivate);
    f.wMagicRevisedPrivate = in.U16Or(Offset::wMagicRevisedPrivate);
    f.lidFE = in.U16Or(Offset::lidFE);
    f.clw = in.U16Or(Offset::clw);
    f.cbMac = in.U32Or(Offset::cbMac);
    f.lProductCreated = in.U32Or(Offset::lProductCreated);
    f.lProductRevised = in.U32Or(Offset::lProductRevised);
    f.ccpText = in.U32Or(Offset::ccpText);
    f.ccpFtn = in.U32Or(Offset::ccpFtn);
    f.ccpHdd = in.U32Or(Offset::ccpHdd);
    f.ccpMcr = in.U32Or(Offset::ccpMcr);
    f.ccpAtn = in.U32Or(Offset::ccpAtn);
    f.ccpEdn = in.U32Or(Offset::ccpEdn);
    f.ccpTxbx = in.U32Or(Offset::ccpTxbx);
    f.ccpHdrTxbx = in.U32Or(Offset::ccpHdrTxbx);
    f.pnFbpChpFirst = in.U32Or(Offset::pnFbpChpFirst);
    f.pnChpFirst = in.U32Or(Offset::pnChpFirst);
    return f;
}

std::optional<FibFcLcb> FibFcLcb::Read(std::span<const std::uint8_t> fib, Pair pair) {
    const ByteReader in(fib);
    const auto count = in.U16(Offset::cbRgFcLcb);
    // The count must exceed the pair's index, so Clx (33) needs at least 34 pairs. A count that
    // cannot be read also yields nullopt.
    if (!count || *count <= static_cast<std::uint16_t>(pair))
        return std::nullopt;
    // For Clx, fc sits at 154 + 8 * 33 = 418, and lcb follows at 422.
    const auto fc = in.U32(OffsetOf(pair));
    const auto lcb = in.U32(OffsetOf(pair) + 4);
    // An lcb of zero still passes; only bytes lying past the buffer fail here.
    if (!fc || !lcb)
        return std::nullopt;
    return FibFcLcb{*fc, *lcb};
}

}  // namespace format
