#include "engine/text/TextStrategies.h"

#include "engine/format/ByteReader.h"
#include "engine/format/Clx.h"
#include "engine/format/Fib.h"
#include "engine/text/Carver.h"
#include "engine/text/PieceText.h"
#include "engine/text/StreamStart.h"

#include <algorithm>
#include <set>
#include <utility>

namespace doctext {
namespace {

using format::ByteReader;
using format::CfbEntry;
using format::Clx;
using format::DirectoryEntry;
using format::FibFcLcb;
using format::FibInfo;

constexpr std::size_t kFibCompare = 512;  // bytes that must agree to call a stream the FIB's own
constexpr std::size_t kMaxTableCandidates = 8;
// How many times the file's size the streams stepped over while carving may claim.
constexpr std::uint64_t kClaimedStreamsPerFile = 4;
// The searches for a piece table parse and assemble no more than this many
// times the bytes they search, plus the slack.
constexpr std::uint64_t kSearchBudgetPerByte = 4;
constexpr std::uint64_t kSearchBudgetSlack = 4096;
constexpr std::u16string_view kWordDocument = u"WordDocument";

std::nullopt_t Fail(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
    return std::nullopt;
}

FoundText Describe(AssembledText text, const std::string& route) {
    FoundText found;
    found.source = TextSource::PieceTable;
    found.detail = std::to_string(text.pieceCount) + (text.pieceCount == 1 ? " piece" : " pieces") +
                   (text.any16Bit ? (text.any8Bit ? ", 8-bit and 16-bit" : ", 16-bit") : ", 8-bit") + ", " + route;
    found.text = std::move(text.text);
    return found;
}

// What a finder hands out: a copy of the kept outcome.
std::optional<FoundText> Outcome(const std::optional<FoundText>& found, const std::string& whyNot, std::string* why) {
    if (!found)
        return Fail(why, whyNot);
    return found;
}

bool IsStream(const CfbEntry& e) { return e.objectType == DirectoryEntry::kStream; }

}  // namespace

const char* TextSourceName(TextSource source) {
    switch (source) {
    case TextSource::PieceTable: return "piece table";
    case TextSource::FibPosition: return "FIB position";
    case TextSource::StreamStart: return "stream start";
    case TextSource::Carved: return "carved";
    case TextSource::None: break;
    }
    return "none";
}

TextFinder::TextFinder(std::span<const std::uint8_t> document, std::vector<CfbEntry> knownEntries)
    : m_document(document), m_known(std::move(knownEntries)) {}

const format::CompoundFile& TextFinder::Cfb() {
    if (!m_cfb)
        m_cfb = format::CompoundFile::Parse(m_document, 0);
    return *m_cfb;
}

TextFinder::FibStream TextFinder::WordDocumentFor(FibKey fibOffset) {
    FibStream out;
    auto take = [&](format::StreamBytes stream, const char* route) {
        out.stream = std::move(stream);
        out.fib = FibInfo::Read(out.stream.Bytes(), 0);
        out.route = route;
        return std::move(out);
    };
    if (!fibOffset) {
        if (const CfbEntry* e = Cfb().Find(kWordDocument))
            if (auto stream = Cfb().StreamView(*e))
                return take(std::move(*stream), "FIB and document stream through the directory");
        return out;
    }
    if (*fibOffset >= m_document.size())
        return out;
    const auto fib = m_document.subspan(static_cast<std::size_t>(*fibOffset));
    if (const CfbEntry* e = Cfb().Find(kWordDocument)) {
        if (auto stream = Cfb().StreamView(*e)) {
            const auto bytes = stream->Bytes();
            const std::size_t n = std::min({kFibCompare, bytes.size(), fib.size()});
            if (n >= 32 && std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), fib.begin()))
                return take(std::move(*stream), "document stream through the directory");
        }
    }
    return take(format::StreamBytes(fib), "document stream taken as contiguous from the FIB");
}

