/*
 * Turns targets into URLs, sorts files by name or leading signature, and maps a document to its
 * PDF in the work folder. AddressOf tests its forms in order: "about:", drive or backslash program
 * paths, host paths starting with "/", URLs with a scheme, and last any bare name.
 */
#include "shell/view/PaneAddress.h"

#include "engine/format/CompoundHeader.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace {

bool IsProgramPath(const QString& target) {
    // Matches "C:", "C:\x" or "c:/x" but not "C:x". Drive paths must be caught before URL parsing,
    // which would read "C:/x" as scheme "c".
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return drive.match(target).hasMatch() || target.startsWith(QLatin1Char('\\'));
}

bool StartsWithCompoundFileSignature(const QString& hostPath) {
    constexpr const auto& kSignature = format::kCompoundSignature;
    QFile file(hostPath);
    // A missing or unreadable file, or one shorter than the signature, counts as not matching.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kSignature.size());
    return head.size() == static_cast<qsizetype>(kSignature.size()) &&
           std::equal(kSignature.begin(), kSignature.end(), reinterpret_cast<const unsigned char*>(head.constData()));
}

}  // namespace

QUrl AddressOf(const QString& target) {
    const QString trimmed = target.trimmed();
    if (trimmed.compare(QLatin1String("about:"), Qt::CaseInsensitive) == 0)
        return QUrl(QStringLiteral("about:blank"));
    if (IsProgramPath(trimmed)) {
        const auto host = platform::ToHostPath(trimmed);
        // A program path the platform cannot map gives an empty, invalid QUrl.
        return host ? QUrl::fromLocalFile(QString::fromStdString(host->string())) : QUrl();
    }
    if (trimmed.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(trimmed);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        return url;
    // A bare name is a program path relative to C:, as the platform takes it.
    const auto host = platform::ToHostPath(trimmed);
    return host ? QUrl::fromLocalFile(QString::fromStdString(host->string())) : QUrl();
}

FileKind KindOfFile(const QString& hostPath) {
    // The suffix checks come first, so the file is opened only for names that are neither PDF nor
    // Word.
    const QString suffix = QFileInfo(hostPath).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return FileKind::Pdf;
    static const QStringList wordSuffixes{QStringLiteral("doc"), QStringLiteral("dot"), QStringLiteral("docx"),
                                          QStringLiteral("rtf")};
    if (wordSuffixes.contains(suffix) || StartsWithCompoundFileSignature(hostPath))
        return FileKind::WordDocument;
    return FileKind::Other;
}

std::optional<QString> PdfPathFor(const QString& documentHostPath, const QString& workFolder) {
    if (workFolder.isEmpty())
        return std::nullopt;
    const auto work = platform::ToHostPath(workFolder);
    std::error_code ec;
    if (!work || !std::filesystem::is_directory(*work, ec))
        return std::nullopt;
    const QFileInfo document(documentHostPath);
    const QString folder = QString::fromStdString(work->string());
    std::error_code same;
    // The error code keeps a missing folder from throwing; it then counts as not equivalent.
    if (std::filesystem::equivalent(document.absolutePath().toStdString(), *work, same))
        return folder + QLatin1Char('/') + document.completeBaseName() + QStringLiteral(".pdf");
    // Outside the work folder, the name takes 12 hex digits of the SHA-1 of the absolute path, so
    // "a.doc" in two folders gives two different "~$view_<hex>_a.pdf" files.
    const QByteArray digest =
        QCryptographicHash::hash(document.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return folder + QStringLiteral("/~$view_%1_%2.pdf").arg(QString::fromLatin1(digest), document.completeBaseName());
}
