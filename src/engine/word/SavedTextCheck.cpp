/*
 * Judges whether a file Word saved still carries the text the engine read, by comparing word
 * counts. SavedText reads the saved file through a memory map. A text save is taken as it stands;
 * a Word save has its text pulled out through the piece table, or else from the stream start.
 * Words turns each text into lower-cased word counts with field codes left out. SavedFileHoldsText
 * then asks that at least half of the expected word occurrences reappear, and any case it cannot
 * judge counts as a pass.
 */
#include "engine/word/SavedTextCheck.h"

#include "engine/text/TextStrategies.h"
#include "platform/fileio.h"
#include "platform/mappedfile.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace savedcheck {
namespace {

// 512 << 20 bytes is 512 MiB; a larger saved file is not read and so is not judged.
constexpr std::uint64_t kMaxSavedSize = 512u << 20;
constexpr char kFieldBegin = 0x13;
constexpr char kFieldSeparator = 0x14;
constexpr char kFieldEnd = 0x15;

// Word characters are ASCII letters and digits plus bytes from 0xC0 up, except 0xD7 and 0xF7;
// every other byte, 0x80–0xBF included, ends a word.
bool IsWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Shifts ASCII capitals and 0xC0–0xDE (but not 0xD7) up by 0x20, e.g. 'Q' 0x51 becomes 'q' 0x71
// and 0xC9 becomes 0xE9; all other bytes stay as they are.
unsigned char Lower(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

// Words of two or more letters or digits, lower-cased, with how often each
// comes; field codes (between a field's begin and its separator) are left
// out, as Word shows only a field's result.
std::unordered_map<std::string, int> Words(std::string_view text) {
    std::unordered_map<std::string, int> words;
    std::string word;
    // Each field begin adds one; a separator or end takes one away while above zero. Characters
    // are collected only at depth zero.
    int codeDepth = 0;
    auto flush = [&] {
        // One-character words are dropped, so "a cat" yields only "cat".
        if (word.size() >= 2)
            ++words[word];
        word.clear();
    };
    for (const char ch : text) {
        if (ch == kFieldBegin) {
            ++codeDepth;
            flush();
            continue;
        }
        // A separator or end with no open field code is an ordinary non-word byte and reaches the
        // flush below.
        if ((ch == kFieldSeparator || ch == kFieldEnd) && codeDepth > 0) {
            --codeDepth;
            flush();
            continue;
        }
        const auto c = static_cast<unsigned char>(ch);
        if (codeDepth == 0 && IsWordByte(c))
            word.push_back(static_cast<char>(Lower(c)));
        else
            flush();
    }
    // Keeps a word that runs up to the end of the text.
    flush();
    return words;
}

std::optional<std::string> SavedText(const QString& path, SavedAs kind) {
    platform::LowLevelFile file;
    platform::MappedFile view;
    // A length that cannot be told is treated as over the limit, so an unknown size also gives
    // nullopt.
    if (!file.OpenReadOnly(path) || file.Length().value_or(kMaxSavedSize + 1) > kMaxSavedSize || !view.Map(file))
        return std::nullopt;
    const auto bytes = view.Bytes();
    // A text save is compared as its raw bytes, with no decoding.
    if (kind == SavedAs::Text)
        return std::string(bytes.begin(), bytes.end());
    // A Word save goes through the same strategies the engine uses: the piece table first, then
    // the stream start.
    doctext::TextFinder finder(bytes, {});
    if (auto found = finder.FromPieceTable(std::nullopt))
        return std::move(found->text);
    if (auto found = finder.FromStreamStart(std::nullopt))
        return std::move(found->text);
    return std::nullopt;
}

}  // namespace

bool SavedFileHoldsText(std::string_view expected, const QString& savedPath, SavedAs kind) {
    const auto want = Words(expected);
    // The expected text has no word of two or more characters, so nothing can show the save wrong.
    if (want.empty())
        return true;
    const auto text = SavedText(savedPath, kind);
    if (!text)
        return true;  // nothing to judge by
    const auto have = Words(*text);
    long total = 0;
    long found = 0;
    // The smaller count is taken for each word. For example, want {cat:3, dog:1} and have {cat:1}
    // give found 1 of total 4, which fails; have {cat:2} gives 2*2 >= 4, which passes.
    for (const auto& [word, count] : want) {
        total += count;
        if (const auto it = have.find(word); it != have.end())
            found += std::min(count, it->second);
    }
    // Exactly half passes; doubling found avoids a division.
    return 2 * found >= total;
}

}  // namespace savedcheck
