/*
 * Builds the work folder path from three names under the temporary path, creating each level in
 * turn. It stores the path in the application object and then cleans out what earlier runs left.
 */
#include "WorkFolder.h"

#include "app/RecoveryApp.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace shell {

QString SetUpWorkFolder() {
    CRecoveryApp& app = TheApp();
    // The temporary path ends with a backslash.
    app.m_strTempFolder = platform::GetTempPath() + QLatin1String(kWorkFolderNames[0]);
    platform::CreateDirectory(app.m_strTempFolder);
    for (int level = 1; level < 3; ++level) {
        app.m_strTempFolder += QLatin1Char('\\') + QLatin1String(kWorkFolderNames[level]);
        platform::CreateDirectory(app.m_strTempFolder);
    }
    app.m_bRemoveTempFolders = FALSE;
    app.CleanTempFolder();
    return app.m_strTempFolder;
}

}  // namespace shell
