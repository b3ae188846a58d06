#pragma once
// Whether recovered text is text at all. Runs of "plausible" bytes carved
// from random data, binary stretches read as characters, and a text whose
// code page lost every character to '?' all look alike to a person: not
// their document. The judgement is made on Unicode characters, so letters
// of every script count alike (Latin, Cyrillic, Greek, CJK, Arabic, ...).
//
// Measured are the characters that are neither blanks, punctuation (which
// random bytes and real text both have) nor Word's structure marks
// (paragraph, cell, field, picture marks and the like):
// - word share: letters in well-formed words, and numbers. A word is a
//   run of two or more letters of one script (or Latin and one other) in
//   a case pattern words have (lower, Capitalised, UPPER, PowerPoint,
//   dashDot), or a single letter standing between blanks;
// - junk share: control characters, U+FFFD, private-use and unassigned
//   characters, and question marks standing where the code page had no
//   character (a '?' next to a letter or another '?');
// - text paragraphs: the characters of paragraphs that read as text on
//   their own (a damaged file's real paragraphs among carved garbage).
// A text is text when the whole reads as text, or when enough of it is in
// paragraphs that do: a person's own words are not thrown away for the
// garbage around them. The thresholds were measured on the corpus, its
// damaged copies, real documents in other scripts and random bytes
// (bench/textjudge).
#include <QString>
#include <QStringView>
#include <cstddef>

namespace doctext {

struct TextMeasures {
    std::size_t judged = 0;              // characters measured
    std::size_t wordChars = 0;           // letters in words, and numbers
    std::size_t junkChars = 0;
    std::size_t textParagraphChars = 0;  // characters of paragraphs that read as text
    double WordShare() const { return judged ? double(wordChars) / double(judged) : 1.0; }
    double JunkShare() const { return judged ? double(junkChars) / double(judged) : 0.0; }
    double TextParagraphShare() const { return judged ? double(textParagraphChars) / double(judged) : 1.0; }
};

struct TextVerdict {
    bool isText = true;
    TextMeasures measures;
    QString reason;  // why it is not text; "" when it is
};

TextMeasures MeasureText(QStringView text);
TextVerdict JudgeText(QStringView text);

// Below this many measured characters a text is too short to judge.
inline constexpr std::size_t kMinJudgedCharacters = 12;
// The whole reads as text with at least this word share and at most this
// junk share.
inline constexpr double kMinWordShare = 0.72;
inline constexpr double kMaxJunkShare = 0.35;
// A paragraph reads as text with at least this many measured characters,
// this word share and at most this junk share.
inline constexpr std::size_t kMinParagraphCharacters = 32;
inline constexpr double kMinParagraphWordShare = 0.80;
inline constexpr double kMaxParagraphJunkShare = 0.05;
// Enough of a text is in such paragraphs with this many characters and
// this share of the whole.
inline constexpr std::size_t kMinTextParagraphCharacters = 64;
inline constexpr double kMinTextParagraphShare = 0.08;

}  // namespace doctext
