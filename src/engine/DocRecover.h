#pragma once
// The recovery engine: one object per damaged document. It opens the source
// read-only, makes the output copy with the compound-file signature
// restored, and reads the document's structures from the source bytes
// through the parsing core (engine/format, engine/text). Everything it
// learns stays here for the Word routines (engine/word) to read; the
// messages a person sees and the text the application object publishes
// come from here, never from the core.
//
// The object is large (the element array); create it on the heap.
#include "engine/ElementCodes.h"
#include "engine/Records.h"
#include "engine/format/CompoundHeader.h"
#include "engine/format/Defects.h"
#include "engine/format/DirectoryEntry.h"
#include "engine/format/Fib.h"
#include "engine/format/StreamRecovery.h"
#include "engine/text/TextStrategies.h"
#include "platform/fileio.h"
#include "platform/mappedfile.h"
#include "platform/wintypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The records of the engine, as the format layer reads them.
using format::CompoundHeader;
using format::DirectoryEntry;
using format::FibInfo;
using format::kCompoundSignature;

class CDocRecover {
public:
    CDocRecover();
    ~CDocRecover();
    CDocRecover(const CDocRecover&) = delete;
    CDocRecover& operator=(const CDocRecover&) = delete;

    // Whole-file operations.
    std::int32_t OpenSource();
    // The output copy: a rebuilt container when RebuildContainer gives one,
    // else the document's bytes with the compound-file signature restored.
    std::int32_t PrepareOutputCopy();
    // A container damaged beyond its signature, written afresh around the
    // streams its reader recovers, so that Word opens the document with its
    // formatting instead of the engine rebuilding it from the text.
    struct ContainerRebuild {
        std::vector<format::RecoveredStream> streams;  // what the reader recovered
        std::optional<std::vector<std::uint8_t>> file;  // the new container, when there is one
        std::string why;                                 // why there is none
    };
    ContainerRebuild RebuildContainer() const;
    std::uint64_t GetDestFreeSpace() const;
    std::int32_t HasCompoundSignature();
    static void DeleteOwnerFiles(QString folder);

    // Compound-file header and directory.
    void ReadCompoundHeader();
    std::int32_t ReadDirectoryEntry(DirectoryEntry& entry, std::int64_t offset);

    // File Information Block. Its standard place: where the document stream
    // starts when it takes the first sector after the header.
    static constexpr std::uint64_t kStandardFibOffset = 512;
    void ReadFib(std::uint64_t offset);
    std::int32_t ValidateFib();
    std::int32_t ScanForFib();
    std::int32_t IsEncrypted() const;
    std::int32_t HasPictures() const;

    // Text. ExtractText tries the piece table, the place the FIB gives (and,
    // when that fails, every 512-byte boundary), the stream start and
    // carving, and publishes what it read. The text is searched for once
    // per FIB in use; asking again hands out what was found.
    std::int32_t ExtractText();
    // The text at the place the FIB gives: fills m_pszText and adjusts
    // the counts in m_fib; publishes nothing. 1 found and read, 0 not.
    std::int32_t ExtractTextAtStandardPlace();
    // Hands a copy of m_pszText and its filtered form to the application
    // object, replacing the previous buffers.
    void PublishText();
    void ExtractHeaderFooter();
    // Keeps the printable bytes of the text (up to its first 0 byte);
    // nullopt for no text.
    static std::optional<ByteString> FilterText(std::optional<std::string_view> text);

    // Fields, tables, elements, pictures, and the pass over all of them.
    void ExtractHyperlinks();
    std::int32_t HasCellMarks() const;
    void ExtractTables();
    void BuildElementSequence();
    void ReadPictureStream();
    void ExtractPictures();
    std::int32_t RunFullPass();

    // Word routines (engine/word): open-and-resave and rebuild, one per
    // Word version.
    std::int32_t ResaveWord97();
    std::int32_t ResaveWord2000();
    std::int32_t ResaveWord2002();
    std::int32_t ResaveWord2003();
    std::int32_t RebuildWord97();
    std::int32_t RebuildWord2000();
    std::int32_t RebuildWord2002();
    std::int32_t RebuildWord2003();

    // Copies `buffer.size()` bytes at an absolute offset of the document
    // into the buffer, which is cleared first; returns the count copied (0
    // when no source is open).
    std::size_t ReadSourceAt(std::uint64_t offset, std::span<std::uint8_t> buffer);
    // Length of the open document, 0 when none is open.
    std::uint64_t SourceLength() const;
    // The document's bytes from its start (a read-only view of the source).
    std::span<const std::uint8_t> DocumentBytes() const;

