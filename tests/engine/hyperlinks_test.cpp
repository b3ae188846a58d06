// Hyperlink fields: address, displayed text, and the field turned into a
// run of field-end bytes.
#include "EngineFixture.h"

#include <gtest/gtest.h>

using namespace testdoc;

namespace {

// The field start must be followed by exactly one space and an upper-case HYPERLINK; the
// lower-case and two-space cases are left untouched.
const std::string kStart = "\x13 HYPERLINK \"";

struct LinkCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> links;  // address, display
    std::string after;
};

class Hyperlinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Hyperlinks, RecordsEachFieldAndBlanksIt) {
    const LinkCase& c = GetParam();
    auto engine = EngineWithText(c.text);
    engine->ExtractHyperlinks();
    std::vector<std::pair<std::string, std::string>> links;
    // The links form a singly linked list from m_pLinkHead, which is read in order.
    for (const HyperlinkNode* l = engine->m_pLinkHead.get(); l; l = l->next.get())
        links.emplace_back(l->address, l->displayText);
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(*engine->m_pszText, c.after);
}

// Run builds the expected blanking: n field-end bytes.
std::string Run(std::size_t n) { return std::string(n, '\x15'); }

// The whole field from 0x13 to 0x15 becomes 0x15 and the length stays the same, so only the "x"
// and "y" around it survive, which is where the size minus 2 comes from.
const std::string kWithObject = "x" + kStart + "http://a.org/\" \x01\x14" + "Site\x15" + "y";
const std::string kPlain = "x" + kStart + "http://a.org/\" \x14" + "Site\x15" + "y";
// The address runs to the last quote before the separator, so the switch stays part of it: u" \l
// "b.
const std::string kSwitch = kStart + "u\" \\l \"b\" \x14" + "D\x15";

INSTANTIATE_TEST_SUITE_P(
    Cases, Hyperlinks,
    ::testing::Values(
        LinkCase{"withObject", kWithObject, {{"http://a.org/", "Site"}}, "x" + Run(kWithObject.size() - 2) + "y"},
        LinkCase{"plainSeparator", kPlain, {{"http://a.org/", "Site"}}, "x" + Run(kPlain.size() - 2) + "y"},
        LinkCase{"withSwitch", kSwitch, {{"u\" \\l \"b", "D"}}, Run(kSwitch.size())},
        LinkCase{"lowerCaseIgnored", "\x13 hyperlink \"a\" \x14" "b\x15", {}, "\x13 hyperlink \"a\" \x14" "b\x15"},
        LinkCase{"twoSpacesIgnored", "\x13  HYPERLINK \"a\" \x14" "b\x15", {}, "\x13  HYPERLINK \"a\" \x14" "b\x15"},
        LinkCase{"two",
                 kStart + "a\" \x14" "A\x15 and " + kStart + "b\" \x14" "B\x15.",
                 {{"a", "A"}, {"b", "B"}},
                 Run(kStart.size() + 6) + " and " + Run(kStart.size() + 6) + "."},
        // Without separator or field end everything to the end becomes 0x15.
        LinkCase{"unterminated", "ab" + kStart + "http://x", {{"http://", "http://x"}}, "ab" + Run(kStart.size() + 8)},
        LinkCase{"none", "Plain text.\r", {}, "Plain text.\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// The walk reads only the first ccpText bytes, whatever follows them.
TEST(Hyperlinks, PatternCutByTheTextLengthIsNotRecognised) {
    // kStart is 13 bytes long, so with ccpText 10 the text ends inside HYPERLINK (0x13, a space,
    // then HYPERLIN) and no field is recorded.
    auto engine = EngineWithText(kStart + "a\" \x14" "b\x15");
    engine->m_fib.ccpText = 10;
    engine->ExtractHyperlinks();
    EXPECT_FALSE(engine->m_pLinkHead);
}

}  // namespace
