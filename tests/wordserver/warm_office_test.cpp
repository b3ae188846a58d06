// The warm office: an Application object that quits hands its office back
// for the next one, which finds it empty; an office that is no longer sound
// or has reached its bounds is replaced, and a waiting office is no Word
// the person is asked to close.
#include "WordCall.h"
#include "app/RecoveryApp.h"
#include "platform/paths.h"
#include "wordserver/WordServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>

using namespace wordtest;

namespace {

constexpr auto W2003 = WordVersion::Word2003;

bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

Obj NewApp() { return Obj(wordserver::CreateWordApplication(W2003), WordInterface::Application); }

void AddDocumentWithText(const Obj& app, const QString& text) {
    Obj documents = Get(W2003, app, "Documents");
    Call(W2003, documents, "Add", {Omitted(), Omitted(), Omitted(), Omitted()});
    Obj sel = Get(W2003, app, "Selection");
    Call(W2003, sel, "TypeText", {Str(text)});
}

// Bounds that keep an office for as long as the test needs it.
wordserver::WarmOfficeBounds Roomy() { return {true, 1000, 4L * 1024 * 1024}; }

class WarmOffice : public ::testing::Test {
protected:
    void SetUp() override {
        Env();
        m_saved = wordserver::CurrentWarmOfficeBounds();
        wordserver::SetWarmOfficeBounds(Roomy());
        wordserver::EndWarmOffices();
    }
    void TearDown() override {
        wordserver::SetWarmOfficeBounds(m_saved);
        wordserver::EndWarmOffices();
        EXPECT_EQ(CountProcessesWith(platform::WordServerProcessMarker()), 0) << "an office outlived the test";
    }

private:
    wordserver::WarmOfficeBounds m_saved;
};

TEST_F(WarmOffice, QuitHandsTheOfficeBackAndTheNextApplicationFindsItEmpty) {
    Obj first = NewApp();
    AddDocumentWithText(first, "left open by the first repair");
    AddDocumentWithText(first, "and a second one");
    const pid_t office = wordserver::OfficeProcessOf(first.get());
    Quit(W2003, first);

    EXPECT_EQ(wordserver::IdleWordOffice(), office);
    EXPECT_TRUE(Alive(office));
    EXPECT_FALSE(TheApp().IsWordRunning()) << "a waiting office must not make the person close Word";
    TheApp().TerminateWord();
    EXPECT_TRUE(Alive(office)) << "the clean-up before a repair ended the waiting office";

    Obj second = NewApp();
    EXPECT_EQ(wordserver::OfficeProcessOf(second.get()), office);
    EXPECT_EQ(wordserver::IdleWordOffice(), -1);
    EXPECT_TRUE(TheApp().IsWordRunning()) << "an office in use is a running Word";
    EXPECT_THROW(Get(W2003, second, "ActiveDocument"), automation::AutomationException)
        << "a document of the first repair is still open";
    AddDocumentWithText(second, "fresh");
    Quit(W2003, second);
    EXPECT_EQ(wordserver::IdleWordOffice(), office);
}

// Each case leaves the first office in a state it must not serve from; the
// next Application object then gets a fresh office that works.
TEST_F(WarmOffice, AnOfficeThatIsNoLongerSoundIsReplaced) {
    struct Case {
        const char* name;
        wordserver::WarmOfficeBounds bounds;
        std::function<void(pid_t office)> afterQuit;
    } cases[] = {
        {"killed while it waited", Roomy(), [](pid_t office) { ::kill(office, SIGKILL); }},
        {"stuck while it waited", Roomy(), [](pid_t office) { ::kill(office, SIGSTOP); }},
        {"served its number of documents", {true, 2, 4L * 1024 * 1024}, nullptr},
        {"above the memory bound", {true, 1000, 1}, nullptr},
        {"keeping turned off", {false, 1000, 4L * 1024 * 1024}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wordserver::SetWarmOfficeBounds(c.bounds);
        Obj first = NewApp();
        AddDocumentWithText(first, "one");
        AddDocumentWithText(first, "two");
        const pid_t office = wordserver::OfficeProcessOf(first.get());
        Quit(W2003, first);
        if (c.afterQuit)
            c.afterQuit(office);

        Obj next = NewApp();
        const pid_t replacement = wordserver::OfficeProcessOf(next.get());
        EXPECT_NE(replacement, office);
        EXPECT_TRUE(Alive(replacement));
        AddDocumentWithText(next, "works");
        Quit(W2003, next);
        EXPECT_FALSE(Alive(office)) << "the unsound office was left running";
        wordserver::SetWarmOfficeBounds(Roomy());
        wordserver::EndWarmOffices();
    }
}

// An office whose call timed out is stopped by the watchdog and never
// handed back.
TEST_F(WarmOffice, AnOfficeThatTimedOutIsNotKept) {
    const auto previous = wordserver::CallTimeout();
    wordserver::SetCallTimeout(std::chrono::seconds(2));
    Obj app = NewApp();
    AddDocumentWithText(app, "before");
    const pid_t office = wordserver::OfficeProcessOf(app.get());
    ::kill(office, SIGSTOP);
    EXPECT_THROW(AddDocumentWithText(app, "after"), automation::AutomationException);
    Quit(W2003, app);
    wordserver::SetCallTimeout(previous);
    EXPECT_EQ(wordserver::IdleWordOffice(), -1);
    EXPECT_FALSE(Alive(office));
}

// A document the office chokes on costs what its size justifies, not the
// bound of an ordinary call: a stopped office during the load of a small
// document is given up on within half a minute.
TEST_F(WarmOffice, ALoadIsBoundedByTheDocumentsSize) {
    if (qEnvironmentVariableIsSet("TESSALY_OFFICE_CALL_TIMEOUT_MS"))
        GTEST_SKIP() << "TESSALY_OFFICE_CALL_TIMEOUT_MS bounds every call";
    ASSERT_EQ(wordserver::CallTimeout(), std::chrono::seconds(120));
    Obj app = NewApp();
    Obj documents = Get(W2003, app, "Documents");
    const pid_t office = wordserver::OfficeProcessOf(app.get());
    ::kill(office, SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    try {
        Open(W2003, documents, platform::ToProgramPath(std::filesystem::path(TESSALY_SOURCE_DIR) / "samples/tessaly-sample.doc"));
        ADD_FAILURE() << "a load into a stopped office returned";
    } catch (const automation::AutomationException& e) {
        EXPECT_EQ(e.code(), automation::RPC_E_TIMEOUT) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
    EXPECT_FALSE(Alive(office));
    Quit(W2003, app);
}

}  // namespace
