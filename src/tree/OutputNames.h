#pragma once
// The names a saved repair gets. Next to the source: Recovered_NAME, and
// when that is taken Recovered_NAME (2), (3), ...; in the chosen folder:
// Recovered_<n>_NAME with the first running number that no file of that
// folder uses yet. A text output has the same name in lower case with
// ".txt" for ".doc".
#include <QString>
#include <cstdint>

namespace outputnames {

enum class Format { Word, Text };

// `name` is the source's name as listed (REPORT.DOC); attempt 0 is the
// plain name, attempt k the name with " (k+1)" before its extension.
QString NextToSource(const QString& name, Format format, int attempt);
QString InChosenFolder(const QString& name, std::int32_t number, Format format);

// The first running number from `from` on that no entry of `folder` (a
// program path) uses: no name there starts with "Recovered_<n>_" in any
// case, so a new run goes on from the numbers an earlier run left.
std::int32_t FreeRunningNumber(const QString& folder, std::int32_t from);

// The Word-format twin of a text output name (recovered_report (2).txt ->
// recovered_report (2).doc), so that the text name stays the Word name in
// lower case with ".txt" for ".doc".
QString WordTwinOfText(const QString& textName);

}  // namespace outputnames
