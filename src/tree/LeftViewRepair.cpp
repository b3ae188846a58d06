// Repair of one file item: the job in the application object, the output
// name, the installed Word version and the driver; the kept previews.
#include "tree/LeftView.h"

#include "app/StringTable.h"
#include "engine/DocRecover.h"
#include "platform/fileio.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "engine/word/WordConversation.h"
#include "tree/OutputNames.h"
#include "tree/RecoveryDrivers.h"

#include <array>
#include <cstdlib>
#include <ctime>

using automation::WordVersion;

namespace {

// True when the path opens read-only; the file object is released on return.
bool CanOpenForReading(const QString& path) {
    platform::LowLevelFile file;
    return file.OpenReadOnly(path);
}

QString Caption() { return app::LoadString(app::IDS_CAPTION); }

// The output cannot go where it should: said once, with the reason; the
// callers then add no message of their own.
void ReportDestinationError(const QString& cause) {
    // Records the failure on the application object with the destination-full message and the
    // cause. It shows that report in a modal box and sets m_bDestinationError, which OnDblclk and
    // SaveContextItem test to reset their state instead of warning a second time.
    CRecoveryApp& app = TheApp();
    app.NoteFailure(app::IDS_DESTINATION_FULL, cause);
    platform::MessageBox(app.FailureReport(), Caption(), platform::MbIcon::Exclamation, platform::MbButtons::Ok,
                         platform::MbOwner::MainWindow);
    app.m_bDestinationError = TRUE;
}

// "~$temp_<n>_<n>.DOC", each number the product of two draws of the runtime's
// generator seeded with the time in seconds. Two previews within one second
// would draw the same name and the second would overwrite the first one's
// kept file, so a name in use is drawn again.
QString TempFileName(const std::function<bool(const QString&)>& inUse) {
    // Reseeded on every call. Each factor lies in 0 to 32767, so each product is at most 32767 ×
    // 32767 = 1,073,676,289.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (;;) {
        const long a = static_cast<long>(std::rand() % 32768) * (std::rand() % 32768);
        const long b = static_cast<long>(std::rand() % 32768) * (std::rand() % 32768);
        const QString name = QStringLiteral("~$temp_%1_%2.DOC").arg(a).arg(b);
        if (!inUse(name))
            return name;
    }
}

}  // namespace

// Reads the default value of Word.Application\CurVer under HKEY_CLASSES_ROOT. It returns none when
// the key cannot be opened, the query fails, or the value is not REG_SZ.
std::optional<WordVersion> CLeftView::ReadWordVersion() {
    platform::RegKey key;
    if (key.Open(platform::HKey::ClassesRoot, QStringLiteral("Word.Application\\CurVer"), platform::RegAccess::Read) !=
        platform::kErrorSuccess)
        return std::nullopt;
    std::array<std::byte, 260> buffer{};
    std::uint32_t type = 0, size = buffer.size();
    const long rc = key.QueryValue(QString(), &type, buffer, &size);
    key.Close();
    if (rc != platform::kErrorSuccess || type != platform::REG_SZ)
        return std::nullopt;
    QString value;
    // Assembles little-endian UTF-16 code units from byte pairs within the returned size and stops
    // at the first NUL. An odd final byte is ignored.
    for (std::uint32_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(buffer[i]) | (std::to_integer<unsigned>(buffer[i + 1]) << 8));
        if (unit == 0)
            break;
        value += QChar(unit);
    }
    // The first hit decides, "8" before the others.
    const std::pair<const char*, WordVersion> order[] = {
        {"8", WordVersion::Word97}, {"9", WordVersion::Word2000}, {"10", WordVersion::Word2002}, {"11", WordVersion::Word2003}};
    // Substring tests in the order shown. "Word.Application.10" fails "8" and "9" and matches
    // "10". A value naming none of the four, such as one ending in "12", yields none.
    for (const auto& [needle, version] : order)
        if (value.contains(QLatin1String(needle)))
            return version;
    return std::nullopt;
}

// m_driverOverride, when set, replaces the version driver entirely, so no Word is driven.
std::int32_t CLeftView::RunDriver(WordVersion version) {
    if (m_driverOverride)
        return m_driverOverride(version);
    return CRecoveryDrivers(m_frame).Recover(version);
}
std::int32_t CLeftView::RecoverWord97() { return RunDriver(WordVersion::Word97); }
std::int32_t CLeftView::RecoverWord2000() { return RunDriver(WordVersion::Word2000); }
std::int32_t CLeftView::RecoverWord2002() { return RunDriver(WordVersion::Word2002); }
std::int32_t CLeftView::RecoverWord2003() { return RunDriver(WordVersion::Word2003); }

