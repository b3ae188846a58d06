#include "engine/text/DocumentStart.h"

#include "engine/format/CompoundHeader.h"
#include "engine/format/DirectoryEntry.h"
#include "engine/format/Fib.h"

#include <algorithm>
#include <array>
#include <optional>

namespace doctext {
namespace {

using format::CompoundHeader;
using format::FibInfo;

// The root directory entry's name as its first bytes read: UTF-16LE and
// the closing NUL.
constexpr auto kRootNameBytes = [] {
    constexpr std::u16string_view name = format::DirectoryEntry::kRootName;
    std::array<std::uint8_t, 2 * (name.size() + 1)> bytes{};
    for (std::size_t i = 0; i < name.size(); ++i)
        bytes[2 * i] = static_cast<std::uint8_t>(name[i]);
    return bytes;
}();

std::optional<std::size_t> FirstRootEntry(std::span<const std::uint8_t> file) {
    const auto at = std::search(file.begin(), file.end(), kRootNameBytes.begin(), kRootNameBytes.end());
    if (at == file.end())
        return std::nullopt;
    return static_cast<std::size_t>(at - file.begin());
}

}  // namespace

DocumentStart FindDocumentStart(std::span<const std::uint8_t> file) {
    const format::ByteReader in(file);
    if (CompoundHeader::SignatureAt(in, 0) || CompoundHeader::ShapeAt(in, 0))
        return {0, StartEvidence::AtZero};
    std::size_t firstFib = file.size();
    constexpr auto kIdentLow = static_cast<std::uint8_t>(FibInfo::kIdent & 0xFF);
    for (std::size_t p = 0; p + FibInfo::Offset::wMagicRevised + 2 <= file.size(); ++p)
        if (file[p] == kIdentLow && FibInfo::Word97MarkersAt(in, p)) {
            firstFib = p;
            break;
        }
    // A header later in the file starts the document only when no FIB comes
    // before it: a document whose own header is destroyed can still hold an
    // embedded compound file further on. Each test looks at a fixed window.
    constexpr auto kByteOrderLow = static_cast<std::uint8_t>(CompoundHeader::kByteOrderMark & 0xFF);
    for (std::size_t p = 1; p + CompoundHeader::kBytes <= file.size() && p < firstFib; ++p) {
        if (file[p] == format::kCompoundSignature[0] && CompoundHeader::SignatureAt(in, p))
            return {p, StartEvidence::Signature};
        if (file[p + CompoundHeader::Offset::byteOrder] == kByteOrderLow && CompoundHeader::ShapeAt(in, p))
            return {p, StartEvidence::HeaderShape};
    }
    constexpr std::size_t kSector = format::kSmallSectorSize;
    if (firstFib < file.size() && firstFib % kSector != 0 && firstFib >= kSector) {
        // The directory's first sector starts with the root entry, so the
        // root entry lies a whole number of sectors after the document's
        // start. A FIB off the sector grid with the root entry on it lies in
        // the mini stream of a small document that starts at 0.
        const auto root = FirstRootEntry(file);
        if (!root || (*root + kSector - firstFib % kSector) % kSector == 0)
            return {firstFib - kSector, StartEvidence::Fib};
    }
    return {0, StartEvidence::None};
}

}  // namespace doctext
