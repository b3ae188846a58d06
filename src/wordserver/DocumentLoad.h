#pragma once
// Loading a file into the office the way every road of the server does:
// hidden, read-only (no lock file beside the source), no macros run, links
// not updated, the office's questions answered by our handler, and only a
// file the office takes for a Word document accepted.
#include "wordserver/OfficeSession.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>

namespace wordserver {

css::beans::PropertyValue Prop(const char* name, const css::uno::Any& value);

// The loaded document. Fails (automation error with the cause) when the file
// is missing, the office cannot open it, or it chose a filter that is not one
// of Word's formats (garbage can load as plain text); nothing stays open then.
css::uno::Reference<css::lang::XComponent> LoadWordDocument(OfficeSession& session, const QString& fileName);

// Closes a loaded document without saving; a failure to close is ignored.
void CloseDocument(const css::uno::Reference<css::lang::XComponent>& component);

}  // namespace wordserver
