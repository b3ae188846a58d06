// Document, Window, Pane and View: protection, saving, closing, and moving the
// insertion point into the page header or footer.
#include "wordserver/DocumentLoad.h"
#include "wordserver/ServerPaths.h"
#include "wordserver/WordObjects.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <filesystem>

#include <optional>

using namespace com::sun::star;
namespace fs = std::filesystem;
using automation::Variant;
using automation::WordInterface;

namespace wordserver {
namespace {

// Values of the Word enumerations that the automation caller passes as plain integers. Protect
// accepts only kAllowOnlyFormFields, ProtectionType reports kAllowOnlyFormFields or kNoProtection,
// SaveAs takes kFormatDocument or kFormatText, and SeekView takes the three seek values; any other
// value fails in those members.
constexpr std::int32_t kNoProtection = -1;
constexpr std::int32_t kAllowOnlyFormFields = 2;
constexpr std::int32_t kFormatDocument = 0;
constexpr std::int32_t kFormatText = 2;
constexpr std::int32_t kSeekMain = 0;
constexpr std::int32_t kSeekHeader = 9;
constexpr std::int32_t kSeekFooter = 10;

// Creates the document's settings object through its service factory. Protect and ProtectionType
// go through it to write and read the ProtectForm flag.
uno::Reference<beans::XPropertySet> Settings(DocumentState& d) {
    return uno::Reference<beans::XPropertySet>(CreateDocumentInstance(d, "com.sun.star.document.Settings"),
                                               uno::UNO_QUERY_THROW);
}

// Fit to contents is a command of the office's view, not of its document
// model: each such table is selected and its columns set to their optimal
// width, once its cells hold their text, that is before the document is saved.
void FitTablesToContents(OfficeSession& session, DocumentState& d) {
    // A document with no current controller has no view to select in, so nothing is fitted and
    // every fitToContents flag stays set.
    const auto controller = uno::Reference<frame::XModel>(d.doc, uno::UNO_QUERY_THROW)->getCurrentController();
    if (!controller.is())
        return;
    uno::Reference<view::XSelectionSupplier> selection(controller, uno::UNO_QUERY_THROW);
    uno::Reference<frame::XDispatchProvider> provider(controller->getFrame(), uno::UNO_QUERY_THROW);
    // The view command is dispatched to the controller's frame, which acts on whatever that
    // controller has selected.
    const auto helper = frame::DispatchHelper::create(session.uno().remoteContext());
    for (auto& t : d.tables) {
        if (!t->fitToContents)
            continue;
        // The flag is cleared before the table is changed, so a table is fitted at most once even
        // if the document is saved again. This holds even when a later step for that table throws.
        t->fitToContents = false;
        // A table spread over the whole text width keeps that width; one
        // aligned left may shrink to what its columns need.
        uno::Reference<beans::XPropertySet>(t->table, uno::UNO_QUERY_THROW)
            ->setPropertyValue("HoriOrient", uno::Any(sal_Int16(3)));
        uno::Reference<table::XCellRange> cells(t->table, uno::UNO_QUERY_THROW);
        const sal_Int32 rows = t->table->getRows()->getCount();
        const sal_Int32 columns = t->table->getColumns()->getCount();
        // getCellRangeByPosition takes left, top, right, bottom, so the whole grid is selected.
        // For a table of 3 rows and 4 columns that is columns 0 to 3 and rows 0 to 2.
        selection->select(uno::Any(cells->getCellRangeByPosition(0, 0, columns - 1, rows - 1)));
        helper->executeDispatch(provider, ".uno:SetOptimalColumnWidth", "", 0, {});
    }
}

void SaveAs(OfficeSession& session, DocumentState& d, const QString& fileName, std::int32_t format) {
    // Fitting runs before the name and format are checked, so a SaveAs that then fails has still
    // changed the tables' widths.
    FitTablesToContents(session, d);
    const auto path = HostPath(fileName);
    if (!path)
        Fail(QStringLiteral("%1 is not a valid file name").arg(fileName));
    // Overwrite lets an existing target be replaced. The filter chosen below fixes the output
    // format.
    std::vector<beans::PropertyValue> props{Prop("Overwrite", uno::Any(true))};
    if (format == kFormatDocument) {
        props.push_back(Prop("FilterName", uno::Any(OUString("MS Word 97"))));
    } else if (format == kFormatText) {
        // Word's plain text: the ANSI code page, CR LF after every paragraph.
        props.push_back(Prop("FilterName", uno::Any(OUString("Text (encoded)"))));
        props.push_back(Prop("FilterOptions", uno::Any(OUString("MS_1252,CRLF,,"))));
    } else {
        Fail(QStringLiteral("SaveAs does not support the file format %1").arg(format));
    }
    // The size-based bound applies only when the loaded size is known (loadedBytes above zero).
    // The scope lives until SaveAs returns or throws.
    std::optional<OfficeSession::CallScope> bounded;
    if (d.loadedBytes > 0)
        bounded.emplace(session, LoadSaveBound(d.loadedBytes));
    const uno::Reference<frame::XStorable> storable(d.doc, uno::UNO_QUERY_THROW);
    const auto args = uno::Sequence<beans::PropertyValue>(props.data(), static_cast<sal_Int32>(props.size()));
    const OUString target = ToOU(FileUrl(*path));
    // A target other than the document's own location is written directly. For example, a document
    // loaded from a.doc and saved as b.doc goes straight to b.doc.
    if (storable->getLocation() != target) {
        storable->storeToURL(target, args);
        return;
    }
    // The office will not write over the file the document was loaded from:
    // the new file is made in the profile and then takes the old one's place.
    const fs::path scratch = session.ScratchFolder();
    fs::create_directories(scratch);
    const fs::path temp = scratch / "save.tmp";
    storable->storeToURL(ToOU(FileUrl(temp)), args);
    std::error_code ec;
    // rename replaces the old file in one step. When it fails, the temporary is copied over the
    // target and then removed, and only a failed copy is reported.
    fs::rename(temp, *path, ec);
    if (ec) {
        fs::copy_file(temp, *path, fs::copy_options::overwrite_existing, ec);
        std::error_code ignored;
        fs::remove(temp, ignored);
        if (ec)
            Fail(QStringLiteral("%1 could not be written: %2").arg(fileName, QString::fromStdString(ec.message())));
    }
}

void Close(OfficeSession& s, DocumentState& d) {
    // The state is marked closed and dropped from the session's list before the office closes the
    // document. Other objects still holding it then fail in doc(), and this is already so if close
    // throws.
    d.closed = true;
    auto& docs = s.documents();
    // Entries are matched by address, so only this document's entry is removed.
    std::erase_if(docs, [&](const auto& p) { return p.get() == &d; });
    uno::Reference<util::XCloseable>(d.doc, uno::UNO_QUERY_THROW)->close(true);
}

// The page style in use where the insertion point is in the main text.
uno::Reference<beans::XPropertySet> PageStyleAt(DocumentState& d, const uno::Reference<text::XTextCursor>& at) {
    OUString name;
    uno::Reference<beans::XPropertySet>(at, uno::UNO_QUERY_THROW)->getPropertyValue("PageStyleName") >>= name;
    // A cursor with no page style name set gives an empty name; the Standard page style is used
    // then.
    if (name.isEmpty())
        name = "Standard";
    const auto families = uno::Reference<style::XStyleFamiliesSupplier>(d.doc, uno::UNO_QUERY_THROW)->getStyleFamilies();
    uno::Reference<container::XNameAccess> pageStyles(families->getByName("PageStyles"), uno::UNO_QUERY_THROW);
    return uno::Reference<beans::XPropertySet>(pageStyles->getByName(name), uno::UNO_QUERY_THROW);
}

void SeekView(DocumentState& d, std::int32_t view) {
    SelectionState& sel = d.sel;
    // While the selection is in a header or footer, returnTo holds the main-text selection that
    // was active before the first seek.
    const bool inHeaderOrFooter = sel.story == Story::Header || sel.story == Story::Footer;
    if (view == kSeekMain) {
        // Seeking back to the main text restores the saved selection whole, including its cursor
        // and story. From the main text, or with nothing saved, the call does nothing.
        if (inHeaderOrFooter && sel.returnTo) {
            const auto back = sel.returnTo;
            sel = *back;
        }
        return;
    }
    if (view != kSeekHeader && view != kSeekFooter)
        Fail(QStringLiteral("SeekView does not support the view %1").arg(view));
    // Going from header to footer keeps the original main-text selection, so main, header, footer,
    // main lands back in the body, not in the header. From the main text, the current selection is
    // copied instead. The page style is always looked up at the main-text cursor.
    const auto returnTo = inHeaderOrFooter ? sel.returnTo : std::make_shared<SelectionState>(sel);
    const auto style = PageStyleAt(d, returnTo->cursor);
    const bool header = view == kSeekHeader;
    // The header or footer is switched on before its text is fetched. It stays on after seeking
    // back to the main text.
    style->setPropertyValue(header ? OUString("HeaderIsOn") : OUString("FooterIsOn"), uno::Any(true));
    uno::Reference<text::XText> text(style->getPropertyValue(header ? OUString("HeaderText") : OUString("FooterText")),
                                     uno::UNO_QUERY_THROW);
    // The selection is reset to defaults so that no other field of the main-text selection carries
    // over. The cursor starts at the beginning of the header or footer text.
    sel = SelectionState{};
    sel.text = text;
    sel.cursor = text->createTextCursorByRange(text->getStart());
    sel.story = header ? Story::Header : Story::Footer;
    sel.returnTo = returnTo;
}

}  // namespace

DocumentState& DocumentObject::doc() {
    // Every member call goes through here, so an object of a closed document fails instead of
    // reaching the office.
    if (m_doc->closed)
        Fail(QStringLiteral("the document has been closed"));
    return *m_doc;
}

uno::Reference<uno::XInterface> CreateDocumentInstance(DocumentState& d, const char* service) {
    return uno::Reference<lang::XMultiServiceFactory>(d.doc, uno::UNO_QUERY_THROW)
        ->createInstance(OUString::createFromAscii(service));
}

Variant DocumentObject::Call(const automation::WordMember& m, std::span<const Variant> args) {
    // The document is fetched before dispatching, so even Window and Pane navigation fail once it
    // is closed.
    DocumentState& d = doc();
    // Window, Pane and View share this class and the document, and are answered by interface alone
    // without looking at the member name. Window leads to Pane, Pane to View, and View performs
    // SeekView.
    switch (iface()) {
    case WordInterface::Window:  // ActivePane
        return NewObject<DocumentObject>(WordInterface::Pane, sessionPtr(), m_doc);
    case WordInterface::Pane:  // View
        return NewObject<DocumentObject>(WordInterface::View, sessionPtr(), m_doc);
    case WordInterface::View:  // SeekView
        SeekView(d, args[0].ToI4());
        return {};
    default: break;
    }
    // The remaining members belong to the Document itself and are matched by name.
    if (m.name == "Tables")
        return NewObject<TableObject>(WordInterface::Tables, sessionPtr(), m_doc, nullptr);
    if (m.name == "ProtectionType") {
        bool forms = false;
        // When ProtectForm is false or cannot be extracted as a bool, forms stays false and
        // kNoProtection is reported.
        Settings(d)->getPropertyValue("ProtectForm") >>= forms;
        return Variant::I4(forms ? kAllowOnlyFormFields : kNoProtection);
    }
    if (m.name == "Protect") {
        const std::int32_t type = args[0].ToI4();
        if (type != kAllowOnlyFormFields)
            Fail(QStringLiteral("Protect supports only the protection for forms (type 2), not type %1").arg(type));
        Settings(d)->setPropertyValue("ProtectForm", uno::Any(true));
        return {};
    }
    if (m.name == "SaveAs") {
        // kFormatDocument is the fallback for the format argument, so that format is used when
        // IntArg falls back.
        SaveAs(session(), d, StringArg(args[0]), IntArg(args[1], kFormatDocument));
        return {};
    }
    if (m.name == "Close") {
        // With 0 as the fallback, only a value of 0 passes, so Close never saves. Any other value
        // fails before anything is closed.
        if (IntArg(args[0], 0) != 0)
            Fail(QStringLiteral("Close can only discard changes"));
        Close(session(), d);
        return {};
    }
    // Any other member name on a Document fails with that name.
    Fail(QStringLiteral("Document.%1 is not implemented").arg(QString::fromUtf8(m.name.data(), m.name.size())));
}

}  // namespace wordserver
