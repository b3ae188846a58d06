#include "engine/text/PieceText.h"

#include "engine/format/ByteReader.h"
#include "engine/text/ParagraphText.h"

#include <algorithm>

namespace doctext {

AssembledText AssembleText(std::span<const std::uint8_t> wordDocument, const std::vector<format::Piece>& pieces,
                           std::uint32_t cpCount) {
    AssembledText out;
    const format::ByteReader in(wordDocument);
    // Every character takes at least one byte of the stream: a larger count
    // is made up, and so are pieces that repeat one stretch of the stream
    // into more text than the stream holds.
    if (cpCount > wordDocument.size()) {
        out.error = "main text longer than the document stream";
        return out;
    }
    AnsiTextBuilder builder;
    builder.Reserve(cpCount);
    std::uint32_t cp = 0;
    for (const format::Piece& p : pieces) {
        if (cp >= cpCount)
            break;
        const std::uint32_t length = std::min(p.cpEnd, cpCount) - p.cpStart;
        const std::size_t bytes = p.compressed ? length : 2 * static_cast<std::size_t>(length);
        const auto data = in.Slice(p.fc, bytes);
        if (data.size() != bytes) {
            out.error = "piece lies outside the document stream";
            return out;
        }
        if (p.compressed)
            out.any8Bit = true;
        else
            out.any16Bit = true;
        DecodeInto(builder, data, p.compressed ? TextWidth::EightBit : TextWidth::SixteenBit);
        cp = p.cpStart + length;
        ++out.pieceCount;
    }
    if (cp < cpCount) {
        out.error = "pieces end before the main text does";
        return out;
    }
    out.text = builder.Finish();
    return out;
}

}  // namespace doctext
