/*
 * Makes, empties and removes this instance's work folder under the per-user private temporary
 * folder, and removes the folders that ended instances left there. SetUpWorkFolder reclaims first,
 * then makes the instance folder and each nested level with one mkdir. It stores the path only
 * once the innermost level is shown to be a folder, and then empties it through
 * CRecoveryApp::CleanTempFolder; RemoveWorkFolder works from that stored path.
 */
#include "app/WorkFolder.h"

#include "platform/instance.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The per-user private temporary folder as a host path; nullopt (with the
// cause) when it cannot be made private.
std::optional<fs::path> PerUserFolder(QString* cause) {
    const QString temp = platform::GetTempPath();
    // An empty temporary path gives nullopt at once, without calling ToHostPath.
    const auto host = temp.isEmpty() ? std::nullopt : platform::ToHostPath(temp);
    if (!host && cause)
        *cause = QStringLiteral("the private temporary folder %1 cannot be made (it must be a folder of this user's, "
                                "not a link)")
                     .arg(QString::fromStdString(platform::PrivateTempHostPath().string()));
    return host;
}

}  // namespace

void ReclaimEndedWorkFolders() {
    const auto root = PerUserFolder(nullptr);
    if (!root)
        return;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(*root, ec)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        std::error_code typeEc;
        // Links are passed over even when they point to a folder, because is_directory follows
        // links; only folders of tagged instances that no longer run reach remove_all.
        if (platform::InstanceTagPid(name) <= 0 || !entry.is_directory(typeEc) || entry.is_symlink(typeEc) ||
            platform::InstanceRunning(name))
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

bool SetUpWorkFolder(CRecoveryApp& app, QString* cause) {
    app.m_strTempFolder.clear();
    const auto root = PerUserFolder(cause);
    if (!root)
        return false;
    ReclaimEndedWorkFolders();
    fs::path folder = *root / platform::ThisInstanceTag().toStdString();
    // The null first name makes the first pass create the instance folder itself before the three
    // nested ones.
    for (const char* name : {static_cast<const char*>(nullptr), kWorkFolderNames[0], kWorkFolderNames[1],
                             kWorkFolderNames[2]}) {
        if (name)
            folder /= name;
        // Mode 0700 keeps each level private; EEXIST is accepted so an earlier run's folder is
        // reused, but an existing non-folder also passes here, which is why the innermost level is
        // checked below.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            if (cause)
                *cause = QStringLiteral("the work folder %1 cannot be made: %2")
                             .arg(QString::fromStdString(folder.string()), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (cause)
            *cause = QStringLiteral("the work folder %1 is not a folder").arg(QString::fromStdString(folder.string()));
        return false;
    }
    app.m_strTempFolder = platform::ToProgramPath(folder);
    // Removal is off, so CleanTempFolder deletes the files only and keeps the folders.
    app.m_bRemoveTempFolders = FALSE;
    app.CleanTempFolder();
    return true;
}

void RemoveWorkFolder(CRecoveryApp& app) {
    if (app.m_strTempFolder.isEmpty())
        return;
    app.m_bRemoveTempFolders = TRUE;
    app.CleanTempFolder();
    if (const auto root = PerUserFolder(nullptr)) {
        std::error_code ignored;
        // Removing the whole instance folder afterwards takes whatever CleanTempFolder left, such
        // as subfolders or a level it could not remove.
        fs::remove_all(*root / platform::ThisInstanceTag().toStdString(), ignored);
    }
}
