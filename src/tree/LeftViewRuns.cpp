// The preview of a file, the save of a repaired copy and the run over the
// ticked files.
#include "tree/LeftView.h"

#include "app/StringTable.h"
#include "app/WordProcesses.h"
#include "platform/fileio.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"

#include <QThread>

namespace {

// Each file in this view shows its message boxes under the caption loaded here.
QString Caption() { return app::LoadString(app::IDS_CAPTION); }

void Warn(const QString& text) { platform::MessageBox(text, Caption(), platform::MbIcon::Warning); }

QString Joined(const QString& path, app::StringId id) { return QStringLiteral("%1 %2").arg(path, app::LoadString(id)); }

// "<source> <message> (<cause>)": the specified message of the failure
// that ended the repair, and why.
QString FailureOf(const QString& source) { return QStringLiteral("%1 %2").arg(source, TheApp().FailureReport()); }

// Holds the thread 100 ms so a full progress bar stays visible before it is cleared.
void ShortPause() { QThread::msleep(100); }

}  // namespace

// Orphaned Word processes are reclaimed on every call, even when the check flag is off. While the
// flag is set, Retry repeats the prompt until no Word runs, and any other answer returns false.
// Passing clears the flag, so later calls do not prompt.
bool CLeftView::PassWordRunningCheck() {
    CRecoveryApp& app = TheApp();
    // Offices left by runs that ended (killed, crashed) go first; they are
    // no one's Word any more.
    ReclaimOrphanedWordProcesses();
    if (!app.m_bCheckWordRunning)
        return true;
    while (app.IsWordRunning()) {
        const platform::MbResult answer = platform::MessageBox(app::LoadString(app::IDS_WORD_RUNNING), Caption(),
                                                               platform::MbIcon::Warning, platform::MbButtons::RetryCancel);
        if (answer != platform::MbResult::Retry)
            return false;
    }
    app.m_bCheckWordRunning = FALSE;
    return true;
}

