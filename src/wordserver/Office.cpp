#include "wordserver/Office.h"

#include <cstdlib>

using automation::AutomationException;

namespace wordserver {
namespace {

std::optional<std::chrono::milliseconds> TimeoutFromEnvironment() {
    if (const char* v = std::getenv("TESSALY_OFFICE_CALL_TIMEOUT_MS"); v && *v) {
        const long ms = std::strtol(v, nullptr, 10);
        if (ms > 0)
            return std::chrono::milliseconds(ms);
    }
    return std::nullopt;
}

constexpr std::chrono::milliseconds kDefaultCallTimeout = std::chrono::seconds(120);
std::atomic<long long> g_timeoutMs{TimeoutFromEnvironment().value_or(kDefaultCallTimeout).count()};
constexpr auto kStartBound = std::chrono::seconds(60);

}  // namespace

std::chrono::milliseconds CallTimeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }
void SetCallTimeout(std::chrono::milliseconds bound) { g_timeoutMs.store(bound.count()); }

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
        m_process.Stop(std::chrono::milliseconds(0));
        throw AutomationException(automation::CO_E_SERVER_EXEC_FAILURE,
                                  QStringLiteral("LibreOffice could not be started: %1").arg(cause));
    }
    m_watchdog = std::thread([this] { WatchdogLoop(); });
}

Office::~Office() {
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
        if (m_callDepth++ > 0)
            return;
        m_callBound = bound;
        m_deadline = std::chrono::steady_clock::now() + bound;
    }
    m_wake.notify_all();
}

void Office::EndCall() {
    std::lock_guard lock(m_mutex);
    if (m_callDepth > 0 && --m_callDepth == 0)
        m_deadline.reset();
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
        if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_deadline == deadline) {
            // The office does not answer: stopping it makes the bridge fail
            // the pending call.
            m_timedOut = true;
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
    if (m_ended.exchange(true))
        return;
    bool clean = grace.count() > 0 && m_uno && m_uno->Connected() && m_process.Alive();
    if (clean) {
        try {
            BeginCall(grace);
            m_uno->desktop()->terminate();
        } catch (const css::uno::Exception&) {
            clean = false;  // the bridge usually goes down while the office ends
        }
        EndCall();
    }
    if (m_uno)
        m_uno->Dispose();
    m_process.Stop(clean ? grace : std::chrono::milliseconds(0));
}

}  // namespace wordserver
