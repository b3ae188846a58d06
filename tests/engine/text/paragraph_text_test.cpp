// Text stored in one run: its width by the closing paragraph mark, and the
// two ways the roads decode it.
#include "engine/text/ParagraphText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace doctext;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores text one byte per character, or as 16-bit little-endian units with a zero high byte when
// wide; for example, "a\r" wide gives 61 00 0D 00.
Bytes Stored(const std::string& text, bool wide) {
    Bytes b;
    for (char c : text) {
        b.push_back(static_cast<std::uint8_t>(c));
        if (wide)
            b.push_back(0);
    }
    return b;
}

// count is in characters. tie picks the width when the 8-bit and the 16-bit reading both end with
// a mark. decoding picks between keeping the stored bytes and decoding each character. An empty
// text means ReadClosedText must find nothing.
TEST(ParagraphText, WidthAndDecodingFollowTheCallersPolicy) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t count;
        WidthTie tie;
        Decoding decoding;
        std::optional<std::string> text;
    } cases[] = {
        {"8-bit as stored keeps zero bytes", Stored(std::string("a\0b\r", 4), false), 4, WidthTie::EightBit,
         Decoding::AsStored, std::string("a\0b\r", 4)},
        {"8-bit per character drops them", Stored(std::string("a\0b\r", 4), false), 4, WidthTie::EightBit,
         Decoding::PerCharacter, "ab\r"},
        {"16-bit as stored ends at a zero unit", Stored(std::string("ab\0d\r", 5), true), 5, WidthTie::EightBit,
         Decoding::AsStored, "ab"},
        {"16-bit per character goes on after it", Stored(std::string("ab\0d\r", 5), true), 5,
         WidthTie::ByHighBytes, Decoding::PerCharacter, "abd\r"},
        // Three 16-bit units a, mark, mark: their third byte is a mark too,
        // so both widths end with one.
        {"both end with a mark, 8-bit preferred", Stored("a\r\r", true), 3, WidthTie::EightBit, Decoding::AsStored,
         std::string("a\0\r", 3)},
        {"both end with a mark, told by the high bytes", Stored("a\r\r", true), 3, WidthTie::ByHighBytes,
         Decoding::PerCharacter, "a\r\r"},
        {"no mark at either width", Stored("no mark", false), 7, WidthTie::EightBit, Decoding::AsStored,
         std::nullopt},
        {"count past the bytes", Stored("short\r", false), 5000, WidthTie::EightBit, Decoding::AsStored,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reads from offset 0 of its own bytes.
        const auto found = ReadClosedText(format::ByteReader(c.bytes), 0, c.count, c.tie, c.decoding);
        // Presence is checked first, because a missing result has no text to compare.
        ASSERT_EQ(found.has_value(), c.text.has_value());
        if (found) {
            EXPECT_EQ(found->text, *c.text);
        }
    }
}

// The buffer holds two bytes, "x\r". Counts of 0, 0x80000000 and 0xFFFFFFFF from offset 1 must all
// be refused. Doubled in 32 bits for a 16-bit reading, 0x80000000 wraps to 0 and 0xFFFFFFFF to
// 0xFFFFFFFE.
TEST(ParagraphText, ACountNearTheLimitsReadsNothingOutside) {
    const Bytes bytes = Stored("x\r", false);
    for (const std::uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u})
        EXPECT_FALSE(ReadClosedText(format::ByteReader(bytes), 1, count, WidthTie::ByHighBytes, Decoding::AsStored));
    // A start near 2^48, far past the two bytes, must also give nothing.
    EXPECT_FALSE(ReadClosedText(format::ByteReader(bytes), 0xFFFFFFFFFFFFull, 2, WidthTie::EightBit, Decoding::AsStored));
}

}  // namespace
