/*
 * Exercises the tree view's repair workflows: preview by double-click, save as text or Word, and a
 * run over the ticked files. The repair is a scripted driver that records each file name it is
 * given and either writes "ok" to the output path or fails. The fixture lists three sources under
 * SRC and an empty OUT folder, and swaps in that driver through view.m_driverOverride. Message
 * boxes land in boxes, and the frame records navigations, captions, results and pump callbacks.
 * FakeWord puts a marked process in place so the Word-running prompt can be driven.
 */
#include "TreeFixture.h"

#include "app/WordProcesses.h"
#include "platform/paths.h"

#include <QThread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// posix_spawn takes the environment explicitly, so the child gets this process's own through
// environ.
extern char** environ;

using namespace tree_test;
using automation::WordVersion;

namespace {

// A process that counts as this run's Word: its command line carries an
// office profile of this process.
class FakeWord {
public:
    FakeWord() {
        // IsWordRunning recognises a process by the server marker followed by an office profile
        // name of this process, so that string has to appear in the child's command line.
        const std::string marker = (platform::WordServerProcessMarker() + NewOfficeProfileName()).toStdString();
        // The word after the script becomes the shell's $0 and is never run; it is there only to
        // put the marker into the command line.
        const char* argv[] = {"/bin/sh", "-c", "while :; do sleep 0.05; done", marker.c_str(), nullptr};
        posix_spawn(&m_pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
        // Waits at most 200 × 10 ms = 2 s until the scan sees the process; the constructor returns
        // either way.
        for (int i = 0; i < 200 && !TheApp().IsWordRunning(); ++i)
            QThread::msleep(10);
    }
    ~FakeWord() { End(); }
    // Resets the pid after killing and reaping, so the destructor after an explicit End does
    // nothing.
    void End() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
};

// Three listed sources in SRC; the drivers are scripted per file name and
// write their output the way the routines do.
class WorkflowTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        for (const char* name : {"A.DOC", "B.DOC", "C.DOC"})
            dir.Write(std::string("SRC/") + name, "source");
        std::filesystem::create_directories(dir.host() / "OUT");
        // Upper-cased because the expected report texts below are built as folder + "\\A.DOC".
        folder = dir.program("SRC").toUpper();
        HTREEITEM f = AddFolder(folder, {"A.DOC", "B.DOC", "C.DOC"});
        a = Child(f, 0);
        b = Child(f, 1);
        c = Child(f, 2);
        // The failed-preview test expects the view to navigate back to "C:\\PROG\\first.htm" under
        // this folder.
        TheApp().m_strProgramFolder = "C:\\PROG\\";
        // Switched on so every action first checks for a running Word; a retry that finds Word
        // gone turns it off.
        TheApp().m_bCheckWordRunning = TRUE;
        // Fails for names listed in failing and returns 0. Names also in extractsText leave
        // one-character text buffers behind, which is what sends a failed preview to the text
        // view. Otherwise it writes "ok" and returns 1. In text mode the whole output path is
        // lower-cased and ".doc" becomes ".txt", so "…\\Recovered_A.DOC" is written as
        // "…\\recovered_a.txt".
        view.m_driverOverride = [this](WordVersion) {
            CRecoveryApp& app = TheApp();
            const QString name = app.m_strItemName;
            repairs << name;
            if (failing.contains(name)) {
                if (extractsText.contains(name))
                    app.SetTextBuffers({'t', 0}, {'t', 0});
                return 0;
            }
            QString out = app.m_strWordOutputPath;
            if (app.m_bSaveAsText)
                out = out.toLower().replace(".doc", ".txt");
            platform::WriteNewFile(out, std::vector<std::uint8_t>{'o', 'k'});
            return 1;
        };
    }
    QString folder;
    HTREEITEM a = nullptr, b = nullptr, c = nullptr;
    // repairs holds the driver's calls in order; failing and extractsText are set by each test
    // before it acts.
    QStringList repairs, failing, extractsText;
};

}  // namespace

