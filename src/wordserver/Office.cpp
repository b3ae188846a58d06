/*
 * Starts, watches and ends one office process, and bounds every call into it by a deadline.
 * BeginCall and EndCall push and pop deadlines on a stack under m_mutex, and m_deadline mirrors
 * the innermost one. A watchdog thread waits for that deadline and kills the process when it
 * passes, which makes the pending bridge call fail. The constructor starts the process, tries to
 * connect up to three times and only then starts the watchdog. End asks the office to terminate
 * within a grace period, and the destructor stops the watchdog last.
 */
#include "wordserver/Office.h"

#include <cstdlib>

using automation::AutomationException;

namespace wordserver {
namespace {

// An unset or empty variable counts as not set. So does a value of zero or less, or text that
// strtol reads as 0.
std::optional<std::chrono::milliseconds> TimeoutFromEnvironment() {
    if (const char* v = std::getenv("TESSALY_OFFICE_CALL_TIMEOUT_MS"); v && *v) {
        const long ms = std::strtol(v, nullptr, 10);
        if (ms > 0)
            return std::chrono::milliseconds(ms);
    }
    return std::nullopt;
}

constexpr std::chrono::milliseconds kDefaultCallTimeout = std::chrono::seconds(120);
// Both values are read once, at static initialisation. g_timeoutSet records that the bound was
// chosen explicitly, which turns off the size-based load and save bounds.
std::atomic<long long> g_timeoutMs{TimeoutFromEnvironment().value_or(kDefaultCallTimeout).count()};
std::atomic<bool> g_timeoutSet{TimeoutFromEnvironment().has_value()};
// Measured with bench/throughput on 100 Word-written corpus documents: the
// slowest open-and-resave (engine, load and save together) took 6.3 s, and
// 18 s per MB for the slowest document above 256 KB. Three times both.
constexpr std::chrono::milliseconds kLoadSaveFloor = std::chrono::seconds(20);
constexpr double kLoadSaveMsPerMb = 60'000;
// Each connection attempt to a starting office may take up to this long.
constexpr auto kStartBound = std::chrono::seconds(60);

}  // namespace

std::chrono::milliseconds CallTimeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }
void SetCallTimeout(std::chrono::milliseconds bound) {
    g_timeoutMs.store(bound.count());
    // Setting exactly the default counts as not set unless the environment variable is present, so
    // size-based bounds come back.
    g_timeoutSet.store(bound != kDefaultCallTimeout || TimeoutFromEnvironment().has_value());
}

std::chrono::milliseconds LoadSaveBound(std::uint64_t bytes) {
    if (g_timeoutSet.load())
        return CallTimeout();
    // With the 120 s default, a 512 KB file gives 20 s + 30 s = 50 s. A 2 MB file gives 140 s,
    // which is capped to 120 s.
    const auto bySize = std::chrono::milliseconds(static_cast<long long>(kLoadSaveMsPerMb * static_cast<double>(bytes) / (1 << 20)));
    return std::min(CallTimeout(), kLoadSaveFloor + bySize);
}

Office::Office(OfficeRole role) : m_role(role), m_process(role) {
    QString cause;
    // A profile that cannot be made or a program that cannot be run is
    // reported at once; only an office that ends before it answers is tried
    // again (a fresh profile can make it restart itself once).
    try {
        m_process.Start();
    } catch (const std::exception& e) {
        throw AutomationException(automation::CO_E_SERVER_EXEC_FAILURE,
                                  QStringLiteral("LibreOffice could not be started: %1").arg(QString::fromUtf8(e.what())));
    }
    // Up to three attempts, with the process restarted before the second and third. The Alive
    // callback lets a wait stop early once the process has died, and cause keeps the last failure.
    for (int attempt = 0; attempt < 3 && !m_uno; ++attempt) {
        try {
            if (attempt > 0)
                m_process.Restart();
            m_uno = std::make_unique<UnoConnection>(m_process.pipeName(), kStartBound,
                                                    [this] { return m_process.Alive(); });
        } catch (const std::exception& e) {
            cause = QString::fromUtf8(e.what());
        }
    }
    if (!m_uno) {
        // An office that never connected is stopped with no grace.
        m_process.Stop(std::chrono::milliseconds(0));
        throw AutomationException(automation::CO_E_SERVER_EXEC_FAILURE,
                                  QStringLiteral("LibreOffice could not be started: %1").arg(cause));
    }
    // The watchdog starts last, so a throw above leaves no thread running.
    m_watchdog = std::thread([this] { WatchdogLoop(); });
}

