// Filling the tree from the file system, and the checks that keep a file
// or a folder from being listed twice.
#include "tree/LeftView.h"

#include "platform/fileops.h"
#include "platform/paths.h"

#include <algorithm>
#include <sys/stat.h>

namespace {
// Image indexes handed to the tree: a folder item shows kFolderImage, and kOpenFolderImage when
// selected. A document item shows kDocumentImage in both states.
constexpr int kFolderImage = 0, kOpenFolderImage = 1, kDocumentImage = 2;
}  // namespace

// Inserts the item and records, under its handle, the label it got and the path it stands for.
// OwnPath trusts that record only while the label is unchanged.
HTREEITEM CLeftView::InsertListed(const QString& path, const QString& text, HTREEITEM parent, int image,
                                  int selectedImage) {
    const HTREEITEM item = m_tree.InsertItem(text, parent, image, selectedImage);
    m_listed[item] = {text, path};
    return item;
}

// The recorded path counts only while the item's current label still equals the label it was
// inserted with. An item with no record, or one relabelled since, gives null, and callers fall
// back to the label.
const QString* CLeftView::OwnPath(HTREEITEM item) const {
    const auto it = m_listed.find(item);
    return it != m_listed.end() && it->second.text == m_tree.GetItemText(item) ? &it->second.path : nullptr;
}

// A folder item without a record yields its label, which for a scanned folder is the upper-case
// form of its path.
QString CLeftView::ItemPath(HTREEITEM item) const {
    const QString* own = OwnPath(item);
    return own ? *own : m_tree.GetItemText(item);
}

// Example: a file recorded as C:\Docs\Report.doc with label REPORT.DOC. A query by that path
// matches. A query with a different path but name "REPORT.DOC" still matches by label, because
// that name is all upper case. A query named "Report.doc" with a different path does not. Items
// with no record match on label alone.
bool CLeftView::ItemIs(HTREEITEM item, const QString& path, const QString& text) const {
    const QString* own = OwnPath(item);
    if (own && *own == path)
        return true;
    // The upper-case form (as the Add File command builds it) finds the item
    // by its text; a path as it is on disk only finds its own item.
    return (!own || text == text.toUpper()) && m_tree.GetItemText(item) == text;
}

// Drops the records of the item and its direct children only. It must run before DeleteItem, since
// it reads the child handles from the tree.
void CLeftView::ForgetListed(HTREEITEM item) {
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c))
        m_listed.erase(c);
    m_listed.erase(item);
}

// Keys a folder by device and inode, so the same folder reached under another spelling or through
// a link is walked once. A path that cannot be converted or stat'd counts as a first visit and is
// never skipped. insert(...).second is true only for a key not yet in the set.
bool CLeftView::FirstVisit(const QString& folder) {
    const auto host = platform::ToHostPath(folder);
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0)
        return true;
    return m_walkedFolders.insert({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}).second;
}