TEST_F(WorkflowTest, PreviewRepairsOnceKeepsTheResultAndShowsItAgain) {
    tree.SelectItem(a);
    view.OnDblclk();
    ASSERT_EQ(repairs, QStringList({"A.DOC"}));
    const QString shown = TheApp().m_strWordOutputPath;
    // A preview goes to a "~$temp_" file in the temp folder, never next to the source and never as
    // a Recovered_ copy.
    EXPECT_TRUE(shown.startsWith(TheApp().m_strTempFolder + "\\~$temp_"));
    EXPECT_EQ(frame.navigations.last(), shown);
    EXPECT_EQ(TheApp().m_strPreviewedPath, folder + "\\A.DOC");
    EXPECT_TRUE(frame.m_bWordViewShown);
    EXPECT_FALSE(TheApp().m_bRunning);
    EXPECT_FALSE(TheApp().m_bToOriginalFolder);
    EXPECT_FALSE(std::filesystem::exists(dir.host() / "SRC" / "Recovered_A.DOC"));

    // The second double-click on the same item neither repairs again nor navigates elsewhere.
    view.OnDblclk();  // already on show: nothing happens
    tree.SelectItem(b);
    view.OnDblclk();
    tree.SelectItem(a);
    view.OnDblclk();  // the kept preview
    EXPECT_EQ(repairs, QStringList({"A.DOC", "B.DOC"}));
    EXPECT_EQ(frame.navigations.last(), shown);

    // Once the kept file is gone, going back to A calls the driver again, giving three repairs and
    // three recorded previews.
    platform::DeleteFile(shown);  // a vanished preview is repaired anew
    tree.SelectItem(b);
    view.OnDblclk();
    tree.SelectItem(a);
    view.OnDblclk();
    EXPECT_EQ(repairs, QStringList({"A.DOC", "B.DOC", "A.DOC"}));
    EXPECT_EQ(view.Previews().size(), 3u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A's failure leaves text, so the text view opens without a box; B's leaves none, so the reason is
// reported and the view returns to first.htm.
TEST_F(WorkflowTest, FailedPreviewWithTextShowsTheTextAndWithoutReportsTheFile) {
    failing = {"A.DOC", "B.DOC"};
    extractsText = {"A.DOC"};
    tree.SelectItem(a);
    view.OnDblclk();
    EXPECT_EQ(frame.viewTextCalls, 1);
    EXPECT_TRUE(frame.m_bTextViewShown);
    EXPECT_TRUE(boxes.Boxes().empty());
    tree.SelectItem(b);
    view.OnDblclk();
    EXPECT_EQ(boxes.Texts(), QStringList({folder + "\\B.DOC File is severely corrupted and  cannot be repaired."}));
    EXPECT_EQ(frame.navigations.last(), "C:\\PROG\\first.htm");
    EXPECT_FALSE(TheApp().m_bRunning);
}

// Neither a folder item nor the root is a file, so no repair and no box happen.
TEST_F(WorkflowTest, DoubleClickOnAFolderRepairsNothing) {
    tree.SelectItem(tree.GetParentItem(a));
    view.OnDblclk();
    tree.SelectItem(view.m_hRoot);
    view.OnDblclk();
    EXPECT_TRUE(repairs.isEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WorkflowTest, WordRunningPromptCancelLeavesAllAndRetryGoesOn) {
    FakeWord word;
    tree.SelectItem(a);
    // On Cancel nothing is repaired, exactly one Retry/Cancel box is shown, and the check stays on
    // for the next attempt.
    boxes.Answer(platform::MbResult::Cancel);
    view.OnDblclk();
    EXPECT_TRUE(repairs.isEmpty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, S(app::IDS_WORD_RUNNING));
    EXPECT_EQ(boxes.Boxes()[0].buttons, platform::MbButtons::RetryCancel);
    EXPECT_TRUE(TheApp().m_bCheckWordRunning);

    // Retry while Word still runs asks again; once Word is gone the preview goes on.
    boxes.Clear();
    boxes.Answer(platform::MbResult::Retry);
    int asked = 0;
    // This sink answers Retry every time and ends FakeWord on the second prompt, so the check
    // after that retry finds no Word and the preview goes ahead. asked == 2 proves one prompt per
    // retry.
    struct EndOnSecond : platform::MessageSink {
        FakeWord* w;
        int* n;
        platform::MbResult Show(const platform::MessageBoxRequest&) override {
            if (++*n == 2)
                w->End();
            return platform::MbResult::Retry;
        }
    } sink;
    sink.w = &word;
    sink.n = &asked;
    platform::MessageSink* previous = platform::SetMessageSink(&sink);
    view.OnDblclk();
    // Restored before the expectations run, so a failing expectation cannot leave the sink
    // pointing at these stack objects.
    platform::SetMessageSink(previous);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(repairs, QStringList({"A.DOC"}));
    EXPECT_FALSE(TheApp().m_bCheckWordRunning);
}

TEST_F(WorkflowTest, SaveAsTextNextToTheSourceReportsSuccessAndRemovesOwnerFiles) {
    // The owner file "~$A.DOC" next to the source has to be gone after the save.
    dir.Write("SRC/~$A.DOC", "owner");
    TheApp().m_hContextItem = a;
    view.OnSaveAsTextDocument();
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "SRC" / "recovered_a.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.host() / "SRC" / "~$A.DOC"));
    // The report names the copy written.
    EXPECT_EQ(boxes.Texts(), QStringList({folder + "\\A.DOC file has been recovered successfully. (" + folder +
                                          "\\recovered_a.txt)"}));
    EXPECT_TRUE(TheApp().m_bSaveAsText);
    EXPECT_FALSE(TheApp().m_bRunning);
    EXPECT_FALSE(TheApp().m_bProcessing);
    // The output path is cleared once the save has finished.
    EXPECT_TRUE(TheApp().m_strWordOutputPath.isEmpty());
}

// With a chosen folder, a second save of the same file gets the next number: Recovered_1_A.DOC,
// then Recovered_2_A.DOC.
TEST_F(WorkflowTest, SaveAsWordTwiceIntoTheChosenFolderNumbersTheCopies) {
    CRecoveryApp& app = TheApp();
    app.m_bToNewFolder = TRUE;
    app.m_strDestination = dir.program("OUT");
    app.m_hContextItem = a;
    view.OnSaveAsWordDocument();
    view.OnSaveAsWordDocument();
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "OUT" / "Recovered_1_A.DOC"));
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "OUT" / "Recovered_2_A.DOC"));
}

