#pragma once
// This running instance's own work folder. Every front end (the desktop
// program, tessaly-repair) calls SetUpWorkFolder() once at start, before
// the first repair, and RemoveWorkFolder() when it ends:
//
//   <private per-user temporary folder>\<instance tag>\{~$1256981212_1376398945}
//       \{~$2421982216_1369429843}\{~$1361290129_2412921902}
//
// The innermost of the three nested folders is the work folder
// (m_strTempFolder). Runs side by side each have their own, so none
// empties another's folder while it works; the folders of instances that
// have ended (killed, power loss) are reclaimed by the next start.
#include "app/RecoveryApp.h"

#include <QString>

// Reclaims the folders of ended instances, creates this instance's three
// nested folders, sets m_strTempFolder to the innermost (a program path
// without trailing backslash), clears m_bRemoveTempFolders and empties the
// folder with CleanTempFolder. False, with the cause in *cause, when the
// work folder cannot be made; m_strTempFolder is then empty.
bool SetUpWorkFolder(CRecoveryApp& app, QString* cause);

// The clean-up at exit: CleanTempFolder with m_bRemoveTempFolders set, then
// this instance's own folder goes with whatever is left in it.
void RemoveWorkFolder(CRecoveryApp& app);

// Removes the folders of instances that no longer run from the per-user
// temporary folder; folders of running instances and anything that is not
// an instance's folder stay.
void ReclaimEndedWorkFolders();
