#include "engine/text/ParagraphText.h"

#include "platform/codepage.h"

#include <QString>

namespace doctext {
namespace {

// Share of the high bytes of 16-bit units that are 0: near 1 for Western
// text stored as 16-bit units, low for 8-bit text read as pairs.
double ZeroHighShare(std::span<const std::uint8_t> bytes) {
    std::size_t zero = 0;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 1; i < bytes.size(); i += 2)
        zero += bytes[i] == 0;
    return units ? static_cast<double>(zero) / static_cast<double>(units) : 0.0;
}

char16_t UnitAt(std::span<const std::uint8_t> bytes, std::size_t i) {
    return static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
}

}  // namespace

std::optional<TextWidth> ClosingMarkWidth(const format::ByteReader& in, std::uint64_t start, std::uint32_t count,
                                          WidthTie tie) {
    if (count == 0 || start > in.size())
        return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(start);
    const std::size_t n = count;
    const bool narrow = in.U8(at + n - 1) == kParagraphMark;
    const bool wide = in.Fits(at, 2 * n) && in.U16(at + 2 * n - 2) == kParagraphMark;
    if (narrow && wide)
        return tie == WidthTie::EightBit || ZeroHighShare(in.Slice(at, n)) <= 0.5 ? TextWidth::EightBit
                                                                                 : TextWidth::SixteenBit;
    if (narrow)
        return TextWidth::EightBit;
    if (wide)
        return TextWidth::SixteenBit;
    return std::nullopt;
}

void DecodeInto(AnsiTextBuilder& builder, std::span<const std::uint8_t> bytes, TextWidth width) {
    if (width == TextWidth::EightBit) {
        for (std::uint8_t b : bytes)
            if (b != 0)
                builder.Add(CompressedToUnicode(b));
        return;
    }
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (const char16_t c = UnitAt(bytes, i); c != 0)
            builder.Add(c);
}

std::string Decode(std::span<const std::uint8_t> bytes, TextWidth width, Decoding decoding) {
    if (decoding == Decoding::PerCharacter) {
        AnsiTextBuilder builder;
        builder.Reserve(width == TextWidth::EightBit ? bytes.size() : bytes.size() / 2);
        DecodeInto(builder, bytes, width);
        return builder.Finish();
    }
    if (width == TextWidth::EightBit)
        return std::string(bytes.begin(), bytes.end());
    QString units;
    units.reserve(static_cast<qsizetype>(bytes.size() / 2));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = UnitAt(bytes, i);
        if (unit == 0)
            break;
        units.append(QChar(unit));
    }
    // The ANSI form is as long as it needs to be (a multi-byte code page may
    // need more than one byte per unit).
    return platform::Utf16ToAnsi(units);
}

std::optional<StoredText> ReadClosedText(const format::ByteReader& in, std::uint64_t start, std::uint32_t count,
                                         WidthTie tie, Decoding decoding) {
    const auto width = ClosingMarkWidth(in, start, count, tie);
    if (!width)
        return std::nullopt;
    // The closing mark lies inside, so all of the text does too.
    const std::size_t bytes = *width == TextWidth::EightBit ? count : 2 * static_cast<std::size_t>(count);
    return StoredText{Decode(in.Slice(static_cast<std::size_t>(start), bytes), *width, decoding), *width};
}

}  // namespace doctext