// Previews the selected file item. It does nothing during a run, for a folder, for the root, or
// for the file already previewed. A kept preview is reused when FindPreview finds one that opens;
// otherwise RepairFile runs in preview mode. On success the Word output is shown in the HTML view.
void CLeftView::OnDblclk() {
    CRecoveryApp& app = TheApp();
    if (app.m_bRunning)
        return;
    m_frame.DeleteProgressBar();
    const HTREEITEM item = m_tree.GetSelectedItem();
    auto finishBar = [&] {
        if (m_frame.m_pProgressBar) {
            m_frame.m_pProgressBar->SetPos(10);
            ShortPause();
            m_frame.m_pProgressBar->Clear();
        }
    };
    auto newPreviewBar = [&] {
        CProgressBar& bar = m_frame.ReplaceProgressBar(QStringLiteral("Preparing Preview"));
        bar.SetRange(0, 10, 10);
    };
    // Folders, items with children and the root have no preview; only the bar is finished.
    if (!item || m_tree.ItemHasChildren(item) || item == m_hRoot) {
        finishBar();
        app.m_bRunning = FALSE;
        return;
    }
    if (!PassWordRunningCheck())
        return;
    const QString source = FullPath(item);
    if (source == app.m_strPreviewedPath) {
        app.m_bRunning = FALSE;
        return;
    }
    if (const QString cause = platform::CannotReadCause(source); !cause.isEmpty()) {
        Warn(QStringLiteral("%1 (%2)").arg(Joined(source, app::IDS_FILE_NOT_EXIST), cause));
        app.m_bRunning = FALSE;
        return;
    }
    // A preview always shows the Word view and saves as Word, and its text buffers start empty.
    app.m_bPreviewMode = TRUE;
    app.m_bWordView = TRUE;
    m_frame.m_bWordViewShown = TRUE;
    app.m_bSaveAsWord = TRUE;
    app.m_bTextView = FALSE;
    m_frame.m_bTextViewShown = FALSE;
    app.m_bSaveAsText = FALSE;
    app.SetTextBuffers({}, {});

    const BOOL found = m_previews.empty() ? FALSE : FindPreview(source);
    app.m_bRunning = TRUE;
    app.m_bStop = FALSE;
    if (!found) {
        newPreviewBar();
        // m_bToOriginalFolder makes RepairFile take its temporary-name preview branch, provided
        // m_bProcessing is clear.
        app.m_bToOriginalFolder = TRUE;
        app.m_bToNewFolder = FALSE;
        m_frame.RefreshCommandStates();
        app.m_bDestinationError = FALSE;
        const std::int32_t result = RepairFile(item);
        finishBar();
        if (result) {
            app.m_bRunning = FALSE;
        } else if (app.m_bDestinationError) {
            app.m_strPreviewedPath.clear();
            app.m_strWordOutputPath.clear();
            app.m_strTextOutputPath.clear();
            app.m_bProcessing = app.m_bStop = app.m_bRunning = FALSE;
            NormalizeTicks();
            m_frame.SetPathText(QString());
            ShowStartPage();
            if (m_frame.m_pProgressBar) {
                m_frame.m_pProgressBar->StepIt();
                m_frame.m_pProgressBar->Clear();
            }
            return;
        } else {
            // A failed repair may have left a partial Word copy; it is deleted. If the engine
            // still produced filtered text, the Text View is shown instead of a warning.
            if (platform::FileExists(app.m_strWordOutputPath))
                platform::DeleteFile(app.m_strWordOutputPath);
            if (!app.m_pszFilteredText.empty()) {
                m_frame.OnViewText();
                m_frame.m_bTextViewShown = TRUE;
                if (app.m_bStop) {
                    if (m_frame.m_pProgressBar)
                        m_frame.m_pProgressBar->Clear();
                    app.m_bRunning = FALSE;
                    return;
                }
                app.m_bRunning = FALSE;
                PumpMessages();
                newPreviewBar();
                app.m_bToOriginalFolder = FALSE;
                finishBar();
                app.m_bRunning = FALSE;
                return;
            }
            m_frame.SetPathText(QString());
            app.m_strPreviewedPath.clear();
            ShowStartPage();
            Warn(FailureOf(app.m_strSourcePath));
            app.m_bRunning = FALSE;
            return;
        }
    }
    // Show the repaired (or kept) preview.
    PumpMessages();
    newPreviewBar();
    // m_strWordOutputPath comes from RepairFile or from the kept record that FindPreview loaded.
    m_frame.NavigateHtmlView(app.m_strWordOutputPath);
    m_frame.SetPathText(source);
    app.m_strPreviewedPath = source;
    app.m_strSourcePath = source;
    app.m_bToOriginalFolder = FALSE;
    finishBar();
    app.m_bRunning = FALSE;
}

void CLeftView::OnSaveAsWordDocument() {
    TheApp().m_bSaveAsWord = TRUE;
    TheApp().m_bSaveAsText = FALSE;
    SaveContextItem();
}

void CLeftView::OnSaveAsTextDocument() {
    TheApp().m_bSaveAsWord = FALSE;
    TheApp().m_bSaveAsText = TRUE;
    SaveContextItem();
}

