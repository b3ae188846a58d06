/*
 * Keeps a lazily read, mutex-guarded table of drive letters and host roots, and translates between
 * program paths and host paths through it. ToHostPath walks a program path component by component,
 * matching each against the real folder case-insensitively until one is missing. ToProgramPath
 * picks the drive whose root is the longest component prefix. The remaining functions derive
 * per-user folders from the environment.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::vector<Drive> ReadDriveTable() {
    std::vector<Drive> drives;
    if (const char* env = std::getenv("TESSALY_DRIVES"); env && *env) {
        // "C:=/,D:=/srv/data"
        std::stringstream list(env);
        std::string item;
        while (std::getline(list, item, ',')) {
            const auto eq = item.find('=');
            // Items with '=' before index 2, or not starting with a letter and a colon, are
            // skipped; the letter is upper-cased, e.g. "d:=/srv" gives drive 'D' rooted at /srv.
            if (eq < 2 || item[1] != ':' || !std::isalpha(static_cast<unsigned char>(item[0])))
                continue;
            drives.push_back({QChar(std::toupper(static_cast<unsigned char>(item[0]))),
                              fs::path(item.substr(eq + 1))});
        }
        // An override that yields no usable item falls back to the mount table.
        if (!drives.empty())
            return drives;
    }
    drives.push_back({QChar('C'), fs::path("/")});
    std::ifstream mounts("/proc/self/mounts");
    std::string device, mountPoint, rest;
    char letter = 'D';
    // Only the first two fields of each line are used. Letters run out after Z, so later mounts
    // get no drive.
    while (letter <= 'Z' && mounts >> device >> mountPoint && std::getline(mounts, rest)) {
        if (device.rfind("/dev/", 0) != 0 || mountPoint == "/")
            continue;
        // Mount points in /proc/self/mounts escape blanks as octal.
        std::string decoded;
        for (size_t i = 0; i < mountPoint.size(); ++i) {
            if (mountPoint[i] == '\\' && i + 3 < mountPoint.size()) {
                // Three octal digits after a backslash become one byte, e.g. "/media/my\040disk"
                // becomes "/media/my disk".
                decoded += static_cast<char>(std::stoi(mountPoint.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += mountPoint[i];
            }
        }
        // A mount point already in the table gets no second letter.
        bool seen = false;
        for (const auto& d : drives)
            seen = seen || d.root == fs::path(decoded);
        if (!seen)
            drives.push_back({QChar(letter++), fs::path(decoded)});
    }
    return drives;
}

std::mutex g_drivesMutex;
std::vector<Drive> g_drives;
bool g_drivesRead = false;

QString FromHost(const fs::path& p) { return QString::fromStdString(p.string()); }

constexpr char16_t kBackslashStandIn = 0xF05C;

// The entry of `dir` whose name equals `name` ignoring case; an exact match
// is preferred, then the first in directory order.
std::optional<fs::path> MatchInFolder(const fs::path& dir, const QString& name) {
    const fs::path exact = dir / HostName(name);
    std::error_code ec;
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec)
        return exact;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (QString::compare(ProgramName(it->path().filename().string()), name, Qt::CaseInsensitive) == 0)
            return it->path();
    }
    return std::nullopt;
}

}  // namespace

const std::vector<Drive>& Drives() {
    std::lock_guard lock(g_drivesMutex);
    if (!g_drivesRead) {
        g_drives = ReadDriveTable();
        g_drivesRead = true;
    }
    return g_drives;
}

void ReloadDrives() {
    std::lock_guard lock(g_drivesMutex);
    g_drives = ReadDriveTable();
    g_drivesRead = true;
}

std::uint32_t GetLogicalDrives() {
    std::uint32_t mask = 0;
    for (const auto& d : Drives())
        mask |= 1u << (d.letter.unicode() - 'A');
    return mask;
}

std::optional<fs::path> ToHostPath(const QString& programPath) {
    QString rest = programPath;
    QChar letter('C');
    if (rest.size() >= 2 && rest[1] == ':' && rest[0].isLetter()) {
        letter = rest[0].toUpper();
        rest = rest.mid(2);
    }
    const Drive* drive = nullptr;
    for (const auto& d : Drives())
        if (d.letter == letter)
            drive = &d;
    if (!drive)
        return std::nullopt;

    fs::path result = drive->root;
    bool resolving = true;
    // Both separators split the path and empty parts are dropped, so "D:\a//b" and "D:/a/b" give
    // the same components.
    for (const QString& part : rest.split(QRegularExpression("[\\\\/]"), Qt::SkipEmptyParts)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (result != drive->root)
                result = result.parent_path();
            continue;
        }
        if (resolving) {
            if (auto match = MatchInFolder(result, part)) {
                result = *match;
                continue;
            }
            // Nothing can exist below a missing component, so from here on parts are appended as
            // given; e.g. with /srv/data/docs present but no "new", "D:\DOCS\new\a.doc" becomes
            // /srv/data/docs/new/a.doc.
            resolving = false;
        }
        result /= HostName(part);
    }
    return result;
}

QString ToProgramPath(const fs::path& hostPath) {
    const fs::path p = hostPath.lexically_normal();
    const Drive* best = nullptr;
    size_t bestLen = 0;
    for (const auto& d : Drives()) {
        // Components are compared, not characters, so root /srv/data does not claim /srv/database.
        // With C:=/ and D:=/srv/data, /srv/data/x matches both; D wins with three root components
        // against one, giving "D:\x".
        auto [rootEnd, pEnd] = std::mismatch(d.root.begin(), d.root.end(), p.begin(), p.end());
        if (rootEnd != d.root.end())
            continue;
        const size_t len = static_cast<size_t>(std::distance(d.root.begin(), d.root.end()));
        if (!best || len > bestLen) {
            best = &d;
            bestLen = len;
        }
    }
    if (!best)
        return FromHost(p);
    QString out = QString(best->letter) + ":";
    auto it = p.begin();
    std::advance(it, static_cast<long>(bestLen));
    bool any = false;
    for (; it != p.end(); ++it) {
        // A trailing separator leaves an empty last component, which is skipped; the root itself
        // comes out as "D:\".
        if (it->empty())
            continue;
        out += "\\" + ProgramName(it->string());
        any = true;
    }
    return any ? out : out + "\\";
}

QString ProgramName(const std::string& hostName) {
    QString name = QString::fromStdString(hostName);
    name.replace(QLatin1Char('\\'), QChar(kBackslashStandIn));
    return name;
}

std::string HostName(const QString& programName) {
    QString name = programName;
    name.replace(QChar(kBackslashStandIn), QLatin1Char('\\'));
    return name.toStdString();
}

bool IsHiddenName(const QString& name) { return name.startsWith('.'); }

fs::path PrivateTempHostPath() {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = (tmp && *tmp) ? fs::path(tmp) : fs::path("/tmp");
    return base / ("tessaly-" + std::to_string(::getuid()));
}

QString GetTempPath() {
    const fs::path dir = PrivateTempHostPath();
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return {};
    QString path = ToProgramPath(dir);
    if (!path.endsWith('\\'))
        path += '\\';
    return path;
}

fs::path ServerProfileRoot() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    fs::path base;
    if (cache && *cache) {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/tmp") / ".cache";
    }
    return base / "tessaly" / "office-profiles";
}

QString WordServerProcessMarker() {
    // The trailing slash ends the marker at the folder boundary, so it is not contained in the URL
    // of a sibling folder such as office-profiles2. The fully encoded form percent-encodes
    // characters such as blanks.
    return QUrl::fromLocalFile(FromHost(ServerProfileRoot())).toString(QUrl::FullyEncoded) + "/";
}

}  // namespace platform
