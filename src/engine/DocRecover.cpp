/*
 * Whole-file steps of the recovery engine. OpenSource must come first: it opens and size-checks
 * the source, maps it read-only and finds where the document starts. Every later read goes through
 * DocumentBytes, which skips the leading bytes and is empty when no source is open.
 * PrepareOutputCopy checks free space and then writes the output one of three ways: as a rebuilt
 * container, as a plain copy, or as the bytes from the document start. Defects gathers the
 * engine's findings together with the container reader's.
 */
#include "engine/DocRecover.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "engine/format/CompoundWriter.h"
#include "engine/text/DocumentStart.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// The source cannot be repaired: the failure is kept with its cause for the
// run's report and shown with the source's path.
void ShowOpenError(CRecoveryApp& app, const QString& source, const QString& cause) {
    // The failure is noted before the box is shown, so the report it shows already names the
    // cause.
    app.NoteFailure(app::IDS_FILE_OPEN_ERROR, cause);
    platform::MessageBox(QStringLiteral("%1 %2").arg(source, app.FailureReport()), app::LoadString(app::IDS_CAPTION),
                         platform::MbIcon::Exclamation);
}

QString Gigabytes(std::uint64_t bytes) {
    // Bytes over 2^30 with one decimal: 2^30 gives "1.0 GB", and 1.5 × 2^30 gives "1.5 GB".
    return QString::number(static_cast<double>(bytes) / double(std::uint64_t{1} << 30), 'f', 1) + QStringLiteral(" GB");
}

}  // namespace

CDocRecover::CDocRecover() = default;

CDocRecover::~CDocRecover() {
    FreeList(m_pRunHead, m_pRunTail);
    FreeList(m_pPictureHead, m_pPictureTail);
    FreeList(m_pTableHead, m_pTableTail);
    FreeList(m_pLinkHead, m_pLinkTail);
}

