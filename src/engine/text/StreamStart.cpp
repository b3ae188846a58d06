#include "engine/text/StreamStart.h"

#include <algorithm>

namespace doctext {

std::optional<StreamStartText> TextAtStreamStart(std::span<const std::uint8_t> wordDocument, std::uint32_t fcMin,
                                                 std::uint32_t ccpText) {
    if (ccpText == 0 || fcMin == 0)
        return std::nullopt;
    // Both widths can end with a mark: 16-bit text has its high bytes
    // (nearly) all zero in its first ccpText bytes, 8-bit text hardly any.
    auto stored = ReadClosedText(format::ByteReader(wordDocument), fcMin, ccpText, WidthTie::ByHighBytes,
                                 Decoding::PerCharacter);
    if (!stored)
        return std::nullopt;
    return StreamStartText{std::move(stored->text), stored->width, fcMin};
}

std::optional<StreamStartText> TextNearStreamStart(std::span<const std::uint8_t> wordDocument, std::uint32_t fcMin,
                                                   std::uint32_t fcMac, std::uint32_t ccpText) {
    if (auto found = TextAtStreamStart(wordDocument, fcMin, ccpText))
        return found;
    // Writers that pad the stream put the text on a later 512-byte
    // boundary before fcMac; one constant-time probe per boundary.
    const std::size_t end = std::min<std::size_t>(fcMac, wordDocument.size());
    for (std::size_t at = (static_cast<std::size_t>(fcMin) / 512 + 1) * 512; fcMin != 0 && at < end; at += 512)
        if (auto found = TextAtStreamStart(wordDocument, static_cast<std::uint32_t>(at), ccpText))
            return found;
    return std::nullopt;
}

}  // namespace doctext