    // The largest source the engine opens. Word 97-2003 writes documents of
    // at most 512 MB (pictures included); the engine's memory grows with
    // what it carves (about ten times a file that is text throughout), so a
    // larger file is refused with a message instead of exhausting the
    // machine. The figures behind it are in bench/engine.
    static constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{1} << 30;

    // State, in the order the engine fills it.
    QString m_strSource;
    QString m_strDest;
    platform::LowLevelFile m_nSourceFile;  // closed means no source is open
    std::uint16_t m_nElementCount = 0;
    std::array<std::int16_t, kMaxElements> m_aElementKinds{};
    CompoundHeader m_header;
    std::array<DirectoryEntry, 6> m_aDirEntries{};
    FibInfo m_fib;
    FibInfo m_fibSaved;
    std::unique_ptr<HeaderFooterText> m_pHeaderFooter;
    std::unique_ptr<TextRunNode> m_pRunHead;
    TextRunNode* m_pRunTail = nullptr;
    std::unique_ptr<PictureNode> m_pPictureHead;
    PictureNode* m_pPictureTail = nullptr;
    std::unique_ptr<TableNode> m_pTableHead;
    TableNode* m_pTableTail = nullptr;
    std::unique_ptr<HyperlinkNode> m_pLinkHead;
    HyperlinkNode* m_pLinkTail = nullptr;
    // The main text; std::string keeps the terminating 0 byte after it.
    std::optional<ByteString> m_pszText;
    std::optional<std::string> m_pPictureStream;
    std::int32_t m_nStatus = 0;
    std::int32_t m_bSignatureValid = 0;
    std::int32_t m_bRootFound = 0;
    std::int32_t m_bTableContinues = 0;
    // The output copy is a rebuilt container (PrepareOutputCopy).
    bool m_bContainerRebuilt = false;
    // Length of the source; nullopt when it could not be told, which makes
    // the free-space test refuse the copy.
    std::optional<std::uint64_t> m_nSourceLength;

    // Where the document starts in the source: bytes before it (a file
    // carved from a disk) are skipped by every read and by the output copy.
    std::uint64_t m_nDocStart = 0;
    // Which way the main text was found, and how, for the inspection output.
    doctext::TextSource m_textSource = doctext::TextSource::None;
    std::string m_strTextSourceDetail;
    // The text in m_pszText was found through the document's own FIB.
    bool TextFromOwnFib() const {
        return m_textSource == doctext::TextSource::PieceTable || m_textSource == doctext::TextSource::StreamStart ||
               m_textSource == doctext::TextSource::FibPosition;
    }

    // What was found wrong while reading: the engine's own findings and
    // those of the container reader, most serious last as they came.
    std::vector<format::Defect> Defects() const;

private:
    // Finds m_nDocStart; called by OpenSource.
    void LocateDocumentStart();
    doctext::TextFinder& TextFinder();
    // One of the text strategies other than the FIB position, on the FIB in
    // m_fib when it has one. `why` gets the reason of a failure.
    std::optional<doctext::FoundText> FindTextBy(doctext::TextSource source, std::string* why);
    // The FIB in m_fib lies outside the document stream the directory names.
    bool FibInUseIsForeign();
    // Searches the text the way ExtractText describes; 1 found.
    std::int32_t SearchText();
    // Replaces m_pszText by a text found another way and publishes it as
    // ExtractText does; ccpText becomes its length.
    void TakeText(doctext::FoundText found);
    void AddDefect(format::DefectLevel level, std::string text) { m_defects.Add(level, std::move(text)); }

    platform::MappedFile m_sourceView;
    std::unique_ptr<doctext::TextFinder> m_pTextFinder;
    format::Defects m_defects;
    // What the last search gave, and for which FIB: a later ExtractText with
    // the same FIB in use takes it again instead of searching.
    struct KeptText {
        FibInfo fib;             // the FIB in use when the search started
        FibInfo fibAfter;        // as the search left it
        std::int32_t result = 0;
        doctext::TextSource source = doctext::TextSource::None;
        std::string detail;
        // The text read at the FIB's place; the core's finder keeps the others.
        std::optional<ByteString> positionText;
    };
    std::optional<KeptText> m_keptText;
};
