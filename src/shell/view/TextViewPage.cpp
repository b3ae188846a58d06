/*
 * Turns text the engine extracted from a document, bytes in the ANSI code page, into plain
 * readable text, then wraps that text in a complete HTML page for the Text View pane. ReadableText
 * decodes the bytes first, then walks the UTF-16 result once. A stack of open fields hides each
 * field's instruction part, and each remaining mark is mapped to a newline, tab or hyphen, or is
 * dropped. TextViewHtml takes that result, or its absence, and emits one div per line under a
 * header that names the document, styled by the pane's shared CSS.
 */
#include "shell/view/TextViewPage.h"

#include "platform/codepage.h"
#include "shell/view/PaneStyle.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The marks of the document's text (as the engine extracts it).
constexpr char16_t kCellMark = 0x07;
constexpr char16_t kLineBreak = 0x0B;
constexpr char16_t kPageBreak = 0x0C;
constexpr char16_t kFieldBegin = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;
constexpr char16_t kNonBreakingHyphen = 0x1E;

}  // namespace

QString ReadableText(std::string_view ansiBytes) {
    const QString decoded = platform::AnsiToUtf16(ansiBytes);
    QString out;
    out.reserve(decoded.size());
    // One entry per open field: true while its instructions run.
    std::vector<bool> fields;
    // A nested field whose instructions are still running hides everything, even inside an outer
    // field's result. So the whole stack is searched, not just its top.
    const auto hidden = [&] { return std::find(fields.begin(), fields.end(), true) != fields.end(); };
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        if (c == kFieldBegin) {
            fields.push_back(true);
            continue;
        }
        // Only the innermost open field switches from instructions to result. A separator or end
        // with no open field is swallowed without effect, so stray marks never underflow the
        // stack.
        if (c == kFieldSeparator) {
            if (!fields.empty())
                fields.back() = false;
            continue;
        }
        if (c == kFieldEnd) {
            if (!fields.empty())
                fields.pop_back();
            continue;
        }
        // Example: "\x13HYPERLINK x\x14Site\x15" pushes true, skips "HYPERLINK x", flips to false
        // at the separator, keeps "Site" and pops at the end, leaving "Site".
        if (hidden())
            continue;
        switch (c) {
        case u'\r':
            // A CR LF pair becomes one newline, not two.
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n')
                ++i;
            out += u'\n';
            break;
        case u'\n':
        case kLineBreak:
            out += u'\n';
            break;
        case kPageBreak:
            out += QStringLiteral("\n\n");
            break;
        case kCellMark:
            // A second mark right after a cell's ends the row.
            if (i + 1 < decoded.size() && decoded[i + 1] == QChar(kCellMark)) {
                ++i;
                out += u'\n';
            } else {
                out += u'\t';
            }
            break;
        case u'\t':
            out += u'\t';
            break;
        case kNonBreakingHyphen:
            out += u'-';
            break;
        default:
            // Drops the remaining C0 controls, DEL and the C1 range U+0080 to U+009F; every other
            // character is copied unchanged.
            if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0))
                out += QChar(c);
            break;
        }
    }
    return out;
}

// The three cases are: a null optional, text that trims to nothing, and real text. Only the last
// is split on newline into one div per line. A whitespace-only line becomes an empty "blank" div,
// so paragraph spacing survives.
QString TextViewHtml(const QString& documentName, const std::optional<QString>& text) {
    QString body;
    if (!text)
        body = QStringLiteral(
            "<p class=\"empty\">No text of this document is at hand. Word View shows the repaired document; "
            "to keep its text, right-click the document in the tree and choose Save As Text Document.</p>");
    else if (text->trimmed().isEmpty())
        body = QStringLiteral("<p class=\"empty\">The document holds no text.</p>");
    else
        for (const QString& line : text->split(u'\n'))
            body += line.trimmed().isEmpty() ? QStringLiteral("<div class=\"blank\"></div>\n")
                                             : QStringLiteral("<div class=\"para\">%1</div>\n").arg(line.toHtmlEscaped());
    // The multi-argument arg() substitutes all placeholders in one pass. So a "%1" inside the
    // escaped body or name is not replaced again, while the name fills both the title and the
    // heading.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<title>Text View - %1</title><style>%2</style></head>\n"
               "<body><header><h1>%1</h1><p>Text View: the text recovered from the document</p></header>\n"
               "<main>%3</main></body></html>\n")
        .arg(documentName.toHtmlEscaped(), pane_style::PageCss(), body);
}
