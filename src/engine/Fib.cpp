// The File Information Block: reading it, judging it, walking forward from
// a FIB whose text is a single paragraph mark, and scanning the whole file
// for one when the FIB at its standard place is unusable.
#include "engine/DocRecover.h"

#include <cstring>

namespace {

constexpr std::uint64_t kWalkStep = 512;

enum class FibKind { Invalid, SingleParagraph, Usable };

FibKind Classify(const FibInfo& fib) {
    if (!fib.HasIdent())
        return FibKind::Invalid;
    if (fib.ccpText == 1)
        return FibKind::SingleParagraph;
    if (fib.ccpText == 0 || fib.fcMac == 0)
        return FibKind::Invalid;
    return FibKind::Usable;
}

}  // namespace

void CDocRecover::ReadFib(std::uint64_t offset) {
    if (!m_nSourceFile)
        return;
    // What lies past the end of the file reads as zero.
    m_fib = FibInfo::Read(format::ByteReader(DocumentBytes()).Upto(static_cast<std::size_t>(offset), FibInfo::kReadBytes),
                          offset);
}

std::int32_t CDocRecover::ValidateFib() {
    switch (Classify(m_fib)) {
    case FibKind::Invalid:
        m_nStatus = 0;
        return 0;
    case FibKind::Usable:
        m_nStatus = 1;
        return 1;
    case FibKind::SingleParagraph:
        break;
    }
    // A FIB whose text is one paragraph mark is usually a stale one: look at
    // every later 512-byte step for a FIB with real text. The first usable
    // one wins; failing that, the last single-paragraph FIB seen stays. Each
    // step is visited once, so the walk is linear in the file size.
    const std::uint64_t length = SourceLength();
    for (std::uint64_t candidate = m_fib.fibOffset + kWalkStep; candidate < length; candidate += kWalkStep) {
        m_fibSaved = m_fib;
        ReadFib(candidate);
        const FibKind kind = Classify(m_fib);
        if (kind == FibKind::Usable)
            break;
        if (kind == FibKind::Invalid)
            m_fib = m_fibSaved;
    }
    m_nStatus = 1;
    return 1;
}

std::int32_t CDocRecover::ScanForFib() {
    if (!m_nSourceFile)
        return 0;
    // Every position of the document once; a FIB is judged by the bytes
    // that follow it in the file, whatever block it starts in.
    const std::span<const std::uint8_t> bytes = DocumentBytes();
    const format::ByteReader in(bytes);
    constexpr auto kIdentLow = static_cast<std::uint8_t>(FibInfo::kIdent & 0xFF);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const void* hit = std::memchr(bytes.data() + i, kIdentLow, bytes.size() - i);
        if (!hit)
            break;
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data());
        if (!FibInfo::ScanMarkersAt(in, i))
            continue;
        m_fib = FibInfo::Read(in.Upto(i, FibInfo::kReadBytes), i);
        if (ValidateFib()) {
            AddDefect(format::DefectLevel::Incorrect, "FIB found by scanning the file at offset " + std::to_string(i));
            return 1;
        }
    }
    return 0;
}

std::int32_t CDocRecover::IsEncrypted() const { return m_fib.IsEncrypted() ? 1 : 0; }

std::int32_t CDocRecover::HasPictures() const { return m_fib.HasPictures() ? 1 : 0; }
