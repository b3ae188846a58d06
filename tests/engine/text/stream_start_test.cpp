/*
 * Checks how the main text is read at fcMin of the document stream, where the width is decided by
 * whether the last byte or the last 16-bit unit of ccpText characters is a paragraph mark (0x0D).
 * StreamWith lays text into a zero-filled stream at a chosen fcMin. TextAtStreamStart reads only
 * at that start. TextNearStreamStart may also take text from a later start, as long as the text
 * ends no further than fcMac.
 */
#include "engine/text/StreamStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace doctext;

namespace {

// Builds a zero-filled stream of size bytes with text from fcMin on, one byte per character, or
// two (low byte, then zero) when wide. Indexing is unchecked, so fcMin plus the stored length must
// stay within size.
std::vector<std::uint8_t> StreamWith(std::uint32_t fcMin, const std::string& text, bool wide, std::size_t size) {
    std::vector<std::uint8_t> s(size, 0);
    std::size_t at = fcMin;
    for (char c : text) {
        s[at++] = static_cast<std::uint8_t>(c);
        if (wide)
            s[at++] = 0;
    }
    return s;
}

}  // namespace

// Each case places its text at 1024 in a 2048-byte stream. A missing width means no reading is
// expected, and then expected is not compared.
TEST(StreamStart, DecidesTheWidthByTheClosingMark) {
    struct Case {
        const char* name;
        std::string text;
        bool wide;
        std::uint32_t ccpText;
        std::optional<TextWidth> width;
        std::string expected;
    } cases[] = {
        {"8-bit", "Eight bit text.\r", false, 16, TextWidth::EightBit, "Eight bit text.\r"},
        {"16-bit", "Sixteen bit.\r", true, 13, TextWidth::SixteenBit, "Sixteen bit.\r"},
        // 16-bit text whose byte at ccpText - 1 happens to be 0x0D as well.
        {"16-bit with a mark halfway", "ab\rcd\r", true, 6, TextWidth::SixteenBit, "ab\rcd\r"},
        {"8-bit with a mark where 16-bit would end", "x\ry\r", false, 2, TextWidth::EightBit, "x\r"},
        {"no mark at either width", "no closing mark", false, 15, std::nullopt, ""},
        {"ccpText past the stream", "short\r", false, 5000, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text is placed at 1024 and that same 1024 is passed as the start, so any failure comes
        // from the mark or the length and not from the position.
        const auto stream = StreamWith(1024, c.text, c.wide, 2048);
        const auto found = TextAtStreamStart(stream, 1024, c.ccpText);
        ASSERT_EQ(found.has_value(), c.width.has_value());
        if (found) {
            EXPECT_EQ(found->width, *c.width);
            EXPECT_EQ(found->text, c.expected);
        }
    }
}

// An 8-bit text of 4 characters at 100 in a 104-byte stream. The 16-bit reading needs bytes 100 to
// 107, past the end, so only 8-bit is left.
TEST(StreamStart, SixteenBitFitsOnlyWhenItsWholeLengthIsInside) {
    // An 8-bit text near the end: the 16-bit reading would leave the stream.
    const auto stream = StreamWith(100, "abc\r", false, 104);
    const auto found = TextAtStreamStart(stream, 100, 4);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->width, TextWidth::EightBit);
    // From start 0 the four bytes are zero, so no mark is found at either width. With ccpText 0
    // there is no last character to be a mark at all.
    EXPECT_FALSE(TextAtStreamStart(stream, 0, 4));
    EXPECT_FALSE(TextAtStreamStart(stream, 100, 0));
}

// Ten 16-bit characters at 2048 take 20 bytes and end at 2068, while the reading at fcMin 1024
// finds only zeros.
TEST(StreamStart, TextOnALaterBoundaryBeforeFcMacIsFound) {
    const auto stream = StreamWith(2048, "Moved on.\r", true, 4096);
    EXPECT_FALSE(TextAtStreamStart(stream, 1024, 10));
    // fcMac 2048 + 20 lies exactly at the end of the text, which is enough for it to be found.
    const auto found = TextNearStreamStart(stream, 1024, 2048 + 20, 10);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 2048u);
    EXPECT_EQ(found->text, "Moved on.\r");
    // Not past fcMac.
    EXPECT_FALSE(TextNearStreamStart(stream, 1024, 2048, 10));
}
