#include "wordserver/OfficePool.h"

#include "app/WordProcesses.h"
#include "wordserver/DocumentLoad.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

using namespace com::sun::star;
namespace fs = std::filesystem;

namespace wordserver {
namespace {

// Measured with bench/throughput/memory.py: one office repairing 200
// damaged corpus documents one after another (open-and-resave and rebuild,
// about 300 documents opened or made) held 123 MB after the first and
// between 139 and 223 MB after each later one, with no steady growth. A
// fresh office every 200 documents costs one start (under a second) in
// well over a minute of work, and 600 MB is nearly three times the largest
// seen: only an office a document has left swollen is replaced for it.
constexpr int kMaxDocuments = 200;
constexpr long kMaxResidentKb = 600L * 1024;
// How long the checks of an idle office may take before it counts as stuck.
constexpr auto kCheckBound = std::chrono::seconds(10);

long EnvironmentLong(const char* name, long fallback) {
    if (const char* v = std::getenv(name); v && *v) {
        char* end = nullptr;
        const long value = std::strtol(v, &end, 10);
        if (end && *end == '\0' && value >= 0)
            return value;
    }
    return fallback;
}

WarmOfficeBounds BoundsFromEnvironment() {
    WarmOfficeBounds b;
    b.enabled = EnvironmentLong("TESSALY_WARM_OFFICE", 1) != 0;
    b.maxDocuments = static_cast<int>(EnvironmentLong("TESSALY_OFFICE_MAX_DOCUMENTS", kMaxDocuments));
    b.maxResidentKb = EnvironmentLong("TESSALY_OFFICE_MAX_MEMORY_MB", kMaxResidentKb / 1024) * 1024;
    return b;
}

// The idle office. Never destroyed: at process exit the UNO runtime may
// already be gone, so an office still idle then is killed by ExitReaper
// without talking to it.
struct Pool {
    std::mutex mutex;
    WarmOfficeBounds bounds = BoundsFromEnvironment();
    std::shared_ptr<Office> idle;
};

Pool& ThePool() {
    static auto* pool = new Pool;
    return *pool;
}

struct ExitReaper {
    ~ExitReaper() {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        if (!pool.idle)
            return;
        if (const pid_t pid = pool.idle->pid(); pid > 0) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
        std::error_code ignored;
        fs::remove_all(pool.idle->profile(), ignored);
    }
} g_exitReaper;

// Closes whatever is still open in the office (a routine that ended
// half-way, a document the server lost track of) and tells whether the
// office now holds no document at all.
bool EmptyOfDocuments(Office& office) {
    bool empty = false;
    office.BeginCall(kCheckBound);
    try {
        const auto components = office.uno().desktop()->getComponents();
        std::vector<uno::Reference<lang::XComponent>> open;
        for (const auto e = components->createEnumeration(); e->hasMoreElements();)
            open.emplace_back(e->nextElement(), uno::UNO_QUERY);
        for (const auto& c : open)
            CloseDocument(c);
        empty = !components->createEnumeration()->hasMoreElements();
    } catch (const uno::Exception&) {
        empty = false;
    }
    office.EndCall();
    return empty && office.Usable();
}

bool WithinBounds(const Office& office, const WarmOfficeBounds& bounds) {
    if (office.documentsServed() >= bounds.maxDocuments)
        return false;
    const long rss = ResidentKb(office.pid());
    return rss >= 0 && rss <= bounds.maxResidentKb;
}

void EndOffice(const std::shared_ptr<Office>& office) {
    if (office)
        office->End(std::chrono::milliseconds(0));
}

// The waiting office, taken out of the pool (null when none waits): from
// now on it counts as in use.
std::shared_ptr<Office> TakeIdle() {
    Pool& pool = ThePool();
    std::shared_ptr<Office> office;
    std::lock_guard lock(pool.mutex);
    office.swap(pool.idle);
    if (office)
        NoteIdleOffice(office->pid(), false);
    return office;
}

}  // namespace

WarmOfficeBounds CurrentWarmOfficeBounds() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.bounds;
}

void SetWarmOfficeBounds(const WarmOfficeBounds& bounds) {
    Pool& pool = ThePool();
    {
        std::lock_guard lock(pool.mutex);
        pool.bounds = bounds;
    }
    if (!bounds.enabled)
        EndOffice(TakeIdle());
}

std::shared_ptr<Office> TakeWordOffice() {
    if (std::shared_ptr<Office> office = TakeIdle()) {
        // It may have been killed, or have stopped answering, while it waited.
        if (EmptyOfDocuments(*office))
            return office;
        EndOffice(office);
    }
    return std::make_shared<Office>(OfficeRole::Word);
}

void HandBackWordOffice(std::shared_ptr<Office> office) {
    if (!office)
        return;
    Pool& pool = ThePool();
    const WarmOfficeBounds bounds = CurrentWarmOfficeBounds();
    if (!bounds.enabled || !office->Usable() || !WithinBounds(*office, bounds) || !EmptyOfDocuments(*office)) {
        office->End(std::chrono::seconds(5));
        return;
    }
    std::error_code ignored;
    fs::remove_all(office->ScratchFolder(), ignored);
    std::shared_ptr<Office> surplus;
    {
        std::lock_guard lock(pool.mutex);
        if (pool.idle) {
            surplus = std::move(office);  // one waiting office is enough
        } else {
            NoteIdleOffice(office->pid(), true);
            pool.idle = std::move(office);
        }
    }
    if (surplus)
        surplus->End(std::chrono::seconds(5));
}

pid_t IdleWordOffice() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.idle ? pool.idle->pid() : -1;
}

void EndWarmOffices() { EndOffice(TakeIdle()); }

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long value = -1;
            status >> value;
            return value;
        }
        std::getline(status, key);
    }
    return -1;
}

}  // namespace wordserver
