#pragma once
// CLeftView: the program's tree of folders and .doc files with three-state
// ticks, its mouse rules, the scans that fill it, the removal of ticked
// entries, the repair of one file with its kept previews, the preview, the
// save of a repaired copy and the run over the ticked files. It drives a
// tree control and the main frame through interfaces, so it runs headless.
#include "app/RecoveryApp.h"
#include "automation/WordBinding.h"
#include "platform/fileops.h"
#include "platform/wintypes.h"
#include "tree/FrameServices.h"
#include "tree/TreeControl.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

// Where a mouse click met an item; the GUI translates its hit test to this.
enum class HitPart { Nowhere, StateImage, Icon, Label, Button, RightOfLabel };

// Whether the tree's own processing of a click follows.
enum class DefaultProcessing { Skip, Run };

struct PreviewRecord {
    QString pszSource;
    std::optional<QString> pszWordFile;
    std::optional<QString> pszTextFile;
};

// The outcome of a run over the ticked files.
struct RunOutcome {
    QStringList repaired;
    QStringList unrepaired;
    bool stopped = false;
    bool cancelled = false;  // the Word-running prompt was answered with Cancel
    QString summary;
    QHash<QString, QString> writtenTo;  // repaired source -> the output written for it
    QHash<QString, QString> reasons;    // unrepaired source -> why (message text and cause)
};

// "<n> File(s) are repaired out of <count> Files": a run's closing message.
QString RunSummary(int repaired, int count);

class CLeftView {
public:
    CLeftView(ITreeControl& tree, IFrameServices& frame);

    // Builds the root "WORD FILES", unticked.
    void OnInitialUpdate();

    // Mouse rules.
    DefaultProcessing OnLButtonDown(HTREEITEM item, HitPart hit);
    // TRUE when the context menu (Save As Word / Text Document) is offered;
    // the item is then in the application object's m_hContextItem.
    BOOL OnRButtonDown(HTREEITEM item, HitPart hit);
    // The preview of the selected item.
    void OnDblclk();

    // Tick rules.
    void UpdateAncestorTicks(HTREEITEM item);
    void PropagateTickDown(HTREEITEM item);
    BOOL AllSiblingsTicked(HTREEITEM item) const;
    BOOL AllSiblingsUnticked(HTREEITEM item) const;
    std::int32_t CountTickedFiles(HTREEITEM item);
    void NormalizeTicks();
    BOOL PumpMessages() { return m_frame.PumpMessages(); }

    // Filling the tree. Paths are given as they are on disk: the tree shows
    // them in upper case, but keeps each listed file's own path, so that
    // report.doc and Report.doc in one folder stay two files. A caller that
    // passes the upper-case form (as the Add File command builds it) finds
    // the listed folder whose text is that form.
    void ScanFolder(const QString& path);
    BOOL AddFileToListedFolder(const QString& folder, const QString& name);
    BOOL RemoveListedFolder(QString folder);
    void DeleteFolderItems(const QString& folder);

    // Removing ticked entries.
    void RemoveTickedItems();

    // Repair of one file and the kept previews.
    std::int32_t RepairFile(HTREEITEM item);
    void AddPreviewRecord();
    BOOL FindPreview(const QString& source);
    void ForgetPreview(const QString& source);
    static void DeleteOwnerFiles(const QString& folder);
    const std::list<PreviewRecord>& Previews() const { return m_previews; }

    // The Word version named by Word.Application\CurVer, or none.
    static std::optional<automation::WordVersion> ReadWordVersion();

    // The per-version drivers.
    std::int32_t RecoverWord97();
    std::int32_t RecoverWord2000();
    std::int32_t RecoverWord2002();
    std::int32_t RecoverWord2003();

    // Saving a repaired copy of m_hContextItem.
    void OnSaveAsWordDocument();
    void OnSaveAsTextDocument();
    void SaveContextItem();

    // Repairs every ticked file into its final output.
    RunOutcome RunTickedFiles();
    // The steps of that run, for a front end that hands the files out
    // itself: the Word-running check and the flags before the first file
    // (false when the prompt was cancelled, noted in `outcome`), one file
    // repaired into its final output and noted in `outcome`, and the flags
    // put back after the last.
    bool BeginRun(RunOutcome& outcome);
    std::int32_t RunOneFile(HTREEITEM item, RunOutcome& outcome);
    void EndRun();

    // Every file item in tree order with its full path (for front ends):
    // the file's own path as listed, not the upper-case text shown.
    std::vector<HTREEITEM> FileItems() const;
    QString FullPath(HTREEITEM fileItem) const;
    // The folder or file a listed item stands for: its own path when this
    // view listed it, else the item's text (full path for a folder item).
    QString ItemPath(HTREEITEM item) const;

    // Replaces the drivers (tests): called with the version instead of the
    // engine's driver.
    std::function<std::int32_t(automation::WordVersion)> m_driverOverride;

    HTREEITEM m_hRoot = nullptr;
    HTREEITEM m_hCurrentFolder = nullptr;
    platform::FoundFile m_findData;
    std::int32_t m_nTickedCount = 0;
    std::int32_t m_bFolderFound = 0;

private:
    // The path a listed item was made for, with the text it was given, so
    // that a handle the tree control reuses for another item is not taken
    // for the old one.
    struct ListedPath {
        QString text;
        QString path;
    };
    HTREEITEM InsertListed(const QString& path, const QString& text, HTREEITEM parent, int image, int selectedImage);
    // The path the item was listed for; null when this view did not list it.
    const QString* OwnPath(HTREEITEM item) const;
    // The item stands for `path`: its own path is `path`, or, for a caller
    // that passes the upper-case form, its text is `text`.
    bool ItemIs(HTREEITEM item, const QString& path, const QString& text) const;
    HTREEITEM FindListedFolder(const QString& folder) const;
    void ForgetListed(HTREEITEM item);
    // A scan walks each real folder once (device and inode): a link back to
    // a folder already walked is passed over, so a loop of links ends.
    bool FirstVisit(const QString& folder);

    // The output of a save in work: written in the work folder, it gets
    // its final name only when complete.
    struct PlannedOutput {
        QString folder;  // the output folder, as on disk
        QString name;    // the source's name as listed
        bool chosenFolder = false;
        std::int32_t number = 0;
    };
    // Gives the finished output its final name; 0 when that fails (noted).
    std::int32_t PublishOutput(const PlannedOutput& plan);
    // Removes what a save left in the work folder (the copy and its text).
    static void DiscardWorkFiles(const QString& work);

    std::int32_t RunDriver(automation::WordVersion version);
    // The Word-running prompt while m_bCheckWordRunning is set; false on Cancel.
    bool PassWordRunningCheck();
    bool IsFolderItem(HTREEITEM item) const;
    void ShowStartPage();

    ITreeControl& m_tree;
    IFrameServices& m_frame;
    std::list<PreviewRecord> m_previews;
    std::unordered_map<HTREEITEM, ListedPath> m_listed;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_walkedFolders;
    int m_scanDepth = 0;
    std::uint32_t m_workCopySequence = 0;
};
