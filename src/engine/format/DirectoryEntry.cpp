#include "engine/format/DirectoryEntry.h"

#include <algorithm>

namespace format {
namespace {

char16_t FoldCase(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

DirectoryEntry DirectoryEntry::Read(std::span<const std::uint8_t> bytes) {
    const ByteReader in(bytes);
    DirectoryEntry e;
    for (std::size_t i = 0; i < e.name.size(); ++i)
        e.name[i] = static_cast<char16_t>(in.U16Or(Offset::name + 2 * i));
    e.nameLength = in.U16Or(Offset::nameLength);
    e.objectType = in.U8Or(Offset::objectType);
    e.colourFlag = in.U8Or(Offset::colourFlag);
    e.leftSibling = in.U32Or(Offset::leftSibling);
    e.rightSibling = in.U32Or(Offset::rightSibling);
    e.child = in.U32Or(Offset::child);
    const auto classId = in.Upto(Offset::classId, e.classId.size());
    std::copy(classId.begin(), classId.end(), e.classId.begin());
    e.startSector = in.U32Or(Offset::startSector);
    e.streamSize = in.U32Or(Offset::streamSize);
    return e;
}

std::u16string_view DirectoryEntry::Name() const {
    const std::u16string_view all(name.data(), name.size());
    return all.substr(0, std::min(all.find(u'\0'), all.size()));
}

bool DirectoryEntry::LooksUsed() const {
    return UsedFields(nameLength, objectType, colourFlag) && Name().size() == nameLength / 2u - 1;
}

bool SameEntryName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldCase(x) == FoldCase(y);
           });
}

}  // namespace format
