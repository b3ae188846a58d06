#pragma once
// The ways to the main text beyond the FIB's own position: the piece table,
// the start of the document stream, and carving. Each works on the bytes of
// the document (the file from where the document starts) and is linear in
// their size. A finder tries each way once per FIB and keeps the outcome,
// so asking again costs nothing.
#include "engine/format/CompoundFile.h"
#include "engine/format/Defects.h"
#include "engine/format/Fib.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace doctext {

enum class TextSource { None, PieceTable, FibPosition, StreamStart, Carved };

// The name tessaly-inspect prints.
const char* TextSourceName(TextSource source);

struct FoundText {
    std::string text;  // ANSI code page, one byte per character
    TextSource source = TextSource::None;
    std::string detail;  // how it was found, for the inspection output
};

class TextFinder {
public:
    // `document` starts where the document starts; `knownEntries` are
    // directory entries read elsewhere (tried when the directory cannot be
    // walked).
    TextFinder(std::span<const std::uint8_t> document, std::vector<format::CfbEntry> knownEntries);

    // The main text assembled from the piece table of the FIB of the
    // document stream the directory names, else of the FIB at `fibOffset`
    // (nullopt: the directory's only). On failure `why` says what stopped
    // the last attempt.
    std::optional<FoundText> FromPieceTable(std::optional<std::uint64_t> fibOffset, std::string* why = nullptr);
    // The main text of a non-complex document at its stream's fcMin.
    std::optional<FoundText> FromStreamStart(std::optional<std::uint64_t> fibOffset, std::string* why = nullptr);
    // When no FIB leads to text: a piece table found in the table stream
    // without a FIB (all the document's text), else runs of plausible text
    // from the document stream, or from the whole file without the
    // container's structures and the other streams.
    std::optional<FoundText> ByCarving();
    // The directory names a document stream in regular sectors and the FIB
    // at `fibOffset` lies outside it: that FIB belongs to something else
    // (an embedded document, a stale copy in a free sector).
    bool FibOutsideDocumentStream(std::uint64_t fibOffset);

    const format::CompoundFile& Container() { return Cfb(); }
    // What the container reader met on the way, when it has been asked.
    const format::Defects* ContainerDefects() const { return m_cfb ? &m_cfb->DefectsFound() : nullptr; }

private:
    struct Attempt {
        std::optional<FoundText> found;
        std::string why;
    };
    using FibKey = std::optional<std::uint64_t>;

    using Reading = Attempt (TextFinder::*)(FibKey);

    const format::CompoundFile& Cfb();
    // The reading through the directory's own FIB, else through the FIB at
    // `fibOffset` unless it lies outside the document stream; each reading
    // runs once per FIB and is kept in `kept`.
    std::optional<FoundText> OwnFibFirst(Reading read, std::map<FibKey, Attempt>& kept, FibKey fibOffset,
                                         std::string* why);
    Attempt ReadPieceTable(FibKey fibOffset);
    Attempt ReadStreamStart(FibKey fibOffset);
    std::optional<FoundText> PieceTableWithoutFib();
    std::optional<FoundText> Carve();
    // The document stream that begins with the FIB at `fibOffset` (the
    // directory's own without one), the FIB it begins with, and how the
    // stream was found.
    struct FibStream {
        format::StreamBytes stream;
        format::FibInfo fib;
        std::string route;
    };
    FibStream WordDocumentFor(FibKey fibOffset);
    std::vector<format::StreamBytes> TableStreamCandidates(std::u16string_view name);

    std::span<const std::uint8_t> m_document;
    std::vector<format::CfbEntry> m_known;
    std::optional<format::CompoundFile> m_cfb;
    std::map<FibKey, Attempt> m_pieceTables;
    std::map<FibKey, Attempt> m_streamStarts;
    std::optional<std::optional<FoundText>> m_carved;
};

}  // namespace doctext
