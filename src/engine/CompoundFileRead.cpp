// The compound-file header and the first directory entries, read at the
// places the header gives, with 512-byte sectors whatever the header says.
#include "engine/DocRecover.h"

namespace {

// This road takes sectors as 512 bytes, whatever the header's shift says.
constexpr std::uint32_t kSectorSize = format::kSmallSectorSize;

}  // namespace

void CDocRecover::ReadCompoundHeader() {
    if (!m_nSourceFile)
        return;
    m_header = CompoundHeader::Read(format::ByteReader(DocumentBytes()).Upto(0, CompoundHeader::kBytes));
}

std::int32_t CDocRecover::ReadDirectoryEntry(DirectoryEntry& entry, std::int64_t offset) {
    if (!m_nSourceFile || offset < 0)
        return 0;
    const auto at = static_cast<std::uint64_t>(offset);
    entry = DirectoryEntry::Read(format::ByteReader(DocumentBytes()).Upto(static_cast<std::size_t>(at), DirectoryEntry::kBytes));
    if (at != format::SectorOffset(m_header.sectDirStart, kSectorSize))
        return 0;
    // The name's first eleven units, taken as a NUL-terminated string.
    const std::u16string_view name(entry.name.data(), DirectoryEntry::kRootName.size() + 1);
    if (name.substr(0, std::min(name.find(u'\0'), name.size())) != DirectoryEntry::kRootName) {
        AddDefect(format::DefectLevel::Incorrect, "no root entry at the directory start the header names");
        return 0;
    }
    m_bRootFound = 1;
    return 1;
}
