#pragma once
// One running office: its process, the bridge to it and the watchdog that
// bounds every call into it. An office outlives the Application object it
// serves when the server keeps it warm for the next one (OfficePool.h).
#include "automation/AutomationException.h"
#include "wordserver/OfficeProcess.h"
#include "wordserver/UnoConnection.h"
#include "wordserver/WordServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace wordserver {

// CallTimeout() (WordServer.h) bounds one call into the office before the
// watchdog stops it.

// The bound on loading or saving a document of `bytes` bytes: what the
// slowest healthy documents of the corpus took, times a margin, so that a
// document the office chokes on costs seconds instead of CallTimeout().
// TESSALY_OFFICE_CALL_TIMEOUT_MS (or SetCallTimeout) overrides it as it does
// every other bound.
std::chrono::milliseconds LoadSaveBound(std::uint64_t bytes);

class Office {
public:
    // Starts the office and connects; throws AutomationException when it cannot.
    explicit Office(OfficeRole role);
    ~Office();
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    OfficeRole role() const { return m_role; }
    pid_t pid() const { return m_process.pid(); }
    const std::filesystem::path& profile() const { return m_process.profile(); }
    // A folder of the office's own profile for files on their way elsewhere.
    std::filesystem::path ScratchFolder() const { return m_process.profile() / "scratch"; }
    UnoConnection& uno() { return *m_uno; }

    // Arms the watchdog for one call (`bound`: how long it may take). A
    // call nested in it may shorten the bound for its own duration, never
    // lengthen it.
    void BeginCall(std::chrono::milliseconds bound);
    void EndCall();
    // The bound of the call in progress, or of the last one.
    std::chrono::milliseconds callBound();

    // The office stopped answering and the watchdog stopped it.
    bool TimedOut();
    // Alive, connected and never timed out.
    bool Usable();
    bool Ended() const { return m_ended; }
    // Tells the office to end, waits up to `grace` and then kills it; the
    // profile goes. A second call does nothing.
    void End(std::chrono::milliseconds grace);
    // Kills the office at once, from any thread: a call in progress fails as
    // a lost connection.
    void Abort() { m_process.Kill(); }

    // Documents opened or made in this office since it started.
    int documentsServed() const { return m_documentsServed; }
    void CountDocument() { ++m_documentsServed; }

private:
    void WatchdogLoop();

    OfficeRole m_role;
    OfficeProcess m_process;
    std::unique_ptr<UnoConnection> m_uno;
    std::atomic<bool> m_ended{false};  // read by other threads (the render office's owner)
    int m_documentsServed = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    // The deadline of every call in progress, outermost first.
    std::vector<std::chrono::steady_clock::time_point> m_deadlines;
    std::chrono::milliseconds m_callBound{0};
    bool m_timedOut = false;
    bool m_stopWatchdog = false;
    std::thread m_watchdog;
};

}  // namespace wordserver
