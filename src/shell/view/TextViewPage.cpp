#include "shell/view/TextViewPage.h"

#include "platform/codepage.h"
#include "shell/view/PaneStyle.h"

QString ReadableText(std::string_view ansiBytes) {
    const QString decoded = platform::AnsiToUtf16(ansiBytes);
    QString out;
    out.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        switch (c.unicode()) {
        case u'\r':
            if (i + 1 < decoded.size() && decoded[i + 1] == u'\n')
                ++i;
            out += u'\n';
            break;
        case u'\n':
        case 0x0B:  // line break inside a paragraph
            out += u'\n';
            break;
        case 0x0C:  // page or section break
            out += QStringLiteral("\n\n");
            break;
        case 0x07:  // end of a table cell
        case u'\t':
            out += u'\t';
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                out += c;
            break;
        }
    }
    return out;
}

QString TextViewHtml(const QString& documentName, const std::optional<QString>& text) {
    QString body;
    if (!text)
        body = QStringLiteral(
            "<p class=\"empty\">No text of this document is at hand. Word View shows the repaired document; "
            "to keep its text, right-click the document in the tree and choose Save As Text Document.</p>");
    else if (text->trimmed().isEmpty())
        body = QStringLiteral("<p class=\"empty\">The document holds no text.</p>");
    else
        body = QStringLiteral("<pre>%1</pre>").arg(text->toHtmlEscaped());
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<title>Text View - %1</title><style>%2</style></head>\n"
               "<body><header><h1>%1</h1><p>Text View: the text recovered from the document</p></header>\n"
               "<main>%3</main></body></html>\n")
        .arg(documentName.toHtmlEscaped(), pane_style::PageCss(), body);
}
