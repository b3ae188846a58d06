/*
 * Every Word automation object dispatches through Invoke. Invoke checks the member against the
 * emulated version's binding, arms the watchdog for the call, and runs the subclass's Call.
 * Automation errors pass through unchanged, UNO exceptions are translated by the session (which
 * may end it), and other standard exceptions become E_FAIL. The argument helpers accept only exact
 * Variant types and substitute a fallback for an omitted argument.
 */
#include "wordserver/WordObject.h"

#include <com/sun/star/uno/Exception.hpp>

#include <cstdio>

using namespace com::sun::star;
using automation::AutomationException;
using automation::Variant;
using automation::VarType;

namespace wordserver {

namespace {
// TESSALY_WORDSERVER_TRACE=1 writes every failed call to standard error: the
// routines swallow automation errors, so this is how one sees why a repair
// took its failure path.
void Trace(const automation::WordMember& m, const AutomationException& e) {
    // A function-local static, so the variable is read once per process and later changes to it
    // have no effect.
    static const bool on = qEnvironmentVariableIntValue("TESSALY_WORDSERVER_TRACE") != 0;
    if (on)
        std::fprintf(stderr, "wordserver: %s.%.*s failed: 0x%08x %s\n", automation::InterfaceName(m.iface),
                     static_cast<int>(m.name.size()), m.name.data(), static_cast<unsigned>(e.code()), e.what());
}
}  // namespace

std::uint32_t WordObject::Release() {
    // The count is kept in a local because no member may be read after delete this. A count of 1
    // drops to 0, the object is deleted, and 0 is returned.
    const std::uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

Variant WordObject::Invoke(automation::DISPID member, automation::InvokeKind kind, std::span<const Variant> args) {
    const auto& m = automation::CheckWordCall(m_session->version(), m_iface, member, kind, args);
    // Quit of an Application that has already quit returns quietly.
    if (m_session->Ended() && m_iface == automation::WordInterface::Application && m.name == "Quit")
        return {};
    OfficeSession::CallScope scope(*m_session);
    try {
        return Call(m, args);
    } catch (const AutomationException& e) {
        Trace(m, e);
        throw;
    } catch (const uno::Exception& e) {
        const auto error = m_session->TranslateCaught(
            e, QStringLiteral("%1.%2").arg(automation::InterfaceName(m_iface), QString::fromUtf8(m.name.data(), m.name.size())));
        Trace(m, error);
        throw error;
    } catch (const std::exception& e) {
        // Handlers are tried in order, so automation and UNO errors are handled above before this
        // catch-all wraps what is left as E_FAIL. Errors caught here are not traced.
        throw AutomationException(automation::E_FAIL, QString::fromUtf8(e.what()));
    }
}

// Fail always throws, so nothing is ever returned.
Variant OpaqueObject::Call(const automation::WordMember& m, std::span<const Variant>) {
    Fail(QStringLiteral("%1 has no member %2").arg(automation::InterfaceName(iface()),
                                                   QString::fromUtf8(m.name.data(), m.name.size())));
}

bool IsOmitted(const Variant& v) {
    // COM passes a missing optional argument as an Error variant carrying DISP_E_PARAMNOTFOUND, so
    // that case counts as omitted just like Empty.
    return v.type() == VarType::Empty || (v.type() == VarType::Error && v.ToError() == automation::DISP_E_PARAMNOTFOUND);
}

// Only I2 and I4 are accepted, with no coercion. I4 7 gives 7 and Empty gives the fallback, while
// a Bstr "7" or an R8 7.0 fails with DISP_E_TYPEMISMATCH.
std::int32_t IntArg(const Variant& v, std::int32_t fallback) {
    switch (v.type()) {
    case VarType::I2: return v.ToI2();
    case VarType::I4: return v.ToI4();
    default: break;
    }
    if (IsOmitted(v))
        return fallback;
    throw AutomationException(automation::DISP_E_TYPEMISMATCH,
                              QStringLiteral("a number was expected, not %1").arg(automation::Describe(v)));
}

QString StringArg(const Variant& v, const QString& fallback) {
    // An empty Bstr is returned as an empty string; it is not treated as omitted.
    if (v.type() == VarType::Bstr)
        return v.ToString();
    if (IsOmitted(v))
        return fallback;
    throw AutomationException(automation::DISP_E_TYPEMISMATCH,
                              QStringLiteral("a string was expected, not %1").arg(automation::Describe(v)));
}

void Fail(const QString& description) { throw AutomationException(automation::DISP_E_EXCEPTION, description); }

}  // namespace wordserver
