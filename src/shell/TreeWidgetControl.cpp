/*
 * Puts the left view's tree-control interface on a QTreeWidget, with each handle being the item
 * pointer itself. Every handle passes through Find, which accepts it only while the item is in
 * m_live. InsertItem adds items to that set, Forget removes an item and all its descendants before
 * deletion, and DeleteAllItems empties it along with the widget. Each item keeps its picture
 * indices and tick state in user roles. UpdateDecoration composes them, through a cache keyed by
 * the pair, into one icon two cells wide: tick box on the left, picture on the right. The
 * rectangle and hit-test methods reuse the delegate's layout to locate those halves.
 */
#include "TreeWidgetControl.h"

#include "SvgStrip.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Item data roles, all in column 0: the normal picture index, the selected picture index and the
// tick state.
constexpr int kImageRole = Qt::UserRole;
constexpr int kSelectedImageRole = Qt::UserRole + 1;
constexpr int kTickRole = Qt::UserRole + 2;

// Children sort by their text ignoring case, as the in-memory tree sorts them.
class CTreeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // sortChildren orders items through this operator, so "apple" comes before "Banana"
        // regardless of case.
        return QString::compare(text(0), other.text(0), Qt::CaseInsensitive) < 0;
    }
};

// The delegate's own layout of an item, for the hit test.
class CItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

}  // namespace

CTreeWidgetControl::CTreeWidgetControl(QWidget* parent)
    : QTreeWidget(parent),
      m_images(shell::RenderSvgStrip(QStringLiteral(":/res/tree/images.svg"), kImageSize, 3)),
      m_ticks(shell::RenderSvgStrip(QStringLiteral(":/res/tree/ticks.svg"), kImageSize, 4)) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Two cells wide, so the composed tick-and-picture pixmap is shown at its own size.
    setIconSize(QSize(2 * kImageSize, kImageSize));
    setItemDelegate(new CItemDelegate(this));
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QTreeWidgetItem* CTreeWidgetControl::Find(HTREEITEM item) const {
    // The handle is only compared, never dereferenced, before the lookup; a stale or foreign
    // handle yields null instead of a dangling item.
    auto* it = reinterpret_cast<QTreeWidgetItem*>(item);
    return it && m_live.contains(it) ? it : nullptr;
}

