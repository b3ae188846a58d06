#pragma once
// The targets the pane is given and what it does with them: program paths
// ("C:\TMP\...\~$temp_1_2.DOC"), host paths and addresses ("about:",
// "file:///..."); which files it shows on its document page; and where the
// PDF of a Word-format file goes.
#include <QString>
#include <QUrl>

#include <optional>

// The URL of a target; "about:" is the blank page.
QUrl AddressOf(const QString& target);

enum class FileKind { WordDocument, Pdf, Other };
// A Word-format file by its name (.doc, .dot, .docx, .rtf in any case) or,
// whatever its name, by the compound-file signature at its start; a PDF by
// its name. A file that does not exist is judged by its name alone.
FileKind KindOfFile(const QString& hostPath);

// The PDF of a Word-format file: in the work folder (a program path) under
// the document's own name when the document lies there (a preview file),
// else under a name made from the document's whole path. None without a
// usable work folder.
std::optional<QString> PdfPathFor(const QString& documentHostPath, const QString& workFolder);
