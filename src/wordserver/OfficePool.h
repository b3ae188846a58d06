#pragma once
// The warm Word office. Starting an office costs most of a short repair, so
// when an Application object quits, its office is not ended but kept, idle,
// for the next Application object of this program run. It is kept only
// when it is sound: still running and connected, never timed out, with
// every document closed, and below the bounds on the documents it has
// served and on its memory; otherwise it is ended and the next Application
// object starts a fresh one.
//
// An idle office is no running Word: IsWordRunning and TerminateWord pass
// it over (app/WordProcesses.h), so waiting offices neither prompt the
// person nor are killed between repairs. TESSALY_WARM_OFFICE=0 turns the
// keeping off: every Application object then starts and ends its own.
#include "wordserver/Office.h"
#include "wordserver/WordServer.h"

#include <memory>

namespace wordserver {

// A Word office for a new Application object: the idle one when it is still
// sound, else a new one. Throws AutomationException when none can be started.
std::shared_ptr<Office> TakeWordOffice();

// The Application object has quit: `office` (every document of it closed)
// is kept idle for the next one or ended.
void HandBackWordOffice(std::shared_ptr<Office> office);

// Resident memory of a process in kB, or -1.
long ResidentKb(pid_t pid);

}  // namespace wordserver