void CLeftView::ScanFolder(const QString& path) {
    CRecoveryApp& app = TheApp();
    // Each call from a command starts a new walk.
    if (m_scanDepth == 0)
        m_walkedFolders.clear();
    // Nested calls share the depth and the visited set. The guard below lowers the depth on every
    // return, early ones included, so the next command's call finds it at zero again.
    ++m_scanDepth;
    const struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } depthGuard{m_scanDepth};
    const QString docMask = path + QStringLiteral("\\*.doc");
    const QString allMask = path + QStringLiteral("\\*.*");
    // A stop seen on entry, also in a nested call, tears down the progress bar and lists nothing
    // for this folder.
    if (app.m_bStop) {
        if (m_frame.m_pProgressBar)
            m_frame.m_pProgressBar->Clear();
        m_frame.DeleteProgressBar();
        return;
    }
    // The visited check is made only in the scan modes. In add-single-file mode `path` is a file
    // name, not a folder.
    if ((app.m_bScanFolder || app.m_bScanSubfolders) && !FirstVisit(path))
        return;
    m_frame.StepTreeProgress();
    if (app.m_bScanFolder) {
        const std::vector<platform::FoundFile> matches = platform::FindFiles(docMask);
        // The folder is listed when it holds a visible match; a hidden file (such
        // as Word's owner file of an open document) does not hide its siblings,
        // whatever order the file system returns them in.
        const bool anyVisible = std::any_of(matches.begin(), matches.end(),
                                            [](const platform::FoundFile& m) { return !m.hidden && !m.directory; });
        if (anyVisible) {
            // The folder's label is its upper-case path, while its record keeps the path as given.
            // This is what lets lookups by either form find it.
            m_hCurrentFolder = InsertListed(path, path.toUpper(), m_hRoot, kFolderImage, kOpenFolderImage);
            for (const platform::FoundFile& match : matches) {
                // m_findData is left holding the last entry seen, hidden or not.
                m_findData = match;
                if (!m_findData.hidden && !m_findData.directory)
                    InsertListed(path + QLatin1Char('\\') + m_findData.name, m_findData.name.toUpper(), m_hCurrentFolder,
                                 kDocumentImage, kDocumentImage);
                // Pumping messages lets the stop flag change mid-scan. On stop, the root's
                // children are still sorted, so the partial list shows in order.
                PumpMessages();
                if (app.m_bStop) {
                    if (m_frame.m_pProgressBar)
                        m_frame.m_pProgressBar->Clear();
                    m_frame.DeleteProgressBar();
                    m_tree.SortChildren(m_hRoot);
                    return;
                }
            }
        }
    }
    if (app.m_bScanSubfolders) {
        // Hidden folders and the "." and ".." entries are skipped. After each subfolder the stop
        // flag is checked, so a stop ends the whole recursion.
        for (const platform::FoundFile& entry : platform::FindFiles(allMask)) {
            m_findData = entry;
            if (!entry.directory || entry.hidden || entry.name == QLatin1String(".") || entry.name == QLatin1String(".."))
                continue;
            ScanFolder(path + QLatin1Char('\\') + entry.name);
            if (app.m_bStop)
                break;
        }
    }
    // Here `path` is the file's name and m_strItemFolder its folder. The folder's upper-case form
    // is written back into the application object, and the file's record gets folder\name.
    if (app.m_bAddSingleFile) {
        const QString folder = app.m_strItemFolder;
        app.m_strItemFolder = app.m_strItemFolder.toUpper();
        m_hCurrentFolder = InsertListed(folder, app.m_strItemFolder, m_hRoot, kFolderImage, kOpenFolderImage);
        InsertListed(folder + QLatin1Char('\\') + path, path.toUpper(), m_hCurrentFolder, kDocumentImage, kDocumentImage);
    }
    // Only the root's children, the folder items, are sorted here. Files keep their insertion
    // order.
    m_tree.SortChildren(m_hRoot);
}

// m_bFolderFound tells the caller whether the folder was listed at all. Returns TRUE only when a
// child already matches. Example: folder C:\Docs with name REPORT.DOC builds C:\Docs\REPORT.DOC; a
// child labelled REPORT.DOC matches by label, so nothing is inserted.
BOOL CLeftView::AddFileToListedFolder(const QString& folder, const QString& name) {
    m_bFolderFound = 0;
    BOOL duplicate = FALSE;
    const HTREEITEM f = FindListedFolder(folder);
    if (!f)
        return duplicate;
    m_bFolderFound = 1;
    const QString path = ItemPath(f) + QLatin1Char('\\') + name;
    for (HTREEITEM g = m_tree.GetChildItem(f); g; g = m_tree.GetNextSiblingItem(g))
        if (ItemIs(g, path, name))
            duplicate = TRUE;
    if (!duplicate)
        InsertListed(path, name.toUpper(), f, kDocumentImage, kDocumentImage);
    return duplicate;
}