TEST_F(WorkflowTest, FailedSaveAndStopAreReportedInOrder) {
    failing = {"A.DOC"};
    TheApp().m_hContextItem = a;
    // Stop is requested on every pump; the failure is reported first and the abort message after
    // it.
    frame.onPump = [](int) { TheApp().m_bStop = TRUE; };
    view.OnSaveAsWordDocument();
    EXPECT_EQ(boxes.Texts(), QStringList({folder + "\\A.DOC File is severely corrupted and  cannot be repaired.",
                                          "Process aborted - User intervention."}));
}

TEST_F(WorkflowTest, RunRepairsTickedFilesInTreeOrderGoesOnAfterAFailureAndReports) {
    failing = {"B.DOC"};
    // Ticking the folder ticks all three files, and ticking C again unticks it, so only A and B
    // run, in tree order. The progress bar ends at 2, and the failure of B does not stop A's copy
    // from being written.
    Tick(tree.GetParentItem(a));
    Tick(c);  // C unticked again
    const RunOutcome outcome = view.RunTickedFiles();
    EXPECT_EQ(repairs, QStringList({"A.DOC", "B.DOC"}));
    EXPECT_EQ(outcome.repaired, QStringList({folder + "\\A.DOC"}));
    EXPECT_EQ(outcome.unrepaired, QStringList({folder + "\\B.DOC"}));
    EXPECT_EQ(outcome.writtenTo.value(folder + "\\A.DOC"), folder + "\\Recovered_A.DOC");
    EXPECT_EQ(outcome.reasons.value(folder + "\\B.DOC"), "File is severely corrupted and  cannot be repaired.");
    EXPECT_EQ(boxes.Texts(), QStringList({"1 File(s) are repaired out of 2 Files"}));
    ASSERT_EQ(frame.results.size(), 1u);
    EXPECT_EQ(frame.results[0].first, outcome.repaired);
    EXPECT_EQ(frame.results[0].second, outcome.unrepaired);
    EXPECT_EQ(frame.captions, QStringList({"Repairing File"}));
    EXPECT_EQ(frame.m_pProgressBar->Pos(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "SRC" / "Recovered_A.DOC"));
    EXPECT_FALSE(TheApp().m_bRunning);
    EXPECT_FALSE(TheApp().m_bProcessing);
    // The ticks are normalized, not cleared.
    EXPECT_EQ(tree.GetTickState(a), TICK_TICKED);
    EXPECT_EQ(tree.GetTickState(c), TICK_UNTICKED);
}

TEST_F(WorkflowTest, StopBetweenFilesEndsTheRunAndSaysSo) {
    Tick(view.m_hRoot);
    // Stop is requested at the first pump, after A. B is reported unrepaired, and C too with the
    // abort reason; the summary still counts three files.
    frame.onPump = [](int n) {
        if (n == 1)
            TheApp().m_bStop = TRUE;
    };
    const RunOutcome outcome = view.RunTickedFiles();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(repairs, QStringList({"A.DOC"}));
    EXPECT_EQ(outcome.unrepaired, QStringList({folder + "\\B.DOC", folder + "\\C.DOC"}));
    EXPECT_EQ(outcome.reasons.value(folder + "\\C.DOC"), "Process aborted - User intervention.");
    EXPECT_EQ(boxes.Texts(), QStringList({"Process aborted - User intervention.", "1 File(s) are repaired out of 3 Files"}));
}

TEST_F(WorkflowTest, RunPromptsOnceAboutRunningWordAndCancelRepairsNothing) {
    FakeWord word;
    Tick(view.m_hRoot);
    // The Word-running prompt is shown once for the whole run, and Cancel marks the outcome
    // cancelled before any file is repaired.
    boxes.Answer(platform::MbResult::Cancel);
    const RunOutcome outcome = view.RunTickedFiles();
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(repairs.isEmpty());
    EXPECT_EQ(boxes.Texts(), QStringList({S(app::IDS_WORD_RUNNING)}));
    EXPECT_FALSE(TheApp().m_bProcessing);
}

// Three previews in a row must not share an output path; removeDuplicates would shrink the list if
// two did.
TEST_F(WorkflowTest, PreviewsWithinOneSecondGetTheirOwnFiles) {
    QStringList shown;
    for (HTREEITEM item : {a, b, c}) {
        tree.SelectItem(item);
        view.OnDblclk();
        shown << TheApp().m_strWordOutputPath;
    }
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), 3);
}
