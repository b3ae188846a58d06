#pragma once
// The conversation of one Application object with its office: the
// documents open in it, and the calls, each bounded by the office's
// watchdog. A failure of the office turns into an automation error here.
// A Word office comes from the warm pool and goes back to it when the
// Application quits (OfficePool.h); any other office is the session's own.
#include "automation/AutomationException.h"
#include "automation/WordBinding.h"
#include "wordserver/Office.h"

#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using rtl::OUString;

namespace wordserver {

// A table the server made: the paragraph behind it is where the insertion
// point goes when it leaves the table.
struct TableState {
    css::uno::Reference<css::text::XTextTable> table;
    css::uno::Reference<css::text::XText> parent;
    css::uno::Reference<css::text::XTextCursor> after;
    bool fitToContents = false;  // columns as wide as their contents, applied when saving
};

enum class Story { Main, Header, Footer, Cell };

// Word's insertion point on a model cursor: the text it is in, the range it
// covers, and where it returns to from a header or footer.
struct SelectionState {
    css::uno::Reference<css::text::XText> text;
    css::uno::Reference<css::text::XTextCursor> cursor;
    Story story = Story::Main;
    std::shared_ptr<TableState> table;  // when story is Cell
    std::shared_ptr<SelectionState> returnTo;  // while in a header or footer: where SeekView 0 goes
    bool afterLink = false;  // text typed next must not join the hyperlink in front
};

struct DocumentState {
    css::uno::Reference<css::text::XTextDocument> doc;
    SelectionState sel;
    std::vector<std::shared_ptr<TableState>> tables;
    bool closed = false;
    // Size of the file it was loaded from (bounds its save); 0 for a new one.
    std::uint64_t loadedBytes = 0;
};

class OfficeSession : public std::enable_shared_from_this<OfficeSession> {
public:
    std::shared_ptr<OfficeSession> sessionHandle() { return shared_from_this(); }
    // Takes the warm Word office (or starts one), or starts an office of
    // another role; throws AutomationException when none can be had.
    explicit OfficeSession(automation::WordVersion version, OfficeRole role = OfficeRole::Word);
    ~OfficeSession();
    OfficeSession(const OfficeSession&) = delete;
    OfficeSession& operator=(const OfficeSession&) = delete;

    automation::WordVersion version() const { return m_version; }
    pid_t pid() const { return m_office ? m_office->pid() : -1; }
    // A folder of the office's own profile for files on their way elsewhere.
    std::filesystem::path ScratchFolder() const { return m_office->ScratchFolder(); }
    UnoConnection& uno() { return m_office->uno(); }

    // Arms the watchdog for the duration of one call (`bound`: how long it
    // may take, default CallTimeout()); refuses calls once the session has
    // ended.
    class CallScope {
    public:
        explicit CallScope(OfficeSession& s, std::optional<std::chrono::milliseconds> bound = std::nullopt);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        std::shared_ptr<Office> m_office;
    };

    // The automation error for an exception caught from a call into the office.
    // `bridgeGone`: the exception says the bridge is disposed.
    automation::AutomationException Translate(const QString& what, bool bridgeGone = false);
    // The same for the UNO exception being handled (call it in its catch
    // block); `context` goes before the exception's own text.
    automation::AutomationException TranslateCaught(const css::uno::Exception& e, const QString& context = {});

    std::vector<std::shared_ptr<DocumentState>>& documents() { return m_documents; }
    // Tracks a document opened or made in the office.
    void AddDocument(std::shared_ptr<DocumentState> document);
    std::shared_ptr<DocumentState> Active();
    // Closes every document without saving; a Word office then goes back
    // to the pool, any other ends. Calls after it fail; a second Quit does
    // nothing.
    void Quit();
    bool Ended() const { return m_ended; }
    // Kills the office at once, from any thread: a call in progress fails as
    // a lost connection.
    void Abort();

private:
    // The office failed: it ends, and with it this session.
    void EndOnFailure();

    automation::WordVersion m_version;
    OfficeRole m_role;
    std::shared_ptr<Office> m_office;
    std::vector<std::shared_ptr<DocumentState>> m_documents;
    std::atomic<bool> m_ended{false};  // read by other threads (the render office's owner)
};

QString ToQ(const rtl::OUString& s);
rtl::OUString ToOU(const QString& s);

}  // namespace wordserver
