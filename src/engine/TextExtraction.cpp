// The document's main text. The ways to it, in order: the piece table
// (exact), the place the FIB gives (snapped to a 512-byte boundary and
// checked against its closing paragraph mark, with a probe of every
// boundary when that check fails), the start of the document stream, and
// carving when no FIB leads to text. The search runs in the parsing core;
// here the text is kept, handed out again and published.
#include "app/RecoveryApp.h"
#include "engine/DocRecover.h"
#include "engine/text/ParagraphText.h"
#include "engine/text/TextFilter.h"

#include <vector>

namespace {

constexpr std::int64_t kBoundary = 512;

using doctext::TextSource;

}  // namespace

std::int32_t CDocRecover::ExtractText() {
    if (!m_nSourceFile)
        return 0;
    // The same FIB in use as at the last search: what it found is handed
    // out again, as a new copy (later steps rewrite m_pszText in place).
    // A text from the core is fetched from the finder, which keeps it.
    if (m_keptText && m_keptText->fib == m_fib) {
        const KeptText kept = *m_keptText;
        if (!kept.result)
            return 0;
        if (kept.source == TextSource::FibPosition) {
            m_pszText = kept.positionText;
            m_textSource = kept.source;
            m_strTextSourceDetail = kept.detail;
            PublishText();
        } else if (auto found = FindTextBy(kept.source, nullptr)) {
            TakeText(std::move(*found));
        }
        m_fib = kept.fibAfter;
        return kept.result;
    }
    KeptText kept;
    kept.fib = m_fib;
    kept.result = SearchText();
    kept.fibAfter = m_fib;
    if (kept.result) {
        kept.source = m_textSource;
        kept.detail = m_strTextSourceDetail;
        if (kept.source == TextSource::FibPosition)
            kept.positionText = m_pszText;
    }
    m_keptText = std::move(kept);
    return m_keptText->result;
}

std::int32_t CDocRecover::SearchText() {
    std::string why;
    if (auto found = FindTextBy(TextSource::PieceTable, &why)) {
        TakeText(std::move(*found));
        return 1;
    }
    AddDefect(format::DefectLevel::Potential, "piece table not used: " + why);
    // A FIB the directory shows to lie outside the document stream (an
    // embedded document's, a stale copy) is not this document's.
    const bool foreign = m_fib.HasIdent() && FibInUseIsForeign();
    if (foreign)
        AddDefect(format::DefectLevel::Incorrect, "FIB in use lies outside the document stream");
    if (!foreign && ExtractTextAtStandardPlace()) {
        m_textSource = TextSource::FibPosition;
        m_strTextSourceDetail = "fcMac + fibOffset - ccpText - ccpHdd";
        PublishText();
        return 1;
    }
    if (auto found = FindTextBy(TextSource::StreamStart, &why)) {
        TakeText(std::move(*found));
        return 1;
    }
    AddDefect(format::DefectLevel::Potential, "stream start not used: " + why);
    if (auto found = FindTextBy(TextSource::Carved, &why)) {
        AddDefect(format::DefectLevel::Incorrect, "main text carved: no FIB leads to it");
        TakeText(std::move(*found));
        return 1;
    }
    AddDefect(format::DefectLevel::Fatal, "no main text found");
    return 0;
}

