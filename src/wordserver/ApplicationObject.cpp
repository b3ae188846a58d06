// Application and Documents: the office session, opening and adding documents.
#include "wordserver/DocumentLoad.h"
#include "wordserver/ServerPaths.h"
#include "wordserver/WordObjects.h"

#include <com/sun/star/frame/XComponentLoader.hpp>

#include <filesystem>

using namespace com::sun::star;
using automation::Variant;
using automation::WordInterface;

namespace wordserver {
namespace {

uno::Sequence<beans::PropertyValue> Props(std::initializer_list<beans::PropertyValue> list) {
    // Copies a braced list of properties into the sequence form the office calls take.
    return uno::Sequence<beans::PropertyValue>(list.begin(), static_cast<sal_Int32>(list.size()));
}

// A component that is not a text document is closed before the failure is raised. Otherwise the
// new state starts with its cursor at the start of the main story and is added to the session.
std::shared_ptr<DocumentState> Track(OfficeSession& session, const uno::Reference<lang::XComponent>& component,
                                     const QString& what) {
    uno::Reference<text::XTextDocument> doc(component, uno::UNO_QUERY);
    if (!doc.is()) {
        CloseDocument(component);
        Fail(QStringLiteral("%1 is not a text document").arg(what));
    }
    auto state = std::make_shared<DocumentState>();
    state->doc = doc;
    state->sel.text = doc->getText();
    state->sel.cursor = state->sel.text->createTextCursorByRange(state->sel.text->getStart());
    state->sel.story = Story::Main;
    session.AddDocument(state);
    return state;
}

Variant OpenDocument(OfficeSession& session, const QString& fileName) {
    auto state = Track(session, LoadWordDocument(session, fileName), fileName);
    std::error_code ec;
    // The size is recorded only when the path converts. A failed size query sets ec and is not
    // checked here.
    if (const auto path = HostPath(fileName))
        state->loadedBytes = std::filesystem::file_size(*path, ec);
    return NewObject<DocumentObject>(WordInterface::Document, session.sessionHandle(), std::move(state));
}

Variant AddDocument(OfficeSession& session) {
    // A fresh, hidden Writer document from the desktop's factory URL.
    const auto component = uno::Reference<frame::XComponentLoader>(session.uno().desktop(), uno::UNO_QUERY_THROW)
                               ->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                      Props({Prop("Hidden", uno::Any(true))}));
    if (!component.is())
        Fail(QStringLiteral("LibreOffice could not make a new document"));
    return NewObject<DocumentObject>(WordInterface::Document, session.sessionHandle(),
                                     Track(session, component, QStringLiteral("the new document")));
}

}  // namespace

ApplicationObject::ApplicationObject(std::shared_ptr<OfficeSession> s)
    : WordObject(WordInterface::Application, std::move(s)) {}

ApplicationObject::~ApplicationObject() = default;

Variant ApplicationObject::Call(const automation::WordMember& m, std::span<const Variant> args) {
    OfficeSession& s = session();
    if (m.name == "Quit") {
        // Only 0, meaning discard changes, is accepted as Quit's argument.
        if (IntArg(args[0], 0) != 0)
            Fail(QStringLiteral("Quit can only discard changes"));
        s.Quit();
        return {};
    }
    // Documents needs no open document; every member below it fails when none is active.
    if (m.name == "Documents")
        return NewObject<DocumentsObject>(WordInterface::Documents, sessionPtr());
    const auto active = s.Active();
    if (!active)
        Fail(QStringLiteral("this command is not available because no document is open"));
    if (m.name == "ActiveDocument")
        return NewObject<DocumentObject>(WordInterface::Document, sessionPtr(), active);
    // The window is a DocumentObject over the same active state, exposed under the Window
    // interface.
    if (m.name == "ActiveWindow")
        return NewObject<DocumentObject>(WordInterface::Window, sessionPtr(), active);
    if (m.name == "Selection")
        return NewObject<SelectionObject>(sessionPtr(), active);
    Fail(QStringLiteral("Application.%1 is not implemented").arg(QString::fromUtf8(m.name.data(), m.name.size())));
}

Variant DocumentsObject::Call(const automation::WordMember& m, std::span<const Variant> args) {
    if (m.name == "Open")
        return OpenDocument(session(), StringArg(args[0]));
    if (m.name == "Add")
        return AddDocument(session());
    Fail(QStringLiteral("Documents.%1 is not implemented").arg(QString::fromUtf8(m.name.data(), m.name.size())));
}

}  // namespace wordserver
