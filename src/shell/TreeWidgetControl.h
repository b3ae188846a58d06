#pragma once
// The tree control of the left pane: CLeftView's tree-control interface on a
// QTreeWidget. Each item shows its tick box (the state image) left of its
// picture, both drawn from the program's image strips; an item's handle is
// the QTreeWidgetItem itself, checked against the live items before use.
#include "tree/LeftView.h"
#include "tree/TreeControl.h"

#include <QPixmap>
#include <QSet>
#include <QTreeWidget>

#include <map>
#include <utility>
#include <vector>

class CTreeWidgetControl : public QTreeWidget, public ITreeControl {
public:
    explicit CTreeWidgetControl(QWidget* parent = nullptr);

    HTREEITEM InsertItem(const QString& text, HTREEITEM parent, int image, int selectedImage) override;
    void DeleteItem(HTREEITEM item) override;
    void DeleteAllItems() override;
    QString GetItemText(HTREEITEM item) const override;
    int GetTickState(HTREEITEM item) const override;
    void SetTickState(HTREEITEM item, int state) override;
    HTREEITEM GetRootItem() const override;
    HTREEITEM GetParentItem(HTREEITEM item) const override;
    HTREEITEM GetChildItem(HTREEITEM item) const override;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const override;
    HTREEITEM GetSelectedItem() const override;
    void SelectItem(HTREEITEM item) override;
    void Expand(HTREEITEM item) override;
    void SortChildren(HTREEITEM item) override;

    // Where a point of the viewport meets the tree.
    std::pair<HTREEITEM, HitPart> HitTest(const QPoint& viewportPos) const;
    // The tick box, the picture and the label of an item, in viewport coordinates.
    QRect StateImageRect(HTREEITEM item) const;
    QRect IconRect(HTREEITEM item) const;
    QRect LabelRect(HTREEITEM item) const;
    // The picture index shown for the item (selected or not) and whether it is expanded.
    int GetImage(HTREEITEM item, bool selected = false) const;
    bool IsExpanded(HTREEITEM item) const;

    static constexpr int kImageSize = 16;

private:
    QTreeWidgetItem* Find(HTREEITEM item) const;
    static HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }
    void Forget(QTreeWidgetItem* item);
    void UpdateDecoration(QTreeWidgetItem* item);
    QPixmap Decoration(int tick, int image);
    std::pair<QRect, QRect> DecorationAndText(QTreeWidgetItem* item) const;

    std::vector<QPixmap> m_images;  // closed folder, open folder, Word document
    std::vector<QPixmap> m_ticks;   // blank, empty box, black tick, grey tick
    std::map<std::pair<int, int>, QPixmap> m_decorations;
    QSet<const QTreeWidgetItem*> m_live;
};