QPixmap CTreeWidgetControl::Decoration(int tick, int image) {
    const auto key = std::make_pair(tick, image);
    // Each (tick, image) pair is drawn once per control; with 4 ticks and 3 pictures there are at
    // most 12 in-range pairs.
    if (auto it = m_decorations.find(key); it != m_decorations.end())
        return it->second;
    QPixmap pixmap(2 * kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // An out-of-range index, such as -1, leaves that half transparent.
    if (tick >= 0 && tick < static_cast<int>(m_ticks.size()))
        painter.drawPixmap(0, 0, m_ticks[static_cast<size_t>(tick)]);
    if (image >= 0 && image < static_cast<int>(m_images.size()))
        painter.drawPixmap(kImageSize, 0, m_images[static_cast<size_t>(image)]);
    // The painter must finish before the pixmap is copied into the cache.
    painter.end();
    m_decorations.emplace(key, pixmap);
    return pixmap;
}

void CTreeWidgetControl::UpdateDecoration(QTreeWidgetItem* item) {
    // Both icon modes share the tick; only the picture differs between normal and selected.
    const int tick = item->data(0, kTickRole).toInt();
    QIcon icon;
    icon.addPixmap(Decoration(tick, item->data(0, kImageRole).toInt()), QIcon::Normal);
    // The view draws the QIcon::Selected pixmap for a selected item, so callers never swap
    // pictures on selection.
    icon.addPixmap(Decoration(tick, item->data(0, kSelectedImageRole).toInt()), QIcon::Selected);
    item->setIcon(0, icon);
}

HTREEITEM CTreeWidgetControl::InsertItem(const QString& text, HTREEITEM parent, int image, int selectedImage) {
    QTreeWidgetItem* parentItem = Find(parent);
    // A non-null parent that is not a live item fails the insertion; a null parent makes a
    // top-level item.
    if (parent && !parentItem)
        return nullptr;
    auto* item = new CTreeItem(QStringList{text});
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    // Every new item starts unticked.
    item->setData(0, kTickRole, static_cast<int>(TICK_UNTICKED));
    UpdateDecoration(item);
    if (parentItem)
        parentItem->addChild(item);
    else
        addTopLevelItem(item);
    // From here on, Find accepts the new item's handle.
    m_live.insert(item);
    return Handle(item);
}

void CTreeWidgetControl::Forget(QTreeWidgetItem* item) {
    m_live.remove(item);
    // Deleting an item also deletes its children, so every descendant's handle must leave the set
    // too.
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
}

void CTreeWidgetControl::DeleteItem(HTREEITEM item) {
    if (QTreeWidgetItem* it = Find(item)) {
        Forget(it);
        delete it;
    }
}

void CTreeWidgetControl::DeleteAllItems() {
    // clear deletes every item, so the live set is emptied with it.
    clear();
    m_live.clear();
}

QString CTreeWidgetControl::GetItemText(HTREEITEM item) const {
    const QTreeWidgetItem* it = Find(item);
    return it ? it->text(0) : QString();
}

int CTreeWidgetControl::GetTickState(HTREEITEM item) const {
    const QTreeWidgetItem* it = Find(item);
    // An unknown handle reads as 0.
    return it ? it->data(0, kTickRole).toInt() : 0;
}

void CTreeWidgetControl::SetTickState(HTREEITEM item, int state) {
    QTreeWidgetItem* it = Find(item);
    // An unknown handle or an unchanged state redraws nothing.
    if (!it || it->data(0, kTickRole).toInt() == state)
        return;
    it->setData(0, kTickRole, state);
    UpdateDecoration(it);
}

// Only the first top-level item; the others are reached through GetNextSiblingItem.
HTREEITEM CTreeWidgetControl::GetRootItem() const { return topLevelItemCount() ? Handle(topLevelItem(0)) : nullptr; }

HTREEITEM CTreeWidgetControl::GetParentItem(HTREEITEM item) const {
    const QTreeWidgetItem* it = Find(item);
    // A top-level item's parent() is null, which becomes a null handle.
    return it ? Handle(it->parent()) : nullptr;
}

HTREEITEM CTreeWidgetControl::GetChildItem(HTREEITEM item) const {
    const QTreeWidgetItem* it = Find(item);
    return it && it->childCount() ? Handle(it->child(0)) : nullptr;
}

HTREEITEM CTreeWidgetControl::GetNextSiblingItem(HTREEITEM item) const {
    QTreeWidgetItem* it = Find(item);
    if (!it)
        return nullptr;
    if (QTreeWidgetItem* parent = it->parent()) {
        // Siblings are found by index: for the third of five children (index 2) next is 3, while
        // for the last child next equals childCount and null is returned.
        const int next = parent->indexOfChild(it) + 1;
        return next < parent->childCount() ? Handle(parent->child(next)) : nullptr;
    }
    // Top-level items have no parent item, so the widget's own list is searched.
    const int next = indexOfTopLevelItem(it) + 1;
    return next < topLevelItemCount() ? Handle(topLevelItem(next)) : nullptr;
}

// With no current item this gives a null handle.
HTREEITEM CTreeWidgetControl::GetSelectedItem() const { return Handle(currentItem()); }

void CTreeWidgetControl::SelectItem(HTREEITEM item) {
    if (QTreeWidgetItem* it = Find(item))
        setCurrentItem(it);
}

void CTreeWidgetControl::Expand(HTREEITEM item) {
    if (QTreeWidgetItem* it = Find(item))
        expandItem(it);
}

void CTreeWidgetControl::SortChildren(HTREEITEM item) {
    if (QTreeWidgetItem* it = Find(item))
        it->sortChildren(0, Qt::AscendingOrder);
}

int CTreeWidgetControl::GetImage(HTREEITEM item, bool selected) const {
    const QTreeWidgetItem* it = Find(item);
    // -1 for an unknown handle.
    return it ? it->data(0, selected ? kSelectedImageRole : kImageRole).toInt() : -1;
}

bool CTreeWidgetControl::IsExpanded(HTREEITEM item) const {
    const QTreeWidgetItem* it = Find(item);
    return it && it->isExpanded();
}

std::pair<QRect, QRect> CTreeWidgetControl::DecorationAndText(QTreeWidgetItem* item) const {
    // Builds the style option the delegate paints with, then asks the style where the decoration
    // and the text lie inside the item's visual rect.
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (auto* delegate = dynamic_cast<CItemDelegate*>(itemDelegate()))
        delegate->initStyleOption(&option, index);
    const QRect decoration = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    return {decoration, text};
}

QRect CTreeWidgetControl::StateImageRect(HTREEITEM item) const {
    QTreeWidgetItem* it = Find(item);
    if (!it)
        return {};
    const QRect decoration = DecorationAndText(it).first;
    // The tick box is the decoration's left cell, centred vertically: a decoration 20 pixels high
    // at top 40 gives a box from 42 to 57.
    return {decoration.left(), decoration.top() + (decoration.height() - kImageSize) / 2, kImageSize, kImageSize};
}

QRect CTreeWidgetControl::IconRect(HTREEITEM item) const {
    const QRect state = StateImageRect(item);
    // The picture is the next cell to the right; the null rect of an unknown item stays null.
    return state.isNull() ? state : state.translated(kImageSize, 0);
}

QRect CTreeWidgetControl::LabelRect(HTREEITEM item) const {
    QTreeWidgetItem* it = Find(item);
    if (!it)
        return {};
    // The text's own width, not the rest of the row.
    const QRect text = DecorationAndText(it).second;
    // The label is the text's advance plus a margin on each side, capped at the text area: text 50
    // pixels wide with a margin of 3 gives 56.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return {text.left(), text.top(), std::min(text.width(), fontMetrics().horizontalAdvance(it->text(0)) + 2 * margin),
            text.height()};
}

std::pair<HTREEITEM, HitPart> CTreeWidgetControl::HitTest(const QPoint& pos) const {
    QTreeWidgetItem* item = itemAt(pos);
    if (!item)
        return {nullptr, HitPart::Nowhere};
    const HTREEITEM handle = Handle(item);
    const QRect cell = visualItemRect(item);
    // Left of the item's cell lie the indentation and the expand button.
    if (pos.x() < cell.left())
        return {handle, HitPart::Button};
    const QRect decoration = DecorationAndText(item).first;
    // The tick box's column of the row, as the tree control counts it.
    if (pos.x() >= decoration.left() && pos.x() < decoration.left() + kImageSize)
        return {handle, HitPart::StateImage};
    // The space between the cell's left edge and the decoration also counts as the button.
    if (pos.x() < decoration.left())
        return {handle, HitPart::Button};
    if (pos.x() <= decoration.right())
        return {handle, HitPart::Icon};
    // Past the decoration, points up to the label's right edge hit the label, and anything further
    // right is beside it.
    return {handle, pos.x() <= LabelRect(handle).right() ? HitPart::Label : HitPart::RightOfLabel};
}
