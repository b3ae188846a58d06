#include "engine/text/TextJudge.h"

#include <QChar>
#include <QList>

namespace doctext {
namespace {

// Word's marks inside the text: they say nothing about the words.
bool IsStructureMark(char32_t c) {
    switch (c) {
    case 0x01: case 0x02: case 0x05: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C:
    case 0x0D: case 0x0E: case 0x13: case 0x14: case 0x15: case 0x1E: case 0x1F: case 0xAD: case 0xFEFF:
        return true;
    default:
        return false;
    }
}

bool IsJunk(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return c == 0xFFFD;
    }
}

// Han, Hiragana and Katakana write one language together.
QChar::Script ScriptGroup(char32_t c) {
    const QChar::Script s = QChar::script(c);
    return s == QChar::Script_Hiragana || s == QChar::Script_Katakana ? QChar::Script_Han : s;
}

// A run of letters is a word when it keeps to one script (or Latin and one
// other) and to the case patterns words have: lower, Capitalised, UPPER,
// and humps of capitals with at least two lower-case letters after them
// (PowerPoint, dashDot, threeDEmboss). Letters without case count as lower
// case.
bool WellFormed(const std::u32string& run) {
    QChar::Script first = QChar::Script_Common, second = QChar::Script_Common;
    for (const char32_t c : run) {
        const QChar::Script s = ScriptGroup(c);
        if (s == QChar::Script_Common || s == QChar::Script_Inherited || s == first || s == second)
            continue;
        if (first == QChar::Script_Common)
            first = s;
        else if (second == QChar::Script_Common)
            second = s;
        else
            return false;
    }
    // Two scripts only when one is Latin (Cyrillic typed with Latin look-alikes).
    if (second != QChar::Script_Common && first != QChar::Script_Latin && second != QChar::Script_Latin)
        return false;
    const auto upper = [](char32_t c) { return QChar::isUpper(c) || QChar::isTitleCase(c); };
    std::size_t i = 0;
    while (i < run.size() && upper(run[i]))
        ++i;
    while (i < run.size() && !upper(run[i]))
        ++i;
    while (i < run.size()) {
        while (i < run.size() && upper(run[i]))
            ++i;
        std::size_t lower = 0;
        for (; i < run.size() && !upper(run[i]); ++i)
            ++lower;
        if (lower < 2)
            return false;
    }
    return true;
}

TextMeasures MeasureCharacters(QStringView text) {
    TextMeasures m;
    const QList<uint> units = text.toUcs4();
    // A blank (tabs and line ends too) or either end of the text.
    const auto apart = [&](qsizetype j) { return j < 0 || j >= units.size() || QChar::isSpace(char32_t(units[j])); };
    std::u32string run;
    qsizetype runStart = 0;
    auto endRun = [&](qsizetype end) {
        // A letter on its own counts between blanks ("a", "I", "X").
        if (run.size() >= 2 ? WellFormed(run) : (!run.empty() && apart(runStart - 1) && apart(end)))
            m.wordChars += run.size();
        run.clear();
    };
    for (qsizetype i = 0; i < units.size(); ++i) {
        const char32_t c = units[i];
        const bool mark = QChar::isMark(c);
        if (QChar::isLetter(c) || (mark && !run.empty())) {
            if (run.empty())
                runStart = i;
            run.push_back(c);
            ++m.judged;
            continue;
        }
        endRun(i);
        if (IsStructureMark(c) || QChar::isSpace(c) || (QChar::isPunct(c) && c != U'?'))
            continue;
        ++m.judged;
        if (c == U'?') {
            // A '?' among letters or other '?' stands for a character the
            // code page did not have; elsewhere it is punctuation.
            const auto near = [&](qsizetype j) {
                return j >= 0 && j < units.size() && (units[j] == U'?' || QChar::isLetter(char32_t(units[j])));
            };
            if (near(i - 1) && near(i + 1))
                ++m.junkChars;
            else
                --m.judged;
        } else if (IsJunk(c)) {
            ++m.junkChars;
        } else if (QChar::isNumber(c) || mark) {
            ++m.wordChars;
        }
    }
    endRun(units.size());
    return m;
}

}  // namespace

TextMeasures MeasureText(QStringView text) {
    TextMeasures whole;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(QChar(0x0D), from);
        if (end < 0)
            end = text.size();
        const TextMeasures p = MeasureCharacters(text.mid(from, end - from));
        whole.judged += p.judged;
        whole.wordChars += p.wordChars;
        whole.junkChars += p.junkChars;
        if (p.judged >= kMinParagraphCharacters && p.WordShare() >= kMinParagraphWordShare &&
            p.JunkShare() <= kMaxParagraphJunkShare)
            whole.textParagraphChars += p.judged;
        from = end + 1;
    }
    return whole;
}

TextVerdict JudgeText(QStringView text) {
    TextVerdict v;
    v.measures = MeasureText(text);
    const TextMeasures& m = v.measures;
    const bool wholeIsText = m.WordShare() >= kMinWordShare && m.JunkShare() <= kMaxJunkShare;
    const bool enoughParagraphs =
        m.textParagraphChars >= kMinTextParagraphCharacters && m.TextParagraphShare() >= kMinTextParagraphShare;
    if (m.judged < kMinJudgedCharacters || wholeIsText || enoughParagraphs)
        return v;
    v.isText = false;
    if (m.JunkShare() > kMaxJunkShare)
        v.reason = QStringLiteral("%1% of the recovered characters are control characters, unknown characters or "
                                  "characters the code page could not hold")
                       .arg(qRound(m.JunkShare() * 100));
    else
        v.reason = QStringLiteral("the recovered characters are not text: only %1% of them form words or numbers")
                       .arg(qRound(m.WordShare() * 100));
    return v;
}

}  // namespace doctext
