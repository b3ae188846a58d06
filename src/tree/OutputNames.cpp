/*
 * Turns a listed source name into the name its repaired copy is saved under, either beside the
 * source or in a chosen folder. Word output keeps the built name, while text output is converted
 * through wordconv. Beside the source, a collision is resolved by retrying with a growing attempt
 * number. In a chosen folder, FreeRunningNumber scans the folder once for numbers already taken,
 * and InChosenFolder puts the result into the name.
 */
#include "tree/OutputNames.h"

#include "engine/word/WordConversation.h"
#include "platform/fileops.h"

#include <QRegularExpression>
#include <set>

namespace outputnames {
namespace {

QString InFormat(const QString& wordName, Format format) {
    // The numbering is applied after this conversion, so a text name gets its " (k)" before its
    // own extension.
    return format == Format::Word ? wordName : wordconv::TextOutputPathsFor(wordName).text;
}

// " (k)" goes in front of the extension: "Recovered_REPORT (2).DOC".
QString Numbered(const QString& fileName, int attempt) {
    if (attempt == 0)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(attempt + 1);
    // Only a dot after the first character counts as an extension: ".doc" at attempt 1 becomes
    // ".doc (2)".
    return dot > 0 ? fileName.left(dot) + suffix + fileName.mid(dot) : fileName + suffix;
}

}  // namespace

QString NextToSource(const QString& name, Format format, int attempt) {
    return Numbered(InFormat(QStringLiteral("Recovered_") + name, format), attempt);
}

QString InChosenFolder(const QString& name, std::int32_t number, Format format) {
    return InFormat(QStringLiteral("Recovered_%1_").arg(number) + name, format);
}

std::int32_t FreeRunningNumber(const QString& folder, std::int32_t from) {
    // The number is matched in any case, so names written by hand in another case still reserve
    // it.
    static const QRegularExpression numbered(QStringLiteral("^recovered_(\\d+)_"),
                                             QRegularExpression::CaseInsensitiveOption);
    std::set<std::int64_t> used;
    for (const platform::FoundFile& entry : platform::FindFiles(folder + QStringLiteral("\\*.*"))) {
        const auto match = numbered.match(entry.name);
        if (match.hasMatch())
            used.insert(match.captured(1).toLongLong());
    }
    // Starts at 1 at the least. It stops at INT32_MAX even when that number is taken.
    std::int32_t n = std::max<std::int32_t>(from, 1);
    while (used.count(n) && n < INT32_MAX)
        ++n;
    return n;
}

QString WordTwinOfText(const QString& textName) {
    QString word = textName;
    // Only a lower-case ".txt" is removed: "X.TXT" becomes "X.TXT.doc".
    if (word.endsWith(QLatin1String(".txt")))
        word.chop(4);
    return word + QLatin1String(".doc");
}

}  // namespace outputnames
