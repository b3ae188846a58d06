/*
 * Binds an Application object to one office for its whole life: the constructor takes a Word
 * office from the warm pool or makes a private office of another role, and each call into it runs
 * inside a CallScope that arms the office's watchdog and disarms it when the scope ends. UNO
 * failures become automation errors through TranslateCaught and Translate. When the bridge is gone
 * or the office is no longer usable, the session ends at once and later calls are refused. Quit
 * closes the open documents, then hands a cleanly closed Word office back to the pool or ends any
 * other office.
 */
#include "wordserver/OfficeSession.h"

#include "wordserver/OfficePool.h"

#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/exc_hlp.hxx>

using namespace com::sun::star;
using automation::AutomationException;

namespace wordserver {
// Both string types hold UTF-16, so the code units are reinterpreted rather than converted, and
// the explicit length bounds the copy instead of a terminator.
QString ToQ(const rtl::OUString& s) { return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength()); }
rtl::OUString ToOU(const QString& s) {
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), static_cast<sal_Int32>(s.size()));
}

// The office is obtained in the initializer, so when TakeWordOffice throws, no session object
// comes into being.
OfficeSession::OfficeSession(automation::WordVersion version, OfficeRole role)
    : m_version(version), m_role(role),
      m_office(role == OfficeRole::Word ? TakeWordOffice() : std::make_shared<Office>(role)) {}

// Quit returns at once for a session that has already ended, and any exception it throws is
// dropped here because a destructor must not throw.
OfficeSession::~OfficeSession() {
    try {
        Quit();
    } catch (...) {
    }
}

OfficeSession::CallScope::CallScope(OfficeSession& s, std::optional<std::chrono::milliseconds> bound)
    : m_office(s.m_office) {
    // A session ended by Quit or by a failure, or one whose office has been moved out, refuses the
    // call before any watchdog is armed. Without an explicit bound, CallTimeout() applies.
    if (s.m_ended || !m_office)
        throw AutomationException(automation::RPC_E_DISCONNECTED,
                                  QStringLiteral("LibreOffice has ended; the Application object can no longer be used"));
    m_office->BeginCall(bound.value_or(CallTimeout()));
}

// The office this scope armed, even when the call handed it back (Quit).
OfficeSession::CallScope::~CallScope() { m_office->EndCall(); }

// The documents are dropped without closing because the office is ended with zero grace, which
// leaves their references useless.
void OfficeSession::EndOnFailure() {
    m_ended = true;
    m_documents.clear();
    if (m_office)
        m_office->End(std::chrono::milliseconds(0));
}

AutomationException OfficeSession::Translate(const QString& what, bool bridgeGone) {
    // Only a gone bridge or an office that is no longer usable ends the session. Any other
    // failure, such as an error from a document while the office is still usable, yields
    // DISP_E_EXCEPTION "LibreOffice: …" and the session goes on.
    if (m_office && (bridgeGone || !m_office->Usable())) {
        // Read before EndOnFailure ends the office, so that a watchdog timeout is reported as
        // RPC_E_TIMEOUT rather than as a lost connection.
        const bool timedOut = m_office->TimedOut();
        EndOnFailure();
        if (timedOut)
            return AutomationException(
                automation::RPC_E_TIMEOUT,
                QStringLiteral("LibreOffice did not answer within %1 ms and was stopped")
                    .arg(m_office ? m_office->callBound().count() : CallTimeout().count()));
        return AutomationException(automation::RPC_E_DISCONNECTED,
                                   QStringLiteral("the connection to LibreOffice was lost (%1)").arg(what));
    }
    return AutomationException(automation::DISP_E_EXCEPTION, QStringLiteral("LibreOffice: %1").arg(what));
}

// getCaughtException yields the dynamic type of the exception being handled, so it must be called
// inside the catch block. With context "A.B", the result reads "A.B: <type name>: <message>".
AutomationException OfficeSession::TranslateCaught(const uno::Exception& e, const QString& context) {
    const uno::Any caught = cppu::getCaughtException();
    QString what = ToQ(caught.getValueTypeName());
    if (!e.Message.isEmpty())
        what += QStringLiteral(": ") + ToQ(e.Message);
    if (!context.isEmpty())
        what = QStringLiteral("%1: %2").arg(context, what);
    // A disposed document is not a lost office; only the bridge's own
    // disposal is.
    return Translate(what, caught.getValueTypeName() == "com.sun.star.lang.DisposedException" &&
                               e.Message.indexOf("URP bridge") >= 0);
}

// m_office is dereferenced without a check, so this must not be called once the session has ended.
void OfficeSession::AddDocument(std::shared_ptr<DocumentState> document) {
    m_documents.push_back(std::move(document));
    m_office->CountDocument();
}

// Searching newest first makes the most recently added document that is still open the active one.
// Closed documents stay listed until Quit, so the result is nullptr when none is open.
std::shared_ptr<DocumentState> OfficeSession::Active() {
    for (auto it = m_documents.rbegin(); it != m_documents.rend(); ++it)
        if (!(*it)->closed)
            return *it;
    return nullptr;
}

void OfficeSession::Quit() {
    if (m_ended)
        return;
    bool clean = m_office && m_office->Usable();
    if (clean) {
        try {
            CallScope scope(*this);
            for (auto& d : m_documents) {
                if (d->closed)
                    continue;
                // Marked before close() is called, so a document whose close throws still counts
                // as closed.
                d->closed = true;
                uno::Reference<util::XCloseable> closeable(d->doc, uno::UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
            }
        } catch (const uno::Exception&) {
            // A failure while closing makes the office unfit to keep, so it is ended below with no
            // grace.
            clean = false;
        }
    }
    m_ended = true;
    m_documents.clear();
    if (!m_office)
        return;
    // A clean Word office goes to the pool. A clean office of another role gets 5 s to end, and an
    // office after any failure gets 0 s.
    if (clean && m_role == OfficeRole::Word)
        HandBackWordOffice(std::move(m_office));
    else
        m_office->End(std::chrono::seconds(clean ? 5 : 0));
}

// Only forwards the kill to the office. m_ended and the document list are left to the thread that
// owns the session.
void OfficeSession::Abort() {
    if (!m_ended && m_office)
        m_office->Abort();
}

}  // namespace wordserver