std::int32_t CDocRecover::ExtractTextAtStandardPlace() {
    if (!m_nSourceFile)
        return 0;
    const format::ByteReader in(DocumentBytes());
    const std::uint64_t length = in.size();
    // Counts are unsigned 32-bit in the FIB; the start is worked out at full
    // width so that neither a FIB beyond 64 KiB nor a wrap can misplace it.
    std::int64_t start = static_cast<std::int64_t>(m_fib.fibOffset) + m_fib.fcMac - m_fib.ccpText - m_fib.ccpHdd;
    if (m_fib.ccpText == 0 || start <= 0 || static_cast<std::uint64_t>(start) >= length)
        return 0;

    const std::int64_t rem = start % kBoundary;
    std::uint32_t& adjusted = m_fib.ccpHdd != 0 ? m_fib.ccpHdd : m_fib.ccpText;
    if (rem == 256) {
        start += 256;
        adjusted -= 256;
    } else if (rem != 0) {
        start -= rem;
        adjusted += static_cast<std::uint32_t>(rem);
    }
    if (m_fib.ccpText == 0)
        return 0;

    // 8-bit when the closing paragraph mark is where an 8-bit text ends,
    // else 16-bit when it is where a 16-bit one does; as stored.
    const std::uint32_t count = m_fib.ccpText;
    if (auto stored = doctext::ReadClosedText(in, static_cast<std::uint64_t>(start), count, doctext::WidthTie::EightBit,
                                              doctext::Decoding::AsStored)) {
        if (stored->width == doctext::TextWidth::SixteenBit)
            m_fib.ccpText = static_cast<std::uint32_t>(stored->text.size());
        m_pszText = std::move(stored->text);
        return 1;
    }
    // Every boundary, for the first at which an 8-bit text of that length
    // ends with the mark.
    for (std::uint64_t off = kBoundary; off < length && off + count - 1 < length; off += kBoundary) {
        if (in.U8Or(static_cast<std::size_t>(off + count - 1)) == doctext::kParagraphMark) {
            m_fib.fcMac = static_cast<std::uint32_t>(count + off);
            m_pszText = doctext::Decode(in.Slice(static_cast<std::size_t>(off), count), doctext::TextWidth::EightBit,
                                        doctext::Decoding::AsStored);
            return 1;
        }
    }
    return 0;
}

void CDocRecover::PublishText() {
    if (!m_pszText)
        return;
    const ByteString& text = *m_pszText;
    std::vector<std::uint8_t> raw(text.begin(), text.end());
    raw.push_back(0);
    // As long as the raw copy, the rest zero.
    const ByteString kept = doctext::FilterText(text);
    std::vector<std::uint8_t> filtered(kept.begin(), kept.end());
    filtered.resize(raw.size(), 0);
    TheApp().SetTextBuffers(std::move(raw), std::move(filtered));
}

std::optional<ByteString> CDocRecover::FilterText(std::optional<std::string_view> text) {
    if (!text)
        return std::nullopt;
    return doctext::FilterText(*text);
}

void CDocRecover::TakeText(doctext::FoundText found) {
    m_pszText = std::move(found.text);
    m_fib.ccpText = static_cast<std::uint32_t>(m_pszText->size());
    m_textSource = found.source;
    m_strTextSourceDetail = std::move(found.detail);
    PublishText();
}

doctext::TextFinder& CDocRecover::TextFinder() {
    if (!m_pTextFinder) {
        // The directory entries the full pass read, for a directory that
        // cannot be walked from the header.
        std::vector<format::CfbEntry> known;
        if (m_bRootFound)
            for (std::uint32_t i = 0; i < m_aDirEntries.size(); ++i) {
                format::CfbEntry e;
                static_cast<DirectoryEntry&>(e) = m_aDirEntries[i];
                e.id = i;
                known.push_back(e);
            }
        m_pTextFinder = std::make_unique<doctext::TextFinder>(DocumentBytes(), std::move(known));
    }
    return *m_pTextFinder;
}

bool CDocRecover::FibInUseIsForeign() { return m_nSourceFile && TextFinder().FibOutsideDocumentStream(m_fib.fibOffset); }

std::optional<doctext::FoundText> CDocRecover::FindTextBy(TextSource source, std::string* why) {
    if (!m_nSourceFile)
        return std::nullopt;
    doctext::TextFinder& finder = TextFinder();
    const std::optional<std::uint64_t> fibOffset = m_fib.HasIdent() ? std::optional(m_fib.fibOffset) : std::nullopt;
    switch (source) {
    case TextSource::PieceTable:
        return finder.FromPieceTable(fibOffset, why);
    case TextSource::StreamStart:
        return finder.FromStreamStart(fibOffset, why);
    case TextSource::Carved:
        return finder.ByCarving();
    case TextSource::FibPosition:
    case TextSource::None:
        break;
    }
    return std::nullopt;
}