// Saves a repaired copy of the item chosen by the context menu, in the format set by the two Save
// As commands. m_bProcessing is set so that RepairFile plans a published output rather than a
// preview. The end state is the same whatever the outcome: paths cleared, ticks normalized, Word
// closed, bar cleared, running flag off.
void CLeftView::SaveContextItem() {
    CRecoveryApp& app = TheApp();
    const HTREEITEM item = app.m_hContextItem;
    app.m_bProcessing = TRUE;
    app.m_bStop = FALSE;
    if (!PassWordRunningCheck()) {
        app.m_bRunning = FALSE;
        app.m_bProcessing = FALSE;
        return;
    }
    // The view flags follow the chosen format, so the driver writes the matching output.
    if (app.m_bSaveAsWord) {
        app.m_bWordView = TRUE;
        app.m_bTextView = FALSE;
    }
    if (app.m_bSaveAsText) {
        app.m_bWordView = FALSE;
        app.m_bTextView = TRUE;
    }
    m_frame.m_bWordViewShown = FALSE;
    m_frame.m_bTextViewShown = FALSE;
    m_frame.RefreshCommandStates();
    app.m_bPreviewMode = FALSE;
    m_frame.ReplaceProgressBar(QStringLiteral("Repairing File")).SetRange(0, 10, 10);
    app.m_bRunning = TRUE;
    app.m_bDestinationError = FALSE;
    if (app.IsWordRunning())
        app.TerminateWord();
    app.m_bProcessing = TRUE;
    const std::int32_t result = RepairFile(item);
    if (result) {
        // After a successful save, DeleteOwnerFiles is run on the output folder.
        DeleteOwnerFiles(app.m_strOutputFolder);
        NormalizeTicks();
        // With the name the copy got: it may not be the plain one.
        Warn(QStringLiteral("%1 (%2)").arg(Joined(app.m_strSourcePath, app::IDS_RECOVERED_OK),
                                           app.m_bSaveAsText ? app.m_strTextOutputPath : app.m_strWordOutputPath));
    } else if (app.m_bDestinationError) {
        if (app.IsWordRunning())
            app.TerminateWord();
        app.m_bProcessing = app.m_bStop = app.m_bRunning = FALSE;
        app.m_strPreviewedPath.clear();
        app.m_strWordOutputPath.clear();
        app.m_strTextOutputPath.clear();
        NormalizeTicks();
        m_frame.SetPathText(QString());
        ShowStartPage();
        m_frame.m_pProgressBar->StepIt();
        m_frame.m_pProgressBar->Clear();
        return;
    } else {
        Warn(FailureOf(app.m_strSourcePath));
    }
    if (app.IsWordRunning())
        app.TerminateWord();
    app.m_bProcessing = FALSE;
    m_frame.m_pProgressBar->StepIt();
    PumpMessages();
    if (app.m_bStop) {
        m_frame.m_pProgressBar->Clear();
        Warn(app::LoadString(app::IDS_PROCESS_ABORTED));
        m_frame.SetPathText(QString());
    }
    app.m_strPreviewedPath.clear();
    app.m_strWordOutputPath.clear();
    app.m_strTextOutputPath.clear();
    m_frame.SetPathText(QString());
    NormalizeTicks();
    if (app.IsWordRunning())
        app.TerminateWord();
    m_frame.m_pProgressBar->Clear();
    app.m_bRunning = FALSE;
}

// Prepares a run: it passes the Word check, then copies the save-format flags into the view flags.
// It returns false, with outcome.cancelled set and the flags reset, when the prompt is cancelled.
// It must be called before RunOneFile, and EndRun must follow the last file.
bool CLeftView::BeginRun(RunOutcome& outcome) {
    CRecoveryApp& app = TheApp();
    app.m_bProcessing = TRUE;
    app.m_bStop = FALSE;
    if (!PassWordRunningCheck()) {
        app.m_bRunning = FALSE;
        app.m_bProcessing = FALSE;
        outcome.cancelled = true;
        return false;
    }
    // Both flags mirror the chosen formats; for a run they are not forced to be exclusive as in
    // SaveContextItem.
    app.m_bWordView = app.m_bSaveAsWord ? TRUE : FALSE;
    app.m_bTextView = app.m_bSaveAsText ? TRUE : FALSE;
    m_frame.m_bWordViewShown = FALSE;
    m_frame.m_bTextViewShown = FALSE;
    app.m_bPreviewMode = FALSE;
    app.m_bRunning = TRUE;
    m_frame.RefreshCommandStates();
    return true;
}