// Repairs one file item through the application object's shared fields, which the drivers and
// later steps read. It clears the previous failure and the accounting and starts the timer before
// anything can fail. It returns 1 on success and 0 on any failure, each failure noted first with
// NoteFailure.
std::int32_t CLeftView::RepairFile(HTREEITEM item) {
    CRecoveryApp& app = TheApp();
    const HTREEITEM parent = m_tree.GetParentItem(item);
    const QString folder = m_tree.GetItemText(parent);
    const QString name = m_tree.GetItemText(item);
    app.m_strItemFolder = folder;
    app.m_strItemName = name;
    app.ClearFailure();
    app.m_account = {};
    app.m_account.timer.start();
    // The file's own path: the upper-case texts only show it.
    const QString source = FullPath(item);
    // Clearing the path text first and then setting it forces the displayed path to be refreshed.
    m_frame.SetPathText(QString());
    m_frame.SetPathText(source);

    // An unreadable source is reported with its cause. Any running Word is still closed before
    // returning 0.
    if (const QString cause = platform::CannotReadCause(source); !cause.isEmpty()) {
        app.NoteFailure(app::IDS_FILE_NOT_EXIST, cause);
        platform::MessageBox(QStringLiteral("%1 %2").arg(source, app.FailureReport()), Caption(), platform::MbIcon::Warning);
        if (app.IsWordRunning())
            app.TerminateWord();
        return 0;
    }
    // Any Word left running is closed before a driver starts.
    if (app.IsWordRunning())
        app.TerminateWord();

    std::optional<PlannedOutput> planned;
    // Preview: the repaired copy goes under a fresh temporary name in the temp folder. The name
    // must not be a kept preview's file and must not exist on disk. No PlannedOutput is made, so
    // nothing is published or discarded afterwards.
    if (app.m_bToOriginalFolder && !app.m_bProcessing) {
        const QString temp = TempFileName([&](const QString& name) {
            const QString path = app.m_strTempFolder + QLatin1Char('\\') + name;
            for (const PreviewRecord& record : m_previews)
                if (record.pszWordFile == path)
                    return true;
            return platform::FileExists(path);
        });
        app.m_strWordOutputPath = app.m_strTempFolder + QLatin1Char('\\') + temp;
        app.m_strOutputFolder = source;
        app.m_strTempFileName = temp;
    } else {
        // A save: the engine and Word write in the work folder; the output
        // gets its name in the output folder only when it is complete, and
        // never a name a file already has.
        PlannedOutput plan;
        plan.name = name;
        // A chosen destination folder is used only during processing with m_bToNewFolder.
        // Otherwise the output lands next to the source in the folder the parent item stands for.
        plan.chosenFolder = app.m_bToNewFolder && app.m_bProcessing;
        plan.folder = plan.chosenFolder ? app.m_strDestination : ItemPath(parent);
        if (plan.chosenFolder) {
            // Takes the first free running number from m_nRecoveredIndex on and moves the index
            // past it, so the next file in a run starts searching after it.
            plan.number = outputnames::FreeRunningNumber(plan.folder, app.m_nRecoveredIndex);
            app.m_nRecoveredIndex = plan.number + 1;
        }
        app.m_strOutputFolder = plan.folder;
        if (app.m_strTempFolder.isEmpty()) {
            app.m_strSourcePath = source;
            app.NoteFailure(app::IDS_SEVERELY_CORRUPTED, QStringLiteral("there is no work folder to repair it in"));
            return 0;
        }
        // Increments the sequence until the ~$save_<n>.DOC path is unused. m_workCopySequence thus
        // only grows within this view.
        QString work;
        do
            work = app.m_strTempFolder + QStringLiteral("\\~$save_%1.DOC").arg(++m_workCopySequence);
        while (platform::FileExists(work));
        app.m_strWordOutputPath = work;
        app.m_strTextOutputPath.clear();
        planned = plan;
        // Before Word is started: an output folder that cannot take the file
        // is reported at once, with the reason.
        if (const QString cause = platform::CannotWriteIntoCause(plan.folder); !cause.isEmpty()) {
            app.m_strSourcePath = source;
            ReportDestinationError(cause);
            return 0;
        }
    }
    app.m_strSourcePath = source;

    // The version is read on every repair, so a change in the registry takes effect on the next
    // file.
    const std::optional<WordVersion> version = ReadWordVersion();
    if (!version) {
        app.NoteFailure(app::IDS_WORD_LOAD_ERROR,
                        QStringLiteral("HKEY_CLASSES_ROOT\\Word.Application\\CurVer names no Word version"));
        platform::MessageBox(app.FailureReport(), Caption(), platform::MbIcon::Error, platform::MbButtons::Ok,
                             platform::MbOwner::None, platform::MbTopmost::Yes);
        return 0;
    }
    app.m_strWordVersion = automation::WordVersionName(*version);
    std::int32_t result = 0;
    switch (*version) {
    case WordVersion::Word97: result = RecoverWord97(); break;
    case WordVersion::Word2000: result = RecoverWord2000(); break;
    case WordVersion::Word2002: result = RecoverWord2002(); break;
    case WordVersion::Word2003: result = RecoverWord2003(); break;
    }
    // For a save, success is confirmed only if the output can be given its final name. The work
    // files are removed whatever the result. The path is copied first because PublishOutput
    // overwrites m_strWordOutputPath.
    if (planned) {
        const QString work = app.m_strWordOutputPath;
        if (result)
            result = PublishOutput(*planned);
        DiscardWorkFiles(work);
    }
    // Only previews are kept as records. Saves and runs, which have m_bProcessing set, add none.
    if (result && !app.m_bProcessing)
        AddPreviewRecord();
    return result;
}

