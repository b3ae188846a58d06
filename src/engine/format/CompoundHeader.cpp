/*
 * Converts the 512-byte compound-file header between raw bytes and CompoundHeader fields. Read and
 * Write walk the same fields in the same order through the shared Offset table, so a header that
 * is read and then written keeps each field it models at its offset.
 */
#include "engine/format/CompoundHeader.h"

#include "engine/format/ByteWriter.h"

#include <algorithm>

namespace format {

CompoundHeader CompoundHeader::Read(std::span<const std::uint8_t> bytes) {
    const ByteReader in(bytes);
    CompoundHeader h;
    // Upto can return fewer than eight bytes when the input is short; the rest of the signature
    // array then stays zero.
    const auto signature = in.Upto(Offset::signature, h.signature.size());
    std::copy(signature.begin(), signature.end(), h.signature.begin());
    h.minorVersion = in.U16Or(Offset::minorVersion);
    h.majorVersion = in.U16Or(Offset::majorVersion);
    h.byteOrder = in.U16Or(Offset::byteOrder);
    h.sectorShift = in.U16Or(Offset::sectorShift);
    // Reads 32 bits so the reserved word after the 16-bit shift is kept, and Write puts it back
    // unchanged.
    h.miniSectorShiftAndReserved = in.U32Or(Offset::miniSectorShift);
    h.fatSectorCount = in.U32Or(Offset::fatSectorCount);
    h.sectDirStart = in.U32Or(Offset::sectDirStart);
    h.miniStreamCutoff = in.U32Or(Offset::miniStreamCutoff);
    h.miniFatStart = in.U32Or(Offset::miniFatStart);
    h.miniFatSectorCount = in.U32Or(Offset::miniFatSectorCount);
    h.difatStart = in.U32Or(Offset::difatStart);
    h.difatSectorCount = in.U32Or(Offset::difatSectorCount);
    // The 109 header DIFAT slots sit four bytes apart, from byte 76 through byte 511.
    for (std::size_t i = 0; i < h.difat.size(); ++i)
        h.difat[i] = in.U32Or(Offset::difat + 4 * i);
    return h;
}

bool CompoundHeader::Write(std::span<std::uint8_t> bytes) const {
    // Nothing is written unless the whole header fits.
    if (bytes.size() < kBytes)
        return false;
    ByteWriter out(bytes);
    out.Bytes(Offset::signature, signature);
    out.U16(Offset::minorVersion, minorVersion);
    out.U16(Offset::majorVersion, majorVersion);
    out.U16(Offset::byteOrder, byteOrder);
    out.U16(Offset::sectorShift, sectorShift);
    out.U32(Offset::miniSectorShift, miniSectorShiftAndReserved);
    out.U32(Offset::fatSectorCount, fatSectorCount);
    out.U32(Offset::sectDirStart, sectDirStart);
    out.U32(Offset::miniStreamCutoff, miniStreamCutoff);
    out.U32(Offset::miniFatStart, miniFatStart);
    out.U32(Offset::miniFatSectorCount, miniFatSectorCount);
    out.U32(Offset::difatStart, difatStart);
    out.U32(Offset::difatSectorCount, difatSectorCount);
    for (std::size_t i = 0; i < difat.size(); ++i)
        out.U32(Offset::difat + 4 * i, difat[i]);
    return true;
}

}  // namespace format
