/*
 * Loads a file into the office as a Word document and shuts out what the office would not read as
 * one. The path must name an existing regular file before the office is asked. The load runs
 * hidden, read-only and with macros off, under a session bound sized by the file, with an
 * InteractionHandler that collects the office's complaint. After loading, the filter the office
 * chose decides: anything but a Word filter is closed and reported by name. Prop and CloseDocument
 * also serve the document code elsewhere.
 */
#include "wordserver/DocumentLoad.h"

#include "wordserver/InteractionHandler.h"
#include "wordserver/ServerPaths.h"
#include "wordserver/WordObject.h"

#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <rtl/ref.hxx>

#include <filesystem>

using namespace com::sun::star;

namespace wordserver {
namespace {

// The filters of Word's own formats; anything else (plain text, HTML, a
// drawing) means the file was not taken for a Word document.
bool IsWordFilter(const QString& filter) {
    // Rich Text Format is accepted too, matched by its whole name.
    return filter.startsWith(QLatin1String("MS Word")) || filter.startsWith(QLatin1String("MS WinWord")) ||
           filter == QLatin1String("Rich Text Format") || filter.startsWith(QLatin1String("Office Open XML Text"));
}

QString FilterOf(const uno::Reference<lang::XComponent>& component) {
    // The filter is read from the model's load arguments. A component that is not a model, or has
    // no FilterName, yields "", which no Word filter matches.
    uno::Reference<frame::XModel> model(component, uno::UNO_QUERY);
    if (!model.is())
        return {};
    for (const auto& arg : model->getArgs())
        if (arg.Name == "FilterName") {
            OUString name;
            arg.Value >>= name;
            return ToQ(name);
        }
    return {};
}

}  // namespace

beans::PropertyValue Prop(const char* name, const uno::Any& value) {
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

void CloseDocument(const uno::Reference<lang::XComponent>& component) {
    uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
    if (!closeable.is())
        return;
    // Exceptions from closing are swallowed, so a caller about to raise its own failure raises
    // that one.
    try {
        closeable->close(true);
    } catch (const uno::Exception&) {
    }
}

uno::Reference<lang::XComponent> LoadWordDocument(OfficeSession& session, const QString& fileName) {
    const auto path = HostPath(fileName);
    if (!path || !std::filesystem::is_regular_file(*path))
        Fail(QStringLiteral("the file %1 does not exist").arg(fileName));
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(*path, ec);
    // The scope holds for the whole function, so the bound covers the load and the filter check.
    // An unreadable size bounds the load as if the file were empty.
    const OfficeSession::CallScope bounded(session, LoadSaveBound(ec ? 0 : bytes));
    rtl::Reference<InteractionHandler> handler(new InteractionHandler);
    const beans::PropertyValue props[] = {
        Prop("Hidden", uno::Any(true)),
        Prop("ReadOnly", uno::Any(true)),
        Prop("InteractionHandler", uno::Any(uno::Reference<task::XInteractionHandler>(handler.get()))),
        Prop("MacroExecutionMode", uno::Any(sal_Int16(0))),
        Prop("UpdateDocMode", uno::Any(sal_Int16(0)))};
    const auto component = uno::Reference<frame::XComponentLoader>(session.uno().desktop(), uno::UNO_QUERY_THROW)
                               ->loadComponentFromURL(ToOU(FileUrl(*path)), "_blank", 0,
                                                      uno::Sequence<beans::PropertyValue>(props, std::size(props)));
    if (!component.is())
        Fail(QStringLiteral("LibreOffice could not open %1%2").arg(fileName, handler->Failure()));
    const QString filter = FilterOf(component);
    if (!IsWordFilter(filter)) {
        CloseDocument(component);
        Fail(QStringLiteral("LibreOffice did not recognise %1 as a Word document (it chose the filter \"%2\")")
                 .arg(fileName, filter));
    }
    return component;
}

}  // namespace wordserver
