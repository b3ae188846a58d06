#include "engine/format/CompoundHeader.h"

#include <algorithm>

namespace format {

CompoundHeader CompoundHeader::Read(std::span<const std::uint8_t> bytes) {
    const ByteReader in(bytes);
    CompoundHeader h;
    const auto signature = in.Upto(Offset::signature, h.signature.size());
    std::copy(signature.begin(), signature.end(), h.signature.begin());
    h.minorVersion = in.U16Or(Offset::minorVersion);
    h.majorVersion = in.U16Or(Offset::majorVersion);
    h.byteOrder = in.U16Or(Offset::byteOrder);
    h.sectorShift = in.U16Or(Offset::sectorShift);
    h.miniSectorShiftAndReserved = in.U32Or(Offset::miniSectorShift);
    h.fatSectorCount = in.U32Or(Offset::fatSectorCount);
    h.sectDirStart = in.U32Or(Offset::sectDirStart);
    h.miniStreamCutoff = in.U32Or(Offset::miniStreamCutoff);
    h.miniFatStart = in.U32Or(Offset::miniFatStart);
    h.miniFatSectorCount = in.U32Or(Offset::miniFatSectorCount);
    h.difatStart = in.U32Or(Offset::difatStart);
    h.difatSectorCount = in.U32Or(Offset::difatSectorCount);
    for (std::size_t i = 0; i < h.difat.size(); ++i)
        h.difat[i] = in.U32Or(Offset::difat + 4 * i);
    return h;
}

}  // namespace format
