#pragma once
// The "Word.Application" automation server on LibreOffice. Front ends call
// RegisterWordServer() at start; CreateDispatch("Word.Application") then
// starts one private headless office per Application object.
#include "automation/Variant.h"
#include "automation/WordBinding.h"

#include <QString>
#include <chrono>
#include <optional>
#include <sys/types.h>

namespace wordserver {

// Registers the server under "Word.Application" and stops the offices that
// earlier, ended Tessaly processes left behind. `fallback` is the version
// emulated when CurVer names none (none: the server then cannot start).
void RegisterWordServer(std::optional<automation::WordVersion> fallback = std::nullopt);

// The Word version the registry's HKEY_CLASSES_ROOT\Word.Application\CurVer
// names ("Word.Application.11" is Word 2003); nullopt when it names none.
std::optional<automation::WordVersion> RegisteredWordVersion();

// A new Application object emulating `version` (one reference for the
// caller). Throws AutomationException when the office cannot be started.
automation::IDispatch* CreateWordApplication(automation::WordVersion version);

// The office process behind an Application object of this server, or -1.
pid_t OfficeProcessOf(automation::IDispatch* application);

// The bound on one call into the office (default 120 s, or
// TESSALY_OFFICE_CALL_TIMEOUT_MS); past it the office is stopped and the
// call fails.
std::chrono::milliseconds CallTimeout();
void SetCallTimeout(std::chrono::milliseconds bound);

// The warm Word office: when an Application object quits, its office waits
// for the next one of this program run instead of ending (OfficePool.h).
struct WarmOfficeBounds {
    bool enabled = true;
    // An office that has served this many documents is replaced.
    int maxDocuments = 0;
    // An office whose resident memory, with its documents closed, is above
    // this is replaced (kB).
    long maxResidentKb = 0;
};

// The bounds in force: built-in values, TESSALY_WARM_OFFICE,
// TESSALY_OFFICE_MAX_DOCUMENTS and TESSALY_OFFICE_MAX_MEMORY_MB.
WarmOfficeBounds CurrentWarmOfficeBounds();
void SetWarmOfficeBounds(const WarmOfficeBounds& bounds);

// The waiting office's process, or -1.
pid_t IdleWordOffice();

// Ends the waiting office (the end of a program run, or a test that needs
// a fresh one). An office in use is not touched.
void EndWarmOffices();

}  // namespace wordserver