std::vector<format::StreamBytes> TextFinder::TableStreamCandidates(std::u16string_view name) {
    std::vector<format::StreamBytes> out;
    std::set<std::pair<std::uint32_t, std::uint64_t>> tried;
    const format::CompoundFile& cfb = Cfb();
    const std::uint32_t sector = cfb.SectorSize();
    auto tryEntry = [&](const CfbEntry& e) {
        if (out.size() >= kMaxTableCandidates || !format::SameEntryName(e.Name(), name) || !IsStream(e))
            return;
        if (!tried.insert({e.startSector, e.streamSize}).second)
            return;
        if (auto s = cfb.StreamView(e))
            out.push_back(std::move(*s));
        // The same entry read as contiguous sectors, for a FAT that lies.
        const ByteReader in(m_document);
        const std::uint64_t begin = format::SectorOffset(e.startSector, sector);
        if (begin < m_document.size()) {
            const auto bytes = in.Upto(static_cast<std::size_t>(begin), e.streamSize);
            if (!bytes.empty() && (out.empty() || !std::equal(bytes.begin(), bytes.end(), out.back().Bytes().begin(),
                                                              out.back().Bytes().end())))
                out.emplace_back(bytes);
        }
    };
    if (const CfbEntry* e = cfb.Find(name))
        tryEntry(*e);
    for (const auto& e : m_known)
        tryEntry(e);
    if (const CfbEntry* e = cfb.FindAnywhere(name))
        tryEntry(*e);
    if (out.empty())
        for (const auto& e : format::ScanDirectoryEntries(m_document, 0))
            tryEntry(e);
    return out;
}

std::optional<FoundText> TextFinder::FromPieceTable(std::optional<std::uint64_t> fibOffset, std::string* why) {
    return OwnFibFirst(&TextFinder::ReadPieceTable, m_pieceTables, fibOffset, why);
}

std::optional<FoundText> TextFinder::FromStreamStart(std::optional<std::uint64_t> fibOffset, std::string* why) {
    return OwnFibFirst(&TextFinder::ReadStreamStart, m_streamStarts, fibOffset, why);
}

std::optional<FoundText> TextFinder::OwnFibFirst(Reading read, std::map<FibKey, Attempt>& kept, FibKey fibOffset,
                                                 std::string* why) {
    auto attempt = [&](FibKey key) -> const Attempt& {
        if (auto it = kept.find(key); it != kept.end())
            return it->second;
        return kept.emplace(key, (this->*read)(key)).first->second;
    };
    // The directory's document stream comes first: a FIB found by scanning
    // can be a stale copy left in a free sector.
    if (fibOffset) {
        if (const Attempt& own = attempt(std::nullopt); own.found)
            return own.found;
        if (FibOutsideDocumentStream(*fibOffset))
            return Fail(why, "FIB lies outside the document stream the directory names");
    }
    const Attempt& result = attempt(fibOffset);
    return Outcome(result.found, result.why, why);
}

TextFinder::Attempt TextFinder::ReadPieceTable(FibKey fibOffset) {
    Attempt attempt;
    const FibStream own = WordDocumentFor(fibOffset);
    const std::span<const std::uint8_t> wordDocument = own.stream.Bytes();
    const FibInfo& fib = own.fib;
    if (!fib.HasIdent()) {
        attempt.why = fibOffset ? "no FIB identifier" : "no document stream with a FIB in the directory";
        return attempt;
    }
    if (fib.IsEncrypted()) {
        attempt.why = "document is encrypted";
        return attempt;
    }
    if (fib.ccpText == 0 || fib.ccpText > wordDocument.size()) {
        attempt.why = "main text length impossible";
        return attempt;
    }
    const auto clxPlace = FibFcLcb::Read(wordDocument, FibFcLcb::Pair::Clx);
    if (!clxPlace || clxPlace->lcb == 0) {
        attempt.why = "FIB names no piece table";
        return attempt;
    }
    const std::u16string name = fib.UsesTable1() ? u"1Table" : u"0Table";
    std::string last = "piece table outside the table stream";
    auto tryClx = [&](std::span<const std::uint8_t> clx, const std::string& where) -> std::optional<FoundText> {
        const format::ClxResult parsed = format::ParseClx(clx);
        if (!parsed.error.empty()) {
            last = parsed.error;
            return std::nullopt;
        }
        AssembledText text = AssembleText(wordDocument, parsed.pieces, fib.ccpText);
        if (!text.error.empty()) {
            last = text.error;
            return std::nullopt;
        }
        return Describe(std::move(text), own.route + ", " + where);
    };
    for (const auto& table : TableStreamCandidates(name)) {
        const auto clx = ByteReader(table.Bytes()).Slice(clxPlace->fc, clxPlace->lcb);
        if (clx.empty())
            continue;
        if ((attempt.found = tryClx(clx, "table stream " + std::string(name.begin(), name.end()))))
            return attempt;
    }
    // The table stream is lost with the directory: its sectors still hold
    // the Clx at fcClx modulo the sector size. One quick test per sector,
    // and a parse only where the Clx's own length field agrees; the parses
    // and the text they assemble are bounded by a budget of a few times the
    // file, so a file of look-alikes stays linear.
    const ByteReader doc(m_document);
    const std::size_t sector = Cfb().SectorSize();
    std::uint64_t budget = kSearchBudgetPerByte * m_document.size() + kSearchBudgetSlack;
    for (std::size_t at = clxPlace->fc % sector; doc.Fits(at, clxPlace->lcb) && budget > 0; at += sector) {
        const auto type = doc.U8Or(at + Clx::Offset::type);
        if (type == Clx::kPieceTable ? doc.U32Or(at + Clx::Offset::lcb) != clxPlace->lcb - Clx::Offset::plcPcd
                                     : type != Clx::kPropertyEntry)
            continue;
        budget -= std::min<std::uint64_t>(budget, std::uint64_t{clxPlace->lcb} + fib.ccpText);
        if ((attempt.found = tryClx(doc.Slice(at, clxPlace->lcb), "Clx found on a sector boundary")))
            return attempt;
    }
    attempt.why = last;
    return attempt;
}