HTREEITEM CLeftView::FindListedFolder(const QString& folder) const {
    // Its own path first: two folders that differ only in case stay apart.
    for (HTREEITEM f = m_tree.GetChildItem(m_hRoot); f; f = m_tree.GetNextSiblingItem(f))
        if (const QString* own = OwnPath(f); own && *own == folder)
            return f;
    // The fallback matches by label, or by path for items whose own record agrees.
    for (HTREEITEM f = m_tree.GetChildItem(m_hRoot); f; f = m_tree.GetNextSiblingItem(f))
        if (ItemIs(f, folder, folder))
            return f;
    return nullptr;
}

// m_bFolderFound is 0 when no folder item matched, and the call then returns FALSE without
// touching the tree.
BOOL CLeftView::RemoveListedFolder(QString folder) {
    m_bFolderFound = 0;
    // The folder as on disk finds its own item; the upper-case form finds
    // the item with that text, as the tree lists folders.
    const HTREEITEM f = FindListedFolder(folder);
    if (!f)
        return FALSE;
    m_bFolderFound = 1;
    ForgetListed(f);
    m_tree.DeleteItem(f);
    return TRUE;
}

void CLeftView::DeleteFolderItems(const QString& folder) {
    // The next sibling is read before a possible delete, because a deleted handle can no longer be
    // walked. Only the label is compared, so every folder item with exactly that label goes.
    for (HTREEITEM f = m_tree.GetChildItem(m_hRoot); f;) {
        const HTREEITEM next = m_tree.GetNextSiblingItem(f);
        if (m_tree.GetItemText(f) == folder) {
            ForgetListed(f);
            m_tree.DeleteItem(f);
        }
        f = next;
    }
}

void CLeftView::ShowStartPage() {
    // No separator is inserted between the program folder and the page name.
    m_frame.NavigateHtmlView(TheApp().m_strProgramFolder + QStringLiteral("first.htm"));
}

// The preview is cleared, and Word stopped, before any item is deleted, so no removed file stays
// on show.
void CLeftView::RemoveTickedItems() {
    CRecoveryApp& app = TheApp();
    m_frame.NavigateHtmlView(QStringLiteral("about:"));
    ShowStartPage();
    app.m_strPreviewedPath.clear();
    if (app.IsWordRunning())
        app.TerminateWord();
    for (HTREEITEM f = m_tree.GetChildItem(m_hRoot); f;) {
        const HTREEITEM nextFolder = m_tree.GetNextSiblingItem(f);
        const int fs = m_tree.GetTickState(f);
        // Only folders that are ticked or partly ticked and still have files are visited. Next
        // handles are taken before any delete.
        if (m_tree.ItemHasChildren(f) && (fs == TICK_TICKED || fs == TICK_PARTIAL)) {
            for (HTREEITEM g = m_tree.GetChildItem(f); g;) {
                const HTREEITEM nextFile = m_tree.GetNextSiblingItem(g);
                if (m_tree.GetTickState(g) == TICK_TICKED) {
                    // Marking the folder partial means the check after this loop removes it only
                    // when no children are left, not merely because it was ticked.
                    m_tree.SetTickState(f, TICK_PARTIAL);
                    const QString path = FullPath(g);
                    if (FindPreview(path))
                        ForgetPreview(path);
                    ForgetListed(g);
                    m_tree.DeleteItem(g);
                    NormalizeTicks();
                }
                g = nextFile;
            }
            if (m_tree.GetTickState(f) == TICK_TICKED || !m_tree.ItemHasChildren(f)) {
                ForgetListed(f);
                m_tree.DeleteItem(f);
            }
        }
        f = nextFolder;
    }
    // The path display is cleared, and a final normalization settles the tick state of the folders
    // that were kept.
    m_frame.SetPathText(QString());
    NormalizeTicks();
}
