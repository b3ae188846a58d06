/*
 * Performs file operations on a POSIX host for paths in the program's own form. Each path is
 * converted by ToHostPath first, and the operation fails when that conversion fails. Copies and
 * moves write into a uniquely named sibling file and give it the final name only afterwards, so
 * the target never holds a partial copy. MoveToFreeName also syncs the data and the folder, and
 * takes the first free name from a caller's sequence. Wildcard matching, folder listing,
 * attributes, a free-space query that a scoped override can replace, and reasons why a file cannot
 * be read or a folder written to round out the set.
 */
#include "platform/fileops.h"

#include "platform/instance.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace platform {
namespace {

// Query installed by ScopedFreeSpaceOverride; while set, GetDiskFreeSpaceEx returns its answer
// instead of asking the file system.
std::function<std::optional<std::uint64_t>(const QString&)> g_freeSpaceOverride;

// Loops because write may store fewer bytes than asked. An interrupted call is retried, while an
// error or a zero-byte write fails.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A random name in the destination's folder keeps the final rename within one file system; a clash
// makes the O_EXCL open below fail.
std::string TempSibling(const fs::path& target) {
    std::random_device rd;
    return (target.parent_path() / (".tessaly-copy-" + std::to_string(rd()) + ".tmp")).string();
}

}  // namespace

