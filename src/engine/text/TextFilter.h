#pragma once
// The character filter applied to published text and to every string
// handed to Word.
#include <string>
#include <string_view>

namespace doctext {

// Printable characters of the ANSI code page, the tab and the paragraph
// mark stay; a line, page or section break becomes a paragraph mark and a
// cell mark a tab, so the words on both sides stay apart; a non-breaking
// hyphen becomes a hyphen; every other control byte is dropped. The text
// ends at its first 0 byte.
std::string FilterText(std::string_view text);

}  // namespace doctext
