// The tree's shape, its tick rules and its mouse rules.
#include "tree/LeftView.h"

namespace {
// A partly ticked item counts as ticked when deciding whether to descend into it.
bool IsTicked(int state) { return state == TICK_TICKED || state == TICK_PARTIAL; }
}  // namespace

CLeftView::CLeftView(ITreeControl& tree, IFrameServices& frame) : m_tree(tree), m_frame(frame) {}

// The tree and the path records are reset together, so no stale handle keeps a record. The current
// folder is the root until a scan inserts one.
void CLeftView::OnInitialUpdate() {
    m_tree.DeleteAllItems();
    m_listed.clear();
    m_hRoot = m_tree.InsertItem(QStringLiteral("WORD FILES"), nullptr, 0, 0);
    m_tree.SetTickState(m_hRoot, TICK_UNTICKED);
    m_hCurrentFolder = m_hRoot;
}

// While a run is in progress, clicks are swallowed whole. A click on the tick box turns unticked
// into ticked, and both ticked and partial into unticked. Ancestors are then recomputed and
// descendants given the item's new state. On an empty tree the box does nothing.
DefaultProcessing CLeftView::OnLButtonDown(HTREEITEM item, HitPart hit) {
    if (TheApp().m_bRunning)
        return DefaultProcessing::Skip;
    if (item && hit == HitPart::StateImage) {
        if (!m_tree.ItemHasChildren(m_hRoot))
            return DefaultProcessing::Skip;
        m_tree.SetTickState(item, m_tree.GetTickState(item) == TICK_UNTICKED ? TICK_TICKED : TICK_UNTICKED);
        UpdateAncestorTicks(item);
        if (m_tree.ItemHasChildren(item))
            PropagateTickDown(item);
    }
    if (item && hit != HitPart::Nowhere)
        m_tree.SelectItem(item);
    return DefaultProcessing::Run;
}

// Only a file item, never the root or a folder that has children, hit on its box, icon or label,
// becomes the context item. TRUE tells the caller a menu may follow.
BOOL CLeftView::OnRButtonDown(HTREEITEM item, HitPart hit) {
    if (TheApp().m_bRunning || !item)
        return FALSE;
    if (hit != HitPart::StateImage && hit != HitPart::Icon && hit != HitPart::Label)
        return FALSE;
    if (m_tree.ItemHasChildren(item) || item == m_hRoot)
        return FALSE;
    TheApp().m_hContextItem = item;
    return TRUE;
}

// Walks up to the root. Each ancestor becomes unticked when all its children are unticked, ticked
// when all are ticked, and partial otherwise. Example: children ticked and unticked give partial;
// children ticked and partial also give partial.
void CLeftView::UpdateAncestorTicks(HTREEITEM item) {
    for (HTREEITEM a = m_tree.GetParentItem(item); a; a = m_tree.GetParentItem(a)) {
        bool allUnticked = true, allTicked = true;
        for (HTREEITEM c = m_tree.GetChildItem(a); c; c = m_tree.GetNextSiblingItem(c)) {
            const int s = m_tree.GetTickState(c);
            if (s != TICK_UNTICKED)
                allUnticked = false;
            if (s == TICK_UNTICKED || s == TICK_PARTIAL)
                allTicked = false;
        }
        m_tree.SetTickState(a, allUnticked ? TICK_UNTICKED : allTicked ? TICK_TICKED : TICK_PARTIAL);
    }
}

// Every descendant, at any depth, takes the item's state, partial included.
void CLeftView::PropagateTickDown(HTREEITEM item) {
    const int state = m_tree.GetTickState(item);
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) {
        m_tree.SetTickState(c, state);
        if (m_tree.ItemHasChildren(c))
            PropagateTickDown(c);
    }
}

// The item itself is among the siblings checked, and a partial sibling counts as not ticked.
BOOL CLeftView::AllSiblingsTicked(HTREEITEM item) const {
    for (HTREEITEM c = m_tree.GetChildItem(m_tree.GetParentItem(item)); c; c = m_tree.GetNextSiblingItem(c)) {
        const int s = m_tree.GetTickState(c);
        if (s == TICK_UNTICKED || s == TICK_PARTIAL)
            return FALSE;
    }
    return TRUE;
}

BOOL CLeftView::AllSiblingsUnticked(HTREEITEM item) const {
    for (HTREEITEM c = m_tree.GetChildItem(m_tree.GetParentItem(item)); c; c = m_tree.GetNextSiblingItem(c))
        if (m_tree.GetTickState(c) != TICK_UNTICKED)
            return FALSE;
    return TRUE;
}

// Adds to m_nTickedCount, which callers must zero first; nested calls add to the same counter and
// their returns are ignored. An unticked root gives 0 whatever the item. A file item, or an
// unticked folder, returns the counter unchanged. Example: a partial folder with files ticked,
// ticked and unticked gives 2.
std::int32_t CLeftView::CountTickedFiles(HTREEITEM item) {
    if (m_tree.GetTickState(m_hRoot) == TICK_UNTICKED)
        return 0;
    if (!m_tree.ItemHasChildren(item) || !IsTicked(m_tree.GetTickState(item)))
        return m_nTickedCount;
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) {
        const int s = m_tree.GetTickState(c);
        if (m_tree.ItemHasChildren(c)) {
            if (IsTicked(s))
                CountTickedFiles(c);
        } else if (s == TICK_TICKED) {
            ++m_nTickedCount;
        }
    }
    return m_nTickedCount;
}

// Three passes. With no ticked file anywhere, the whole tree is unticked. Each folder without a
// ticked file, an emptied one included, is unticked. The root is checked again after those folder
// changes. The counter is left at zero.
void CLeftView::NormalizeTicks() {
    if (!m_tree.ItemHasChildren(m_hRoot))
        return;
    m_nTickedCount = 0;
    if (CountTickedFiles(m_hRoot) == 0) {
        m_tree.SetTickState(m_hRoot, TICK_UNTICKED);
        PropagateTickDown(m_hRoot);
    }
    for (HTREEITEM f = m_tree.GetChildItem(m_hRoot); f; f = m_tree.GetNextSiblingItem(f)) {
        m_nTickedCount = 0;
        if (CountTickedFiles(f) == 0)
            m_tree.SetTickState(f, TICK_UNTICKED);
    }
    m_nTickedCount = 0;
    if (CountTickedFiles(m_hRoot) == 0)
        m_tree.SetTickState(m_hRoot, TICK_UNTICKED);
    m_nTickedCount = 0;
}

// Folders are exactly the root's direct children; a null item is not one.
bool CLeftView::IsFolderItem(HTREEITEM item) const { return item && m_tree.GetParentItem(item) == m_hRoot; }

// Files are the root's grandchildren, collected folder by folder in tree order.
std::vector<HTREEITEM> CLeftView::FileItems() const {
    std::vector<HTREEITEM> files;
    for (HTREEITEM f = m_tree.GetChildItem(m_hRoot); f; f = m_tree.GetNextSiblingItem(f))
        for (HTREEITEM g = m_tree.GetChildItem(f); g; g = m_tree.GetNextSiblingItem(g))
            files.push_back(g);
    return files;
}

QString CLeftView::FullPath(HTREEITEM fileItem) const {
    if (const QString* own = OwnPath(fileItem))
        return *own;
    // Without a valid record, the path is the parent's path or label joined to the file's label.
    return ItemPath(m_tree.GetParentItem(fileItem)) + QLatin1Char('\\') + m_tree.GetItemText(fileItem);
}
