/*
 * Filters text byte by byte through a 256-entry table that tells, for each byte, whether to keep
 * it, drop it or replace it. The table is built from the ANSI code page and rebuilt whenever the
 * code page's name changes. Output stops at the first 0 byte.
 */
#include "engine/text/TextFilter.h"

#include "platform/codepage.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

namespace doctext {
namespace {

enum class ByteFate : std::uint8_t { Drop, Keep, ParagraphMark, Tab, Hyphen };

using FateTable = std::array<ByteFate, 256>;

FateTable BuildFateTable() {
    FateTable table{};
    table.fill(ByteFate::Drop);
    for (int b = 0x20; b <= 0x7E; ++b)
        table[b] = ByteFate::Keep;
    table[0x09] = ByteFate::Keep;
    table[0x0D] = ByteFate::Keep;
    // Line and page breaks become paragraph marks so the words on either side stay apart.
    table[0x0B] = ByteFate::ParagraphMark;
    table[0x0C] = ByteFate::ParagraphMark;
    table[0x07] = ByteFate::Tab;
    table[0x1E] = ByteFate::Hyphen;
    // Bytes from 0x80 up are kept when the code page makes a visible
    // character of them (undefined bytes come back as C1 controls).
    for (int b = 0x80; b <= 0xFF; ++b) {
        // Each high byte is converted on its own; one that yields other than exactly one UTF-16
        // unit stays dropped.
        const char byte = static_cast<char>(b);
        const QString unicode = platform::AnsiToUtf16(std::string_view(&byte, 1));
        if (unicode.size() != 1)
            continue;
        const QChar c = unicode.front();
        if (c.category() != QChar::Other_Control && c != QChar::ReplacementCharacter)
            table[b] = ByteFate::Keep;
    }
    return table;
}

const FateTable& FatesForCurrentCodePage() {
    static std::mutex mutex;
    static QString codePage;
    static FateTable table;
    static bool built = false;
    // The mutex serialises the check and the rebuild; the table is built on first use and again
    // only when the code page name differs from the one it was built for.
    const std::lock_guard lock(mutex);
    const QString current = platform::AnsiCodePageName();
    if (!built || current != codePage) {
        table = BuildFateTable();
        codePage = current;
        built = true;
    }
    return table;
}

}  // namespace

std::string FilterText(std::string_view text) {
    const FateTable& fates = FatesForCurrentCodePage();
    // find gives npos when there is no 0 byte, and min caps that at the text's length.
    const std::string_view bytes = text.substr(0, std::min(text.find('\0'), text.size()));
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (fates[static_cast<std::uint8_t>(c)]) {
        case ByteFate::Keep:
            out += c;
            break;
        case ByteFate::ParagraphMark:
            out += '\r';
            break;
        case ByteFate::Tab:
            out += '\t';
            break;
        case ByteFate::Hyphen:
            out += '-';
            break;
        case ByteFate::Drop:
            break;
        }
    }
    return out;
}

}  // namespace doctext
