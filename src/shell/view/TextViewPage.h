#pragma once
// The Text View page: the text-format preview of the document in work,
// bytes in the ANSI code page, made into a readable page in the pane's look.
#include <QString>
#include <optional>
#include <string_view>

// The text as a person reads it: paragraph marks and line ends become line
// breaks, a page or section break a blank line; a table's cells are
// separated by tabs and its rows end their lines; of a field only its result
// shows (a hyperlink's text, not its address); other control bytes are
// dropped.
QString ReadableText(std::string_view ansiBytes);

// The whole page; `documentName` heads it. No text: none is at hand (the
// page says where the person can get it).
QString TextViewHtml(const QString& documentName, const std::optional<QString>& text);
