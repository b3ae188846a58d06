#pragma once
// The main text assembled from the pieces of a piece table.
#include "engine/format/Clx.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace doctext {

struct AssembledText {
    std::string text;  // ANSI code page, one byte per character kept
    std::size_t pieceCount = 0;
    bool any8Bit = false;
    bool any16Bit = false;
    std::string error;  // empty on success
};

// The first `cpCount` characters, from the pieces in position order. Fails
// when a piece lies outside the stream or the pieces end before `cpCount`.
// Zero characters carry no text and are left out.
AssembledText AssembleText(std::span<const std::uint8_t> wordDocument, const std::vector<format::Piece>& pieces,
                           std::uint32_t cpCount);

}  // namespace doctext
