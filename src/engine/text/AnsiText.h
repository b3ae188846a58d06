#pragma once
// Word's character encodings turned into the engine's 8-bit text in the
// ANSI code page, one byte per character position.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace doctext {

// The character a compressed (8-bit) text byte stands for: Word stores the
// Windows-1252 punctuation of 0x82..0x9F in one byte and every other byte
// as the character of the same number.
char16_t CompressedToUnicode(std::uint8_t byte);

// UTF-16 characters in the ANSI code page, every character exactly one byte
// ('?' where the code page has none, surrogate halves included).
std::string ToAnsiPerCharacter(std::u16string_view units);

// Collects UTF-16 characters and converts them to the ANSI code page in one
// go, one byte per character as ToAnsiPerCharacter does.
class AnsiTextBuilder {
public:
    void Reserve(std::size_t characters) { m_units.reserve(characters); }
    void Add(char16_t c) { m_units.push_back(c); }
    std::size_t Size() const { return m_units.size(); }
    std::string Finish() const;

private:
    std::u16string m_units;
};

}  // namespace doctext
