#pragma once
// A run of stored text, 8-bit or 16-bit, whose width is told by where its
// closing paragraph mark falls, and the decoding of stored characters into
// the engine's 8-bit text in the ANSI code page. Every road that reads text
// stored in one run reads it here; callers differ only in the two policies.
#include "engine/format/ByteReader.h"
#include "engine/text/AnsiText.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace doctext {

enum class TextWidth { EightBit, SixteenBit };

// Which width wins when a text ends with a paragraph mark at both widths.
enum class WidthTie {
    EightBit,     // the 8-bit reading
    ByHighBytes,  // 16-bit when most high bytes of its units are zero
};

// How stored characters become the engine's text.
enum class Decoding {
    // 8-bit bytes as they are stored; 16-bit units up to the first zero unit,
    // converted to the ANSI code page as a whole.
    AsStored,
    // Zero characters left out, 8-bit bytes read as Word's Windows-1252,
    // exactly one byte per character.
    PerCharacter,
};

inline constexpr std::uint8_t kParagraphMark = 0x0D;

// The width of `count` characters stored at `start`: 8-bit when the byte
// at start + count - 1 is a paragraph mark, 16-bit when the unit at
// start + 2 count - 2 is one (0x000D). nullopt when neither is inside.
std::optional<TextWidth> ClosingMarkWidth(const format::ByteReader& in, std::uint64_t start, std::uint32_t count,
                                          WidthTie tie);

// Stored characters (whole 16-bit units) in the engine's text.
std::string Decode(std::span<const std::uint8_t> bytes, TextWidth width, Decoding decoding);
// The same, per character, into a text being built (zero characters left out).
void DecodeInto(AnsiTextBuilder& builder, std::span<const std::uint8_t> bytes, TextWidth width);

struct StoredText {
    std::string text;
    TextWidth width = TextWidth::EightBit;
};

// The `count` characters at `start` when they end with a paragraph mark at
// either width.
std::optional<StoredText> ReadClosedText(const format::ByteReader& in, std::uint64_t start, std::uint32_t count,
                                         WidthTie tie, Decoding decoding);

}  // namespace doctext
