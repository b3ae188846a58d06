// The full recovery pass: everything the engine can read straight from the
// source bytes, in the order in which each step prepares the next.
#include "app/StringTable.h"
#include "engine/DocRecover.h"
#include "platform/messagebox.h"

namespace {

// A message about one file names it.
void ShowEngineMessage(const QString& source, app::StringId id) {
    platform::MessageBox(QStringLiteral("%1 %2").arg(source, app::LoadString(id)), app::LoadString(app::IDS_CAPTION),
                         platform::MbIcon::Exclamation);
}

}  // namespace

std::int32_t CDocRecover::RunFullPass() {
    if (m_nStatus != 0)
        return m_nStatus;
    m_aElementKinds.fill(ELEM_NONE);
    m_nElementCount = 0;
    // A pass that failed earlier may be run again; it starts from empty lists.
    FreeList(m_pRunHead, m_pRunTail);
    FreeList(m_pPictureHead, m_pPictureTail);
    FreeList(m_pTableHead, m_pTableTail);
    FreeList(m_pLinkHead, m_pLinkTail);
    m_pHeaderFooter.reset();

    ReadCompoundHeader();
    ReadFib(kStandardFibOffset);
    // The six entries at the start of the directory, its sectors taken as
    // 512 bytes and contiguous.
    const auto directory = static_cast<std::int64_t>(format::SectorOffset(m_header.sectDirStart, format::kSmallSectorSize));
    if (ReadDirectoryEntry(m_aDirEntries[0], directory) == 1)
        for (std::size_t i = 1; i < m_aDirEntries.size(); ++i)
            ReadDirectoryEntry(m_aDirEntries[i], directory + static_cast<std::int64_t>(DirectoryEntry::kBytes * i));

    if (ValidateFib() == 0) {
        AddDefect(format::DefectLevel::Incorrect, "no usable FIB at offset 512");
        if (ScanForFib() == 0) {
            // No FIB at all: the text can still be carved (ExtractText
            // below); the FIB record is cleared so that nothing reads a
            // garbled one.
            m_fib = FibInfo{};
        }
        m_nStatus = 1;
    }
    ExtractHeaderFooter();
    const std::int32_t text = ExtractText();
    if (text == 0) {
        m_nStatus = 0;
        return 0;
    }
    m_nStatus = text;
    ExtractHyperlinks();
    if (HasCellMarks() == 1)
        ExtractTables();
    BuildElementSequence();
    if (HasPictures() == 1) {
        if (m_bRootFound == 1) {
            ReadPictureStream();
            ExtractPictures();
        } else {
            ShowEngineMessage(m_strSource, app::IDS_IMAGE_CANNOT_REPAIR);
        }
    }
    if (IsEncrypted() == 1) {
        ShowEngineMessage(m_strSource, app::IDS_PASSWORD_PROTECTED);
        return 0;
    }
    return m_nStatus;
}
