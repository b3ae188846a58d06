#include "wordserver/DocumentRender.h"

#include "automation/AutomationException.h"
#include "wordserver/DocumentLoad.h"
#include "wordserver/ServerPaths.h"
#include "wordserver/WordServer.h"

#include <com/sun/star/frame/XStorable.hpp>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>

using namespace com::sun::star;
using automation::AutomationException;
namespace fs = std::filesystem;

namespace wordserver {
namespace {

// The render office. `renderMutex` is held for a whole render; `mutex`
// guards the pointer only, so that EndRenderOffice can stop an office that
// is busy rendering.
struct RenderOffice {
    std::mutex renderMutex;
    std::mutex mutex;
    std::shared_ptr<OfficeSession> session;
    std::atomic<bool> ending{false};  // EndRenderOffice runs: no office is started again
};

// Never destroyed: at process exit the UNO runtime may already be gone, so
// an office still up then is killed by ExitReaper without talking to it.
RenderOffice& TheRenderOffice() {
    static auto* office = new RenderOffice;
    return *office;
}

struct ExitReaper {
    ~ExitReaper() {
        if (const pid_t pid = RenderOfficeProcess(); pid > 0) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
    }
} g_exitReaper;

std::shared_ptr<OfficeSession> CurrentSession() {
    RenderOffice& office = TheRenderOffice();
    std::lock_guard lock(office.mutex);
    return office.session;
}

void ExportPdf(OfficeSession& session, const fs::path& document, const fs::path& pdf) {
    const fs::path partial = fs::path(pdf).concat(".part");
    OfficeSession::CallScope scope(session);
    try {
        const auto component = LoadWordDocument(session, QString::fromStdString(document.string()));
        try {
            const beans::PropertyValue props[] = {Prop("FilterName", uno::Any(OUString("writer_pdf_Export"))),
                                                  Prop("Overwrite", uno::Any(true))};
            uno::Reference<frame::XStorable>(component, uno::UNO_QUERY_THROW)
                ->storeToURL(ToOU(FileUrl(partial)), uno::Sequence<beans::PropertyValue>(props, std::size(props)));
        } catch (...) {
            CloseDocument(component);
            throw;
        }
        CloseDocument(component);
    } catch (const uno::Exception& e) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw session.TranslateCaught(e);
    }
    std::error_code ec;
    fs::rename(partial, pdf, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw AutomationException(automation::E_FAIL, QStringLiteral("%1 could not be written: %2")
                                                          .arg(QString::fromStdString(pdf.string()),
                                                               QString::fromStdString(ec.message())));
    }
}

}  // namespace

RenderOutcome RenderToPdf(const fs::path& document, const fs::path& pdf) {
    RenderOffice& office = TheRenderOffice();
    std::lock_guard render(office.renderMutex);
    // A kept office that has ended since (killed, crashed) is replaced once;
    // an office started for this render is not tried twice.
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<OfficeSession> session = CurrentSession();
        const bool fresh = !session || session->Ended();
        try {
            if (fresh) {
                // The render answers no Word call; the version is only a label.
                session = std::make_shared<OfficeSession>(
                    RegisteredWordVersion().value_or(automation::WordVersion::Word2003), OfficeRole::Render);
                std::lock_guard lock(office.mutex);
                office.session = session;
            }
            ExportPdf(*session, document, pdf);
            return {true, {}};
        } catch (const AutomationException& e) {
            if (fresh || attempt > 0 || !session->Ended() || office.ending)
                return {false, e.description()};
        } catch (const std::exception& e) {
            return {false, QString::fromUtf8(e.what())};
        }
    }
}

pid_t RenderOfficeProcess() {
    const auto session = CurrentSession();
    return session && !session->Ended() ? session->pid() : -1;
}

void EndRenderOffice() {
    RenderOffice& office = TheRenderOffice();
    office.ending = true;
    std::unique_lock render(office.renderMutex, std::try_to_lock);
    if (!render.owns_lock()) {
        if (const auto busy = CurrentSession())
            busy->Abort();
        render.lock();
    }
    office.ending = false;
    std::shared_ptr<OfficeSession> session;
    {
        std::lock_guard lock(office.mutex);
        session.swap(office.session);
    }
    session.reset();  // quits the office
}

}  // namespace wordserver
