/*
 * Reads and writes 128-byte directory entries through the Offset table. It also builds new named
 * entries, and checks whether an entry's fields look like one in use. Two helpers compare names by
 * folding ASCII case only, as the sibling tree requires.
 */
#include "engine/format/DirectoryEntry.h"

#include "engine/format/ByteWriter.h"

#include <algorithm>

namespace format {
namespace {

// Only a to z are folded; every other unit, non-ASCII letters included, compares as it is.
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

bool DirectoryEntry::Write(std::span<std::uint8_t> bytes) const {
    if (bytes.size() < kBytes)
        return false;
    ByteWriter out(bytes);
    for (std::size_t i = 0; i < name.size(); ++i)
        out.U16(Offset::name + 2 * i, name[i]);
    out.U16(Offset::nameLength, nameLength);
    out.U8(Offset::objectType, objectType);
    out.U8(Offset::colourFlag, colourFlag);
    out.U32(Offset::leftSibling, leftSibling);
    out.U32(Offset::rightSibling, rightSibling);
    out.U32(Offset::child, child);
    out.Bytes(Offset::classId, classId);
    out.U32(Offset::startSector, startSector);
    out.U32(Offset::streamSize, streamSize);
    // The high size word is always written as 0, since the 32-bit streamSize is all this type
    // holds.
    out.U32(Offset::streamSizeHigh, 0);
    return true;
}

DirectoryEntry DirectoryEntry::Named(std::u16string_view name, std::uint8_t objectType) {
    DirectoryEntry e;
    // Cuts to 31 units so a NUL always follows the name.
    const std::size_t units = std::min(name.size(), kNameUnits - 1);
    std::copy_n(name.begin(), units, e.name.begin());
    // The length is in bytes, with the NUL included: "Root Entry" has 10 units, so its length is
    // 22.
    e.nameLength = static_cast<std::uint16_t>(2 * (units + 1));
    e.objectType = objectType;
    e.colourFlag = kBlack;
    return e;
}

std::u16string_view DirectoryEntry::Name() const {
    const std::u16string_view all(name.data(), name.size());
    // With no NUL, find gives npos and all 32 units are returned.
    return all.substr(0, std::min(all.find(u'\0'), all.size()));
}

bool DirectoryEntry::LooksUsed() const {
    // The units before the first NUL must match the stated length: a length of 22 needs exactly
    // 10.
    return UsedFields(nameLength, objectType, colourFlag) && Name().size() == nameLength / 2u - 1;
}

bool SameEntryName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return FoldCase(x) == FoldCase(y);
           });
}

int CompareEntryNames(std::u16string_view a, std::u16string_view b) {
    // Length decides first, so "Z" comes before "AA" whatever the letters are.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace format
