#include "DriveWalk.h"

#include "platform/paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace shell {
namespace {

class CDriveWalk {
public:
    CDriveWalk(dev_t device, const std::function<WalkStep(const QString&)>& visit) : m_device(device), m_visit(visit) {}

    // false when the walk is to end.
    bool Walk(const fs::path& host, const QString& folder) {
        if (m_visit(folder) == WalkStep::Stop)
            return false;
        std::error_code ec;
        for (fs::directory_iterator it(host, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
             it.increment(ec)) {
            // The entry's own type, as the folder listing gives it: files and links cost no call.
            if (it->symlink_status(ec).type() != fs::file_type::directory) {
                ec.clear();
                continue;
            }
            const fs::path child = it->path();
            const QString name = QString::fromStdString(child.filename().string());
            if (platform::IsHiddenName(name) || IsPseudoFolder(child) || !Enter(child))
                continue;
            if (!Walk(child, folder + QLatin1Char('\\') + name))
                return false;
        }
        return true;
    }

    // A real folder (not a link) of this file system, not walked before.
    bool Enter(const fs::path& host) {
        struct stat st {};
        if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != m_device)
            return false;
        return m_walked.emplace(st.st_dev, st.st_ino).second;
    }

private:
    static bool IsPseudoFolder(const fs::path& host) {
        for (const char* pseudo : {"/proc", "/sys", "/dev", "/run"})
            if (host == fs::path(pseudo))
                return true;
        return false;
    }

    dev_t m_device;
    const std::function<WalkStep(const QString&)>& m_visit;
    std::set<std::pair<dev_t, ino_t>> m_walked;
};

}  // namespace

bool WalkDriveFolders(const QString& drive, const std::function<WalkStep(const QString&)>& visit) {
    const auto root = platform::ToHostPath(drive + QLatin1Char('\\'));
    if (!root)
        return false;
    // The drive's root itself may be reached through a link (a drive table entry).
    std::error_code ec;
    const fs::path real = fs::canonical(*root, ec);
    struct stat st {};
    if (ec || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    CDriveWalk walk(st.st_dev, visit);
    walk.Enter(real);
    walk.Walk(real, drive);
    return true;
}

}  // namespace shell