TextFinder::Attempt TextFinder::ReadStreamStart(FibKey fibOffset) {
    Attempt attempt;
    const FibStream doc = WordDocumentFor(fibOffset);
    const FibInfo& fib = doc.fib;
    if (!fib.HasIdent()) {
        attempt.why = "no FIB identifier";
        return attempt;
    }
    if (fib.IsComplex()) {
        attempt.why = "document is fast-saved";
        return attempt;
    }
    if (fib.IsEncrypted()) {
        attempt.why = "document is encrypted";
        return attempt;
    }
    auto text = TextNearStreamStart(doc.stream.Bytes(), fib.fcMin, fib.fcMac, fib.ccpText);
    if (!text) {
        attempt.why = "no closing paragraph mark at either width";
        return attempt;
    }
    FoundText found;
    found.text = std::move(text->text);
    found.source = TextSource::StreamStart;
    found.detail = std::string(text->width == TextWidth::SixteenBit ? "16-bit" : "8-bit") + " at " +
                   (text->start == fib.fcMin ? "fcMin " : "the boundary after fcMin, ") + std::to_string(text->start) +
                   ", " + doc.route;
    attempt.found = std::move(found);
    return attempt;
}

bool TextFinder::FibOutsideDocumentStream(std::uint64_t fibOffset) {
    const CfbEntry* e = Cfb().Find(kWordDocument);
    if (!e)
        return false;
    const auto ranges = Cfb().StreamRanges(*e);
    if (ranges.empty())
        return false;  // a small stream in the mini stream: cannot tell
    return std::none_of(ranges.begin(), ranges.end(),
                        [&](const format::ByteRange& r) { return fibOffset >= r.begin && fibOffset < r.end; });
}