bool CopyFile(const QString& from, const QString& to, Overwrite overwrite) {
    const auto src = ToHostPath(from);
    const auto dst = ToHostPath(to);
    if (!src || !dst)
        return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO or device, and fstat then refuses anything
    // that is not a regular file.
    const int in = ::open(src->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    struct stat dstStat {};
    // An existing destination is refused when overwriting is off, when it is not a regular file,
    // or when it is the source itself (same device and inode).
    if (::stat(dst->c_str(), &dstStat) == 0) {
        if (overwrite == Overwrite::No || !S_ISREG(dstStat.st_mode) ||
            (dstStat.st_dev == st.st_dev && dstStat.st_ino == st.st_ino)) {
            ::close(in);
            return false;
        }
    }
    const std::string tmp = TempSibling(*dst);
    // Created with mode 0600; the source's permission bits are applied once the copy is written.
    const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, std::span(buffer.data(), static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
    }
    // fchmod and close run even after a copy error, and either can turn ok false; any failure
    // removes the temporary file.
    ok = ::fchmod(out, st.st_mode & 07777) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    // rename replaces an existing destination in one step, so readers see either the old file or
    // the whole copy.
    if (ok && ::rename(tmp.c_str(), dst->c_str()) == 0)
        return true;
    ::unlink(tmp.c_str());
    return false;
}

bool WriteExistingFileAt(const QString& path, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const auto host = ToHostPath(path);
    if (!host)
        return false;
    // O_NOFOLLOW refuses a symbolic link as the last component. Without O_CREAT the file must
    // already exist, and without O_TRUNC its other bytes are kept.
    const int fd = ::open(host->c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A failed seek skips the write; close still runs, and its failure also counts.
    bool ok = ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0 && WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool WriteNewFile(const QString& path, std::span<const std::uint8_t> bytes) {
    const auto host = ToHostPath(path);
    if (!host)
        return false;
    // Creates or truncates the file; mode 0644, less the umask, applies only to a newly created
    // file.
    const int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool DeleteFile(const QString& path) {
    const auto host = ToHostPath(path);
    struct stat st {};
    // lstat examines a link itself, so a symbolic link is removed rather than its target, and
    // folders are refused.
    if (!host || ::lstat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(host->c_str()) == 0;
}

bool CreateDirectory(const QString& path) {
    const auto host = ToHostPath(path);
    // Mode 0700, reduced by the umask; fails when the path already exists.
    return host && ::mkdir(host->c_str(), 0700) == 0;
}

bool RemoveDirectory(const QString& path) {
    const auto host = ToHostPath(path);
    return host && ::rmdir(host->c_str()) == 0;
}

FileAttributes GetFileAttributes(const QString& path) {
    FileAttributes a;
    const auto host = ToHostPath(path);
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0)
        return a;
    a.exists = true;
    a.directory = S_ISDIR(st.st_mode);
    // Read-only means no write bit for anyone, e.g. mode 0444 or 0500; hidden is judged from the
    // file name alone.
    a.readOnly = (st.st_mode & 0222) == 0;
    a.hidden = IsHiddenName(QString::fromStdString(host->filename().string()));
    a.size = static_cast<std::uint64_t>(st.st_size);
    return a;
}

bool FileExists(const QString& path) { return GetFileAttributes(path).exists; }

bool SetReadOnly(const QString& path, ReadOnly state) {
    const auto host = ToHostPath(path);
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0)
        return false;
    // Turning read-only off adds only the owner's write bit, while turning it on clears all three
    // write bits; file-type bits are masked off before chmod.
    const mode_t mode = state == ReadOnly::On ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
    return ::chmod(host->c_str(), mode & 07777) == 0;
}

bool MatchesWildcard(const QString& name, const QString& pattern) {
    // Both "*.*" and "*" match every name, including names with no dot.
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative matcher with one backtrack point: linear in practice, never
    // exponential.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    // For example, with name "ab.doc" and pattern "*.doc", the '*' is recorded at p=0. Then '.'
    // fails against 'a' and then 'b', so the star absorbs one more character each time until
    // ".doc" lines up at n=2.
    while (n < name.size()) {
        // '?' matches any one character, and other characters compare case-folded, so "A.DOC"
        // matches "*.doc".
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, e.g. "ab" against "ab*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FoundFile> FindFiles(const QString& pattern) {
    std::vector<FoundFile> found;
    // Either separator is accepted and everything after the last one is the mask, so
    // "C:\\Docs\\*.doc" gives folder "C:\\Docs" and mask "*.doc".
    const qsizetype cut = std::max(pattern.lastIndexOf('\\'), pattern.lastIndexOf('/'));
    const QString folder = cut >= 0 ? pattern.left(cut) : QString();
    const QString mask = pattern.mid(cut + 1);
    // An empty folder is read as the root, and a bare drive such as "C:" gets a trailing backslash
    // before conversion.
    const auto host = ToHostPath(folder.isEmpty() ? QStringLiteral("\\") : (folder.endsWith(':') ? folder + "\\" : folder));
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec))
        return found;
    // directory_iterator never yields "." or "..", so they are added, as directories, when the
    // mask matches them.
    for (const char* dot : {".", ".."})
        if (MatchesWildcard(QString::fromLatin1(dot), mask))
            found.push_back({QString::fromLatin1(dot), true, false});
    // Any error while listing ends the loop, returning what was found so far; a folder denied for
    // lack of permission yields an empty list.
    for (fs::directory_iterator it(*host, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const QString name = ProgramName(it->path().filename().string());
        if (!MatchesWildcard(name, mask))
            continue;
        std::error_code typeEc;
        // A type that cannot be told counts as not a directory, since is_directory with an error
        // code returns false.
        found.push_back({name, it->is_directory(typeEc), IsHiddenName(name)});
    }
    return found;
}

std::optional<std::uint64_t> GetDiskFreeSpaceEx(const QString& folder) {
    if (g_freeSpaceOverride)
        return g_freeSpaceOverride(folder);
    const auto host = ToHostPath(folder);
    struct statvfs vfs {};
    if (!host || ::statvfs(host->c_str(), &vfs) != 0)
        return std::nullopt;
    // Space available to unprivileged users: their free block count times the fragment size.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

// Installs the new query and keeps the previous one for the destructor to restore, so overrides
// nest.
ScopedFreeSpaceOverride::ScopedFreeSpaceOverride(std::function<std::optional<std::uint64_t>(const QString&)> query)
    : m_previous(std::exchange(g_freeSpaceOverride, std::move(query))) {}

ScopedFreeSpaceOverride::~ScopedFreeSpaceOverride() { g_freeSpaceOverride = std::move(m_previous); }

namespace {

QString SystemCause(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
QString FromHostPath(const fs::path& p) { return QString::fromStdString(p.string()); }

// A file of our own in `folder` that nothing else names: created exclusively.
int CreateTemporarySibling(const fs::path& folder, fs::path* path) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = folder / (".tessaly-" + ThisInstanceTag().toStdString() + "-" + std::to_string(rd()) + ".part");
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Success, or any error other than EEXIST, is returned at once with errno set.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // All 100 names were taken.
    errno = EEXIST;
    return -1;
}

// Links `from` to the new name `to`; false with errno EEXIST when `to` exists.
bool LinkWithoutReplacing(const fs::path& from, const fs::path& to) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing an existing file.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only errors meaning the flag is unsupported fall through; EEXIST and every other error go
    // back to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // File systems without the exclusive rename: a hard link cannot replace.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    // link fails with EEXIST when `to` exists, and that errno goes back so the caller tries its
    // next name.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    // Nor links (FAT): the name is claimed first, then the file goes over
    // the empty claim.
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (claim < 0)
        return false;
    ::close(claim);
    // The plain rename replaces the empty claim. If it fails, the claim is removed and the
    // rename's errno is restored for the caller.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    const int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return false;
}

}  // namespace

QString MoveToFreeName(const QString& from, const QString& folder, const std::function<QString(int)>& nameFor,
                       QString* cause) {
    // Every failure returns an empty name and, when cause is given, stores the reason.
    auto fail = [&](const QString& why) {
        if (cause)
            *cause = why;
        return QString();
    };
    const auto src = ToHostPath(from);
    const auto dir = ToHostPath(folder);
    if (!src || !dir)
        return fail(QStringLiteral("no such drive"));
    // The source is copied rather than renamed, so the move works across file systems; the source
    // is unlinked only once the copy has its final name.
    const int in = ::open(src->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return fail(QStringLiteral("the repaired file is missing: %1").arg(SystemCause(errno)));
    fs::path temporary;
    const int out = CreateTemporarySibling(*dir, &temporary);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return fail(QStringLiteral("%1: %2").arg(FromHostPath(*dir), SystemCause(error)));
    }
    bool ok = true;
    int error = 0;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // At end of file ok stays true; on a read error ok is false and errno is kept for the
        // message.
        if (n <= 0) {
            ok = n == 0;
            error = errno;
            break;
        }
        if (!WriteAll(out, std::span(buffer.data(), static_cast<size_t>(n)))) {
            ok = false;
            error = errno;
            break;
        }
    }
    // On the disk before it has a name: a power loss never leaves an empty
    // or partial file under the final name.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(QStringLiteral("%1: %2").arg(FromHostPath(*dir), SystemCause(error)));
    }
    // nameFor is called with 0, 1, 2 and so on. Only EEXIST moves on to the next attempt, and any
    // other error stops with that name in the cause.
    constexpr int kNames = 10000;
    for (int attempt = 0; attempt < kNames; ++attempt) {
        const QString name = nameFor(attempt);
        if (LinkWithoutReplacing(temporary, *dir / HostName(name))) {
            ::unlink(src->c_str());
            // Syncing the folder makes the new directory entry itself durable.
            if (const int d = ::open(dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
                ::fsync(d);
                ::close(d);
            }
            return name;
        }
        if (errno != EEXIST) {
            error = errno;
            ::unlink(temporary.c_str());
            return fail(QStringLiteral("%1: %2").arg(FromHostPath(*dir / HostName(name)), SystemCause(error)));
        }
    }
    ::unlink(temporary.c_str());
    return fail(QStringLiteral("%1: no free name among %2 tried").arg(FromHostPath(*dir)).arg(kNames));
}

// Returns an empty string when the file can be opened for reading, and otherwise a short reason:
// no drive, a missing path, a folder, another non-regular file, or the system's error text.
QString CannotReadCause(const QString& path) {
    const auto host = ToHostPath(path);
    if (!host)
        return QStringLiteral("no such drive");
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("no such file or folder") : SystemCause(errno);
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file");
    // O_NONBLOCK and O_NOCTTY keep this probe open from blocking or taking a controlling terminal,
    // and the file is closed at once.
    const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return SystemCause(errno);
    ::close(fd);
    return {};
}

// Shows the folder can be written to by creating and removing a temporary file in it; an empty
// string means it worked.
QString CannotWriteIntoCause(const QString& folder) {
    const auto dir = ToHostPath(folder);
    if (!dir)
        return QStringLiteral("no such drive");
    struct stat st {};
    if (::stat(dir->c_str(), &st) != 0)
        return QStringLiteral("%1: %2").arg(FromHostPath(*dir),
                                            errno == ENOENT ? QStringLiteral("no such folder") : SystemCause(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1: not a folder").arg(FromHostPath(*dir));
    fs::path probe;
    const int fd = CreateTemporarySibling(*dir, &probe);
    if (fd < 0)
        return QStringLiteral("%1: %2").arg(FromHostPath(*dir), SystemCause(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

}  // namespace platform
