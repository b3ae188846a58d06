// The Word processes are the offices this running instance started,
// recognised by the owner tag in their profile's name. Nothing else is
// ever stopped: another run's office is in the middle of its own work, and
// a person's own office has unsaved work.
#include "app/WordProcesses.h"

#include "app/RecoveryApp.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/processes.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The profile name in an office's command line, or "" for any other process.
QString ProfileNameOf(const platform::ProcessEntry& p, const QString& marker) {
    for (const QString& arg : p.arguments) {
        const qsizetype at = arg.indexOf(marker);
        if (at >= 0)
            return arg.mid(at + marker.size()).section(QLatin1Char('/'), 0, 0);
    }
    return {};
}

template <class Visit>
void ForEachOffice(const QString& marker, Visit visit) {
    const pid_t self = ::getpid();
    for (const auto& p : platform::SnapshotProcesses()) {
        if (p.pid == self)
            continue;
        const QString profile = ProfileNameOf(p, marker);
        if (!profile.isEmpty() && !visit(p, OfficeOwnerTag(profile)))
            return;
    }
}

// An office leads its own process group; its helpers go with it.
void EndOffice(pid_t pid) {
    if (::getpgid(pid) == pid)
        ::kill(-pid, SIGKILL);
    platform::TerminateProcess(pid);
}

struct IdleOffices {
    std::mutex mutex;
    std::set<pid_t> pids;
};

IdleOffices& TheIdleOffices() {
    static auto* idle = new IdleOffices;
    return *idle;
}

bool IsIdleOffice(pid_t pid) {
    IdleOffices& idle = TheIdleOffices();
    std::lock_guard lock(idle.mutex);
    return idle.pids.count(pid) > 0;
}

// Only a name that carries an owner tag is judged; anything else is left.
bool OwnerEnded(const QString& owner) {
    return platform::InstanceTagPid(owner) > 0 && !platform::InstanceRunning(owner);
}

}  // namespace

QString NewOfficeProfileName() {
    static std::atomic<unsigned> sequence{0};
    std::random_device rd;
    return QStringLiteral("%1-%2-%3")
        .arg(platform::ThisInstanceTag())
        .arg(sequence.fetch_add(1))
        .arg(static_cast<unsigned>(rd()), 8, 16, QLatin1Char('0'));
}

QString OfficeOwnerTag(const QString& profileName) { return profileName.section(QLatin1Char('-'), 0, 0); }

void NoteIdleOffice(pid_t pid, bool idle) {
    IdleOffices& offices = TheIdleOffices();
    std::lock_guard lock(offices.mutex);
    if (idle)
        offices.pids.insert(pid);
    else
        offices.pids.erase(pid);
}

BOOL CRecoveryApp::IsWordRunning() const {
    const QString self = platform::ThisInstanceTag();
    BOOL found = FALSE;
    ForEachOffice(platform::WordServerProcessMarker(), [&](const platform::ProcessEntry& p, const QString& owner) {
        found = owner == self && !IsIdleOffice(p.pid) ? TRUE : FALSE;
        return !found;
    });
    return found;
}

// An office in use or stuck goes; the idle one waits for the next repair.
void CRecoveryApp::TerminateWord() const {
    const QString self = platform::ThisInstanceTag();
    ForEachOffice(platform::WordServerProcessMarker(), [&](const platform::ProcessEntry& p, const QString& owner) {
        if (owner == self && !IsIdleOffice(p.pid))
            EndOffice(p.pid);
        return true;
    });
}

void ReclaimOrphanedWordProcesses() {
    ReclaimOrphanedOffices(platform::WordServerProcessMarker(), platform::ServerProfileRoot());
}

void ReclaimOrphanedOffices(const QString& marker, const fs::path& profileRoot) {
    ForEachOffice(marker, [](const platform::ProcessEntry& p, const QString& owner) {
        if (OwnerEnded(owner))
            EndOffice(p.pid);
        return true;
    });
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(profileRoot, ec)) {
        if (OwnerEnded(OfficeOwnerTag(QString::fromStdString(entry.path().filename().string())))) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}
