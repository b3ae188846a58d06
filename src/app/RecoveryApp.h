#pragma once
// The application object: the user's output settings, the job of the
// repair in progress, the text the engine publishes and the busy and stop
// flags through which commands, tree, repair routines and drivers meet.
#include "app/StringTable.h"
#include "platform/wintypes.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CExternalDispatch;
using HTREEITEM = struct TreeItemOpaque*;

// The road that repaired a file, or the last one tried.
enum class RepairRoad { None, OpenAndResave, Rebuild };

// How the repair in work went, for a machine-readable report of that file:
// RepairFile starts it afresh, the recovery driver fills it in.
struct RepairAccount {
    struct Defect {
        QString level;  // "unsure", "potential", "incorrect", "fatal"
        QString text;
        bool operator==(const Defect&) const = default;
    };
    RepairRoad road = RepairRoad::None;
    // The open-and-resave road ran on a container the engine rebuilt, not on
    // the source's own.
    bool rebuiltContainer = false;
    QString textSource;  // how the engine found the text; "" when it read none
    QList<Defect> defects;
    QElapsedTimer timer;  // started with the repair
};

class CRecoveryApp {
public:
    CRecoveryApp() = default;

    CExternalDispatch* m_pExternalDispatch = nullptr;  // owned by the shell
    QString m_strItemFolder;
    QString m_strItemName;
    QString m_strSourcePath;
    QString m_strDestination;
    QString m_strOutputFolder;
    // The engine's text and its filtered copy; empty means none. Each holds
    // m_nTextBufferSize bytes, the last one 0.
    std::vector<std::uint8_t> m_pszRawText;
    std::vector<std::uint8_t> m_pszFilteredText;
    std::int32_t m_nTextBufferSize = 0;
    std::int32_t m_nRecoveredIndex = 1;
    QString m_strWordOutputPath;
    QString m_strTextOutputPath;
    QString m_strPreviewedPath;
    QString m_strWordVersion;
    QString m_strProgramFolder;
    QString m_strTempFileName;
    QString m_strTempFolder;
    HTREEITEM m_hContextItem = nullptr;
    BOOL m_bRemoveTempFolders = FALSE;
    BOOL m_bPreviewMode = FALSE;
    BOOL m_bDestinationError = FALSE;
    BOOL m_bRunning = FALSE;
    BOOL m_bSaveAsText = FALSE;
    BOOL m_bSaveAsWord = TRUE;
    BOOL m_bWordView = TRUE;
    BOOL m_bTextView = FALSE;
    BOOL m_bToNewFolder = FALSE;
    BOOL m_bToOriginalFolder = FALSE;
    BOOL m_bCheckWordRunning = TRUE;
    BOOL m_bBuildingTree = FALSE;
    BOOL m_bScanSubfolders = FALSE;
    BOOL m_bScanFolder = FALSE;
    BOOL m_bAddSingleFile = FALSE;
    BOOL m_bProcessing = FALSE;
    BOOL m_bStop = TRUE;

    // Why the repair in work failed, for the report of that file: the
    // message text that fits it and the cause. RepairFile clears both;
    // whatever fails notes them (the last note wins).
    app::StringId m_nFailureText = app::IDS_SEVERELY_CORRUPTED;
    QString m_strFailureCause;
    void NoteFailure(app::StringId text, const QString& cause);
    void ClearFailure();
    RepairAccount m_account;
    // "<text> (<cause>)", or the text alone when no cause is known.
    QString FailureReport() const;

    // TRUE while an office this instance started is in use (Word processes
    // are this instance's own offices, app/WordProcesses.h; one that waits
    // warm for the next repair is none).
    BOOL IsWordRunning() const;
    // Ends this instance's offices in use, at once and without saving.
    void TerminateWord() const;
    // Deletes the files of the work folder; with m_bRemoveTempFolders also
    // the three nested work folders, innermost first.
    void CleanTempFolder();

    // The idle handler: count 0 refreshes the command states at once (the
    // front end plugs its refresh in), higher counts do nothing here.
    BOOL OnIdle(long count);
    std::function<void()> m_idleRefresh;

    // Publishes the engine's text: both buffers are replaced.
    void SetTextBuffers(std::vector<std::uint8_t> raw, std::vector<std::uint8_t> filtered);
};

// The one application object.
CRecoveryApp& TheApp();
// Gives the application object its initial values again (tests).
void ResetTheApp();

// The work folder's three nested folder names, outermost first.
inline constexpr const char* kWorkFolderNames[3] = {
    "{~$1256981212_1376398945}", "{~$2421982216_1369429843}", "{~$1361290129_2412921902}"};