// Moves the finished work file into the output folder under a free name. It then rewrites
// m_strWordOutputPath and m_strTextOutputPath to the placed paths. It returns 0 after reporting
// the destination error when no name can be placed.
std::int32_t CLeftView::PublishOutput(const PlannedOutput& plan) {
    CRecoveryApp& app = TheApp();
    using outputnames::Format;
    const Format format = app.m_bSaveAsText ? Format::Text : Format::Word;
    // For a text save, the file to move is the text path that wordconv derives from the work copy,
    // not the copy itself.
    const QString work = format == Format::Text ? wordconv::TextOutputPathsFor(app.m_strWordOutputPath).text
                                                : app.m_strWordOutputPath;
    std::int32_t number = plan.number;
    // Called by MoveToFreeName with attempt 0, 1, 2 and so on until a name is free. Next to the
    // source, the attempt number picks the name variant. In a chosen folder, attempt 0 uses the
    // planned number, and each later attempt searches from one past the last number tried and
    // keeps m_nRecoveredIndex ahead of it.
    const auto nameFor = [&](int attempt) {
        if (!plan.chosenFolder)
            return outputnames::NextToSource(plan.name, format, attempt);
        if (attempt > 0) {
            // Taken meanwhile (another run into the same folder): the next free number.
            number = outputnames::FreeRunningNumber(plan.folder, number + 1);
            app.m_nRecoveredIndex = std::max(app.m_nRecoveredIndex, number + 1);
        }
        return outputnames::InChosenFolder(plan.name, number, format);
    };
    QString cause;
    const QString placed = platform::MoveToFreeName(work, plan.folder, nameFor, &cause);
    if (placed.isEmpty()) {
        ReportDestinationError(cause);
        return 0;
    }
    // What was written, for the reports and the front ends.
    const QString written = plan.folder + QLatin1Char('\\') + placed;
    if (format == Format::Text) {
        app.m_strTextOutputPath = written;
        // For a text output, the Word path is set to the Word twin of the placed text name. Only
        // the text file was moved.
        app.m_strWordOutputPath = plan.folder + QLatin1Char('\\') + outputnames::WordTwinOfText(placed);
    } else {
        app.m_strWordOutputPath = written;
        app.m_strTextOutputPath.clear();
    }
    return 1;
}

void CLeftView::DiscardWorkFiles(const QString& work) {
    // Deletes the work copy and both derived text-output paths, each only if it exists.
    for (const QString& path : {work, wordconv::TextOutputPathsFor(work).word, wordconv::TextOutputPathsFor(work).text})
        if (platform::FileExists(path))
            platform::DeleteFile(path);
}

void CLeftView::AddPreviewRecord() {
    const CRecoveryApp& app = TheApp();
    PreviewRecord record;
    record.pszSource = app.m_strSourcePath;
    // With the Text View flag at 1 the record keeps only the text file, even when the Word View
    // flag is also 1. A record can therefore hold neither file, or just one.
    if (app.m_bWordView == 1)
        record.pszWordFile = app.m_strWordOutputPath;
    if (app.m_bTextView == 1) {
        record.pszTextFile = app.m_strTextOutputPath;
        record.pszWordFile.reset();
    }
    m_previews.push_back(std::move(record));
}

// Uses the first record for the source. It loads that record's paths into the application object,
// clearing both first so a missing one stays empty. It returns whether the file for the current
// view opens for reading. The text view's check wins when both view flags are set.
BOOL CLeftView::FindPreview(const QString& source) {
    CRecoveryApp& app = TheApp();
    for (const PreviewRecord& record : m_previews) {
        if (record.pszSource != source)
            continue;
        app.m_strWordOutputPath.clear();
        app.m_strTextOutputPath.clear();
        if (record.pszWordFile)
            app.m_strWordOutputPath = *record.pszWordFile;
        if (record.pszTextFile)
            app.m_strTextOutputPath = *record.pszTextFile;
        BOOL result = FALSE;
        if (app.m_bWordView)
            result = CanOpenForReading(app.m_strWordOutputPath);
        if (app.m_bTextView)
            result = CanOpenForReading(app.m_strTextOutputPath);
        return result;
    }
    return FALSE;
}

// Closes any running Word and clears the previewed path. It then removes every record for the
// source, deleting each kept file that still exists.
void CLeftView::ForgetPreview(const QString& source) {
    CRecoveryApp& app = TheApp();
    if (app.IsWordRunning())
        app.TerminateWord();
    app.m_strPreviewedPath.clear();
    for (auto it = m_previews.begin(); it != m_previews.end();) {
        if (it->pszSource != source) {
            ++it;
            continue;
        }
        for (const auto& file : {it->pszWordFile, it->pszTextFile})
            if (file && platform::FileExists(*file))
                platform::DeleteFile(*file);
        it = m_previews.erase(it);
    }
}

void CLeftView::DeleteOwnerFiles(const QString& folder) { CDocRecover::DeleteOwnerFiles(folder); }
