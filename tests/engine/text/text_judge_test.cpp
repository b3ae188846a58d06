// The judgement whether recovered text is text: real text in every script
// passes, random bytes and text whose code page lost its characters do not.
#include "engine/text/TextJudge.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <random>

using namespace doctext;

namespace {

// Random bytes as the engine's 8-bit text shows them (Windows-1252).
QString RandomCharacters(unsigned seed, std::size_t count) {
    std::mt19937 gen(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = static_cast<char>(gen());
    return platform::AnsiToUtf16(bytes);
}

QString Repeated(const QString& paragraph, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += paragraph + QChar(0x0D);
    return text;
}

struct JudgeCase {
    const char* name;
    QString text;
    bool isText;
};

class TextJudge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(TextJudge, TellsTextFromWhatIsNot) {
    const TextVerdict verdict = JudgeText(GetParam().text);
    EXPECT_EQ(verdict.isText, GetParam().isText)
        << "word share " << verdict.measures.WordShare() << ", junk share " << verdict.measures.JunkShare()
        << ", text paragraphs " << verdict.measures.TextParagraphShare();
    EXPECT_EQ(verdict.reason.isEmpty(), GetParam().isText) << verdict.reason.toStdString();
}

const QString kEnglish = QStringLiteral("The quick brown fox jumps over the lazy dog. It was the best of times, it was "
                                        "the worst of times; PowerPoint and dashDot stay words.");
// Garbage from random bytes around a few real paragraphs, as a carve of a
// badly damaged file gives it.
QString RealParagraphsAmongGarbage() {
    return Repeated(kEnglish, 3) + RandomCharacters(7, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextJudge,
    ::testing::Values(
        JudgeCase{"English", Repeated(kEnglish, 4), true},
        JudgeCase{"Bulgarian", Repeated(QStringLiteral("Това е обикновен текст на български език, с думи и "
                                                       "изречения като всеки друг документ."), 4), true},
        // Cyrillic typed with Latin look-alikes (p, y) is still text.
        JudgeCase{"CyrillicWithLatinLookAlikes", Repeated(QStringLiteral("Пёpлы фyтбольных комментатоpов. До начала "
                                                                         "матча - пять минyт, счёт по-пpежнемy 0:0."), 4), true},
        JudgeCase{"Greek", Repeated(QStringLiteral("Αυτό είναι ένα απλό κείμενο στα ελληνικά, με λέξεις και "
                                                   "προτάσεις."), 4), true},
        JudgeCase{"Chinese", Repeated(QStringLiteral("过去，我们接受过不少方面的宣传和培训，但总觉得太神秘。使用以后最大感受就是可以更平民化。"), 4), true},
        JudgeCase{"Japanese", Repeated(QStringLiteral("これは日本語の文章です。ひらがなとカタカナと漢字が混ざっています。"), 4), true},
        JudgeCase{"Hebrew", Repeated(QStringLiteral("יותר מחצי שנה אחרי שהוועדה קבעה כי יש להחליט באופן ברור על "
                                                    "תפקידיה של המועצה."), 4), true},
        JudgeCase{"Arabic", Repeated(QStringLiteral("هذا نص بسيط باللغة العربية يحتوي على كلمات وجمل عادية."), 4), true},
        JudgeCase{"TableOfFigures", Repeated(QStringLiteral("12.5\x07" "13.75\x07" "1 ½ pt\x07" "2 ¼ pt\x07" "2001\x07"), 8), true},
        JudgeCase{"FormWithLines", Repeated(QStringLiteral("Signature: ______________ Date: ___________"), 4), true},
        JudgeCase{"SingleLettersOnTheirOwn", Repeated(QStringLiteral("X"), 30), true},
        JudgeCase{"TooShortToJudge", QStringLiteral("ýïFÞº®"), true},
        JudgeCase{"RealParagraphsAmongGarbage", RealParagraphsAmongGarbage(), true},
        JudgeCase{"RandomBytes4KiB", RandomCharacters(1, 4096), false},
        JudgeCase{"RandomBytes64KiB", RandomCharacters(2, 65536), false},
        // A Cyrillic text in a code page without Cyrillic: every letter became '?'.
        JudgeCase{"CodePageLostEveryLetter", Repeated(QStringLiteral("???? ? ??????? ????????? ? ?????? ?????????????"), 6), false},
        JudgeCase{"ControlCharacters", Repeated(QString(40, QChar(0x03)) + QStringLiteral("ab"), 3), false},
        JudgeCase{"ReplacementCharacters", Repeated(QString(40, QChar(0xFFFD)), 3), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