std::optional<FoundText> TextFinder::PieceTableWithoutFib() {
    // The FIB is gone but the directory still names the document and table
    // streams: look for the Clx in each table stream. A candidate must
    // start at position 0, increase and keep every piece inside the
    // document stream; of several, the one covering most text wins.
    const format::CompoundFile& cfb = Cfb();
    const CfbEntry* wdEntry = cfb.Find(kWordDocument);
    if (!wdEntry)
        return std::nullopt;
    const auto wordDocument = cfb.StreamView(*wdEntry);
    if (!wordDocument)
        return std::nullopt;
    std::optional<AssembledText> best;
    for (const char16_t* name : {u"1Table", u"0Table"}) {
        for (const auto& candidate : TableStreamCandidates(name)) {
            const std::span<const std::uint8_t> table = candidate.Bytes();
            const ByteReader in(table);
            // Full parses and the text they assemble are bounded by a
            // budget of a few times the two streams' size, so the search
            // stays linear.
            std::uint64_t budget =
                kSearchBudgetPerByte * (table.size() + wordDocument->Bytes().size()) + kSearchBudgetSlack;
            for (std::size_t p = 0; p + Clx::Offset::plcPcd + Clx::kMinPlcPcdBytes <= table.size() && budget > 0; ++p) {
                if (table[p] != Clx::kPieceTable)
                    continue;
                const std::uint32_t lcb = in.U32Or(p + Clx::Offset::lcb);
                if (!Clx::PlausiblePlcPcdSize(lcb) || !in.Fits(p + Clx::Offset::plcPcd, lcb) ||
                    in.U32Or(p + Clx::Offset::plcPcd) != 0)
                    continue;
                budget -= std::min<std::uint64_t>(budget, lcb);
                const format::ClxResult parsed = format::ParseClx(in.Slice(p, Clx::Offset::plcPcd + lcb));
                if (!parsed.error.empty())
                    continue;
                // The table's own end position: bounded by the stream when
                // the text is assembled, never trusted for a size.
                const std::uint32_t cpCount = parsed.pieces.back().cpEnd;
                if (best && cpCount <= best->text.size())
                    continue;
                if (cpCount <= wordDocument->Bytes().size())
                    budget -= std::min<std::uint64_t>(budget, cpCount);
                AssembledText text = AssembleText(wordDocument->Bytes(), parsed.pieces, cpCount);
                if (text.error.empty() && !text.text.empty())
                    best = std::move(text);
            }
        }
    }
    if (!best)
        return std::nullopt;
    FoundText found = Describe(std::move(*best), "Clx found in the table stream without a FIB");
    found.source = TextSource::Carved;
    return found;
}

std::optional<FoundText> TextFinder::ByCarving() {
    if (!m_carved)
        m_carved = Carve();
    return *m_carved;
}

std::optional<FoundText> TextFinder::Carve() {
    if (auto found = PieceTableWithoutFib())
        return found;
    const format::CompoundFile& cfb = Cfb();
    std::vector<std::span<const std::uint8_t>> segments;
    std::optional<format::StreamBytes> stream;
    std::string detail;
    if (const CfbEntry* e = cfb.Find(kWordDocument)) {
        if ((stream = cfb.StreamView(*e))) {
            segments.push_back(stream->Bytes());
            detail = "document stream";
        }
    }
    if (segments.empty()) {
        // The whole file, without the container's structures and the other
        // streams the directory still names (pictures, tables, properties).
        // Together those streams hold no more than the file (the streams of
        // a truncated file claim somewhat more): once the sizes the entries
        // claim add up to several times the file, the rest are made up and
        // not followed, so a directory of many entries each claiming the
        // whole file costs a few times the file's size, not its square.
        std::vector<format::ByteRange> skip = cfb.StructureRanges();
        std::set<std::pair<std::uint32_t, std::uint32_t>> skipped;
        const std::uint64_t budget = kClaimedStreamsPerFile * m_document.size();
        std::uint64_t claimed = 0;
        auto skipStream = [&](const CfbEntry& e) {
            if (!IsStream(e) || format::SameEntryName(e.Name(), kWordDocument) ||
                !skipped.insert({e.startSector, e.streamSize}).second)
                return;
            claimed += std::min<std::uint64_t>(e.streamSize, m_document.size());
            if (claimed > budget)
                return;
            for (const auto& r : cfb.StreamRanges(e))
                skip.push_back(r);
        };
        for (const auto& e : cfb.Entries())
            skipStream(e);
        for (const auto& e : m_known)
            skipStream(e);
        std::sort(skip.begin(), skip.end(),
                  [](const format::ByteRange& a, const format::ByteRange& b) { return a.begin < b.begin; });
        std::size_t pos = 0;
        for (const auto& r : skip) {
            if (r.begin > pos)
                segments.push_back(m_document.subspan(pos, std::min(r.begin, m_document.size()) - pos));
            pos = std::max(pos, std::min(r.end, m_document.size()));
        }
        if (pos < m_document.size())
            segments.push_back(m_document.subspan(pos));
        detail = "whole file";
    }
    const auto runs = CarveRuns(segments);
    if (runs.empty())
        return std::nullopt;
    FoundText found;
    found.text = JoinCarvedRuns(runs);
    found.source = TextSource::Carved;
    found.detail = std::to_string(runs.size()) + (runs.size() == 1 ? " run from the " : " runs from the ") + detail;
    return found;
}

}  // namespace doctext
