#pragma once
// The left pane: the tree control with CLeftView's logic behind its mouse.
// A click on a tick box goes through CLeftView's tick rules, a right click
// on a file item opens the context menu (menu 184), a double click previews.
#include "TreeWidgetControl.h"

#include "tree/FrameServices.h"
#include "tree/LeftView.h"

class QMenu;

class CLeftViewWidget : public CTreeWidgetControl {
    Q_OBJECT
public:
    explicit CLeftViewWidget(IFrameServices& frame, QWidget* parent = nullptr);

    CLeftView& View() { return m_view; }
    // The context menu "RButtonOption" (shown at the pointer, not modal).
    QMenu* ContextMenu() const { return m_contextMenu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CLeftView m_view;
    QMenu* m_contextMenu;
};
