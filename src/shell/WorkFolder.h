#pragma once
// The program's private work folder: three nested folders under the
// temporary path, the innermost being the work folder, emptied at start.
#include <QString>

namespace shell {

// Creates the work folders (an existing or uncreatable folder is no error),
// sets the application object's m_strTempFolder to the innermost and
// deletes the files an earlier run left there. Returns the work folder.
QString SetUpWorkFolder();

}  // namespace shell