std::int32_t CDocRecover::OpenSource() {
    CRecoveryApp& app = TheApp();
    m_strSource = app.m_strSourcePath;
    m_strDest = app.m_strWordOutputPath;
    // Reset on each open, so a failed open carries no length or start over from an earlier source.
    m_nSourceLength.reset();
    m_nDocStart = 0;
    if (!m_nSourceFile.OpenReadOnly(m_strSource)) {
        ShowOpenError(app, m_strSource, platform::CannotReadCause(m_strSource));
        return 0;
    }
    m_nSourceLength = m_nSourceFile.Length();
    // A length that cannot be told skips this check; the free-space test later refuses the copy
    // instead.
    if (m_nSourceLength && *m_nSourceLength > kMaxSourceBytes) {
        m_nSourceFile.Close();
        ShowOpenError(app, m_strSource,
                      QStringLiteral("the file is %1; the largest file that can be repaired is %2")
                          .arg(Gigabytes(*m_nSourceLength), Gigabytes(kMaxSourceBytes)));
        return 0;
    }
    // The source is read through a read-only view: only what the engine
    // looks at is read from the disk.
    if (!m_sourceView.Map(m_nSourceFile)) {
        // The cause is taken from errno before Close, which could change it.
        const QString cause = QStringLiteral("it cannot be mapped into memory: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        m_nSourceFile.Close();
        ShowOpenError(app, m_strSource, cause);
        return 0;
    }
    // Needs the mapped view, so it runs only after mapping succeeds.
    LocateDocumentStart();
    return 1;
}

std::uint64_t CDocRecover::GetDestFreeSpace() const {
    const CRecoveryApp& app = TheApp();
    const QString& folder = app.m_bToOriginalFolder ? app.m_strProgramFolder : app.m_strOutputFolder;
    // Free space that cannot be told counts as 0, which makes the copy be refused.
    return platform::GetDiskFreeSpaceEx(folder).value_or(0);
}

std::int32_t CDocRecover::PrepareOutputCopy() {
    CRecoveryApp& app = TheApp();
    // The bytes needed are the length less the leading bytes: length 10,000 with a start of 512
    // needs 9,488, and is refused when 9,488 or fewer bytes are free.
    if (const std::uint64_t free = GetDestFreeSpace(); !m_nSourceLength || *m_nSourceLength - m_nDocStart >= free) {
        app.NoteFailure(app::IDS_DESTINATION_FULL,
                        m_nSourceLength
                            ? QStringLiteral("%1 bytes are needed, %2 are free").arg(*m_nSourceLength - m_nDocStart).arg(free)
                            : QStringLiteral("the length of the source cannot be told"));
        platform::MessageBox(app.FailureReport(), app::LoadString(app::IDS_CAPTION), platform::MbIcon::Exclamation,
                             platform::MbButtons::Ok, platform::MbOwner::MainWindow);
        app.m_bDestinationError = TRUE;
        return 0;
    }
    const ContainerRebuild rebuild = RebuildContainer();
    m_bContainerRebuilt = rebuild.file.has_value();
    // A document after leading bytes is copied from where it starts.
    const bool copied = m_bContainerRebuilt ? platform::WriteNewFile(m_strDest, *rebuild.file)
                        : m_nDocStart == 0  ? platform::CopyFile(app.m_strSourcePath, m_strDest, platform::Overwrite::Yes)
                                            : platform::WriteNewFile(m_strDest, DocumentBytes());
    // A failed write leaves status 0 and no claim of a rebuilt container.
    if (!copied) {
        m_bContainerRebuilt = false;
        m_nStatus = 0;
        return 0;
    }
    // The signature bytes are written at offset 0 of the output only when the source's signature
    // was not valid and no container was rebuilt.
    if (m_bSignatureValid || m_bContainerRebuilt)
        m_nStatus = 1;
    else
        m_nStatus = platform::WriteExistingFileAt(m_strDest, 0, kCompoundSignature) ? 1 : 0;
    // The output is left writable.
    platform::SetReadOnly(m_strDest, platform::ReadOnly::Off);
    return m_nStatus;
}

CDocRecover::ContainerRebuild CDocRecover::RebuildContainer() const {
    ContainerRebuild rebuild;
    if (!m_nSourceFile) {
        rebuild.why = "no source is open";
        return rebuild;
    }
    // A reading of its own: the text finder's container stays as the
    // engine's other steps left it.
    const format::CompoundFile container = format::CompoundFile::Parse(DocumentBytes());
    std::optional<format::RecoveredContainer> recovered = format::RecoverStreams(container);
    if (!recovered) {
        rebuild.why = "no document stream was recovered";
        return rebuild;
    }
    rebuild.streams = recovered->streams;
    // A sound container keeps the recovered streams but gives no file, so PrepareOutputCopy copies
    // the source instead.
    if (!container.DamagedBeyondSignature()) {
        rebuild.why = "the container is sound";
        return rebuild;
    }
    rebuild.file = format::WriteCompoundFile(recovered->root);
    if (!rebuild.file)
        rebuild.why = "the recovered streams do not fit one compound file";
    return rebuild;
}

std::int32_t CDocRecover::HasCompoundSignature() {
    if (!m_nSourceFile)
        return 0;
    std::array<std::uint8_t, kCompoundSignature.size()> bytes{};
    // Read from the document start; a source shorter than the signature gives 0.
    if (ReadSourceAt(0, bytes) != bytes.size())
        return 0;
    return bytes == kCompoundSignature ? 1 : 0;
}

void CDocRecover::DeleteOwnerFiles(QString folder) {
    // Owner files matching "~$*.doc" in the folder are deleted; directories with that name are
    // left alone.
    for (const auto& found : platform::FindFiles(folder + "\\~$*.doc"))
        if (!found.directory)
            platform::DeleteFile(folder + "\\" + found.name);
}

std::span<const std::uint8_t> CDocRecover::DocumentBytes() const {
    if (!m_nSourceFile)
        return {};
    const auto all = m_sourceView.Bytes();
    // A start at or past the end gives an empty span rather than one out of range.
    return m_nDocStart < all.size() ? all.subspan(static_cast<std::size_t>(m_nDocStart)) : all.subspan(all.size());
}

std::size_t CDocRecover::ReadSourceAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // Zeroed first, so any part past the end of the document reads as 0; the count tells how much
    // is real.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    const auto bytes = format::ByteReader(DocumentBytes()).Upto(static_cast<std::size_t>(offset), buffer.size());
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return bytes.size();
}

std::uint64_t CDocRecover::SourceLength() const { return DocumentBytes().size(); }

void CDocRecover::LocateDocumentStart() {
    m_nDocStart = 0;
    m_pTextFinder.reset();
    // The text finder and the kept text depend on where the document starts, so they are dropped
    // before it is found again.
    m_keptText.reset();
    // The start is searched in the whole view, not in DocumentBytes, which already depends on it.
    m_nDocStart = doctext::FindDocumentStart(m_sourceView.Bytes()).offset;
    if (m_nDocStart != 0)
        AddDefect(format::DefectLevel::Incorrect,
                  "document starts after " + std::to_string(m_nDocStart) + " leading bytes");
}

std::vector<format::Defect> CDocRecover::Defects() const {
    // The engine's own findings come first, followed by those of the container reader.
    format::Defects all = m_defects;
    if (m_pTextFinder)
        if (const format::Defects* container = m_pTextFinder->ContainerDefects())
            all.Append(*container);
    return all.List();
}