Office::~Office() {
    // Zero grace kills the office without asking it to end. The watchdog is then woken and joined.
    End(std::chrono::milliseconds(0));
    {
        std::lock_guard lock(m_mutex);
        m_stopWatchdog = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

void Office::BeginCall(std::chrono::milliseconds bound) {
    {
        std::lock_guard lock(m_mutex);
        auto deadline = std::chrono::steady_clock::now() + bound;
        // A nested call takes the earlier of its own deadline and the enclosing one. With an outer
        // 120 s call started at t=0, an inner 20 s call at t=10 gets t=30. An inner 200 s call
        // keeps t=120, and m_callBound then keeps the outer bound.
        if (!m_deadlines.empty() && m_deadlines.back() < deadline)
            deadline = m_deadlines.back();
        else
            m_callBound = bound;
        m_deadlines.push_back(deadline);
        m_deadline = deadline;
    }
    // Wakes the watchdog so that it waits for the new deadline rather than the old one or none.
    m_wake.notify_all();
}

void Office::EndCall() {
    std::lock_guard lock(m_mutex);
    // An EndCall with no matching BeginCall does nothing. Otherwise, popping restores the
    // enclosing call's deadline.
    if (m_deadlines.empty())
        return;
    m_deadlines.pop_back();
    if (m_deadlines.empty())
        m_deadline.reset();
    else
        m_deadline = m_deadlines.back();
}

std::chrono::milliseconds Office::callBound() {
    std::lock_guard lock(m_mutex);
    return m_callBound;
}

void Office::WatchdogLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stopWatchdog) {
        if (!m_deadline) {
            m_wake.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        // The deadline is compared again after waking. If a BeginCall or EndCall changed it
        // meanwhile, the loop waits again, so only a deadline still current when it passes kills
        // the office.
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_deadline == deadline) {
            // The office does not answer: stopping it makes the bridge fail
            // the pending call.
            m_timedOut = true;
            // Clearing the deadline keeps the loop from killing again. The stack is left as it is
            // for EndCall to pop.
            m_deadline.reset();
            m_process.Kill();
        }
    }
}

bool Office::TimedOut() {
    std::lock_guard lock(m_mutex);
    return m_timedOut;
}

bool Office::Usable() { return !m_ended && !TimedOut() && m_uno && m_uno->Connected() && m_process.Alive(); }

void Office::End(std::chrono::milliseconds grace) {
    // exchange lets only the first caller proceed, even when two threads call at once.
    if (m_ended.exchange(true))
        return;
    // Terminate is requested only with a positive grace and a live, connected office.
    bool clean = grace.count() > 0 && m_uno && m_uno->Connected() && m_process.Alive();
    if (clean) {
        try {
            // The terminate request is itself bounded by the grace, so an office that hangs on it
            // is killed by the watchdog.
            BeginCall(grace);
            m_uno->desktop()->terminate();
        } catch (const css::uno::Exception&) {
            clean = false;  // the bridge usually goes down while the office ends
        }
        EndCall();
    }
    if (m_uno)
        m_uno->Dispose();
    // The process gets its grace only when terminate returned normally; after an exception, or
    // with no request, it is stopped at once.
    m_process.Stop(clean ? grace : std::chrono::milliseconds(0));
}

}  // namespace wordserver
