#pragma once
// The folders of a drive, as the drive scan visits them: depth first in
// directory order, the drive's root first. The walk stays on the drive's
// file system, leaves out hidden folders and the kernel's and the runtime's
// pseudo folders (/proc, /sys, /dev, /run), follows no symbolic link and
// visits each real folder once, so a bind mount or a loop cannot make it
// walk a folder twice.
#include <QString>
#include <functional>

namespace shell {

enum class WalkStep { Continue, Stop };

// Calls `visit` with the program path of every folder of `drive` ("D:"):
// "D:" itself, then "D:\DOCS", "D:\DOCS\OLD", ... Returns false when the
// drive is unknown or its root cannot be read.
bool WalkDriveFolders(const QString& drive, const std::function<WalkStep(const QString& folder)>& visit);

}  // namespace shell