std::int32_t CLeftView::RunOneFile(HTREEITEM item, RunOutcome& outcome) {
    CRecoveryApp& app = TheApp();
    // The tree cannot change during the run (its commands are disabled), but
    // a path is taken before the repair so that the report names the file.
    const QString source = FullPath(item);
    app.m_bProcessing = TRUE;
    app.m_bDestinationError = FALSE;
    const std::int32_t result = RepairFile(item);
    if (result) {
        DeleteOwnerFiles(app.m_strOutputFolder);
        outcome.repaired << source;
        // Records the published path for the chosen format; RepairFile rewrote both paths during
        // publishing.
        outcome.writtenTo.insert(source, app.m_bSaveAsText ? app.m_strTextOutputPath : app.m_strWordOutputPath);
    } else {
        outcome.unrepaired << source;
        // FailureReport holds the message noted by whichever step failed inside RepairFile.
        outcome.reasons.insert(source, app.FailureReport());
    }
    if (app.IsWordRunning())
        app.TerminateWord();
    return result;
}

void CLeftView::EndRun() {
    CRecoveryApp& app = TheApp();
    app.m_strPreviewedPath.clear();
    app.m_strWordOutputPath.clear();
    app.m_strTextOutputPath.clear();
    m_frame.SetPathText(QString());
    NormalizeTicks();
    app.m_bProcessing = FALSE;
    app.m_bRunning = FALSE;
    // m_bStop is left TRUE after a run.
    app.m_bStop = TRUE;
}

// The count and the loaded texts are joined with no space of their own, so any spacing around the
// count must come from the two loaded strings. For 3 of 5 the result is "3 " + IDS_REPAIRED_OUT_OF
// + "5" + IDS_FILES.
QString RunSummary(int repaired, int count) {
    return QStringLiteral("%1 %2%3%4")
        .arg(repaired)
        .arg(app::LoadString(app::IDS_REPAIRED_OUT_OF))
        .arg(count)
        .arg(app::LoadString(app::IDS_FILES));
}

// Repairs every ticked file item in tree order through BeginRun, RunOneFile and EndRun. It reports
// each file to the frame as it completes, and stops after the current file when m_bStop is set
// during the message pump. With nothing ticked it returns an empty outcome without prompting.
RunOutcome CLeftView::RunTickedFiles() {
    CRecoveryApp& app = TheApp();
    RunOutcome outcome;
    std::vector<HTREEITEM> ticked;
    for (HTREEITEM g : FileItems())
        if (m_tree.GetTickState(g) == TICK_TICKED)
            ticked.push_back(g);
    if (ticked.empty() || !BeginRun(outcome))
        return outcome;
    const int count = static_cast<int>(ticked.size());
    CProgressBar& bar = m_frame.ReplaceProgressBar(QStringLiteral("Repairing File"));
    bar.SetRange(0, count, 1);

    for (int i = 0; i < count; ++i) {
        const HTREEITEM item = ticked[static_cast<size_t>(i)];
        const std::int32_t result = RunOneFile(item, outcome);
        m_frame.FileRepaired(FullPath(item), result ? TRUE : FALSE, i + 1, count);
        if (m_frame.m_pProgressBar)
            m_frame.m_pProgressBar->StepIt();
        PumpMessages();
        if (app.m_bStop) {
            outcome.stopped = true;
            break;
        }
    }
    if (m_frame.m_pProgressBar)
        m_frame.m_pProgressBar->Clear();
    if (outcome.stopped) {
        Warn(app::LoadString(app::IDS_PROCESS_ABORTED));
        // Files not reached count as unrepaired, so the two lists hold every ticked file.
        for (size_t i = static_cast<size_t>(outcome.repaired.size() + outcome.unrepaired.size()); i < ticked.size(); ++i) {
            outcome.unrepaired << FullPath(ticked[i]);
            outcome.reasons.insert(FullPath(ticked[i]), app::LoadString(app::IDS_PROCESS_ABORTED));
        }
    }
    // The summary counts against all ticked files, including those a stop left unreached.
    outcome.summary = RunSummary(outcome.repaired.size(), count);
    Warn(outcome.summary);
    m_frame.ShowResult(outcome.repaired, outcome.unrepaired);
    EndRun();
    return outcome;
}
