/*
 * Gives each test its own folder and the files in it, and makes a folder refuse new files for a
 * while. TempDir creates a uniquely named folder under the system temp directory when constructed.
 * It turns entries into program paths, writes byte or text files (creating parent folders as
 * needed), and deletes the whole tree when destroyed. ReadOnlyFolder first tries the immutable
 * flag and falls back to removing write bits. A probe file then shows whether new files are really
 * refused. Its destructor undoes both, so TempDir can still delete the folder.
 */
#include "tempdir/TempDir.h"

#include "platform/paths.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessaly-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of `pattern`,
    // not a copy.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Read-only entries left by a test must not keep the folder alive.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // Every error lands in `ec`, so the destructor never throws; a tree that cannot be removed
    // simply stays.
    fs::remove_all(m_path, ec);
}

QString TempDir::program(std::string_view relative) const {
    // `relative` separates its parts with '\' or '/', as a program path does.
    std::string parts(relative);
    // fs::path splits only on '/' here, so backslashes are turned into '/' first; an empty
    // `relative` names the folder itself.
    std::replace(parts.begin(), parts.end(), '\\', '/');
    const fs::path p = parts.empty() ? m_path : m_path / parts;
    QString s = platform::ToProgramPath(p);
    // Only strings longer than three characters lose a trailing backslash, so a short root form
    // keeps it.
    if (s.endsWith('\\') && s.size() > 3)
        s.chop(1);
    return s;
}

fs::path TempDir::Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
    const fs::path p = m_path / relative;
    // Throws std::filesystem::filesystem_error when a parent folder cannot be made; the write
    // itself is not checked.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
}

fs::path TempDir::Write(std::string_view relative, std::string_view text) const {
    return Write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Unformatted byte copy to end of file; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

bool SetImmutable(const fs::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes; setting it fails without the needed privilege or on a
        // file system lacking the flag, and false is returned.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A file can be made in the folder.
bool Writable(const fs::path& folder) {
    const fs::path probe = folder / ".tessaly-probe";
    // O_EXCL makes an existing file with the probe's name count as not writable rather than being
    // reused.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : m_folder(std::move(folder)) {
    m_immutable = SetImmutable(m_folder, true);
    if (!m_immutable) {
        std::error_code ec;
        fs::permissions(m_folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
    }
    // Usable only if the probe really failed; permission bits alone do not stop root, so the check
    // decides whether the fallback worked.
    m_usable = !Writable(m_folder);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The flag must be cleared first; while it is set, even the permission change below would be
    // refused.
    if (m_immutable)
        SetImmutable(m_folder, false);
    std::error_code ec;
    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ec);
}

}  // namespace testing_support
