#include "LeftViewWidget.h"

#include "CommandTable.h"

#include <QMenu>
#include <QMouseEvent>

CLeftViewWidget::CLeftViewWidget(IFrameServices& frame, QWidget* parent)
    : CTreeWidgetControl(parent), m_view(*this, frame), m_contextMenu(new QMenu(QStringLiteral("RButtonOption"), this)) {
    for (int id : shell::ContextMenu()) {
        QAction* action = m_contextMenu->addAction(shell::MenuText(id));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] {
            if (id == shell::ID_SAVE_AS_WORD)
                m_view.OnSaveAsWordDocument();
            else
                m_view.OnSaveAsTextDocument();
        });
    }
    m_view.OnInitialUpdate();
}

void CLeftViewWidget::mousePressEvent(QMouseEvent* event) {
    const auto [item, hit] = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        if (m_view.OnLButtonDown(item, hit) == DefaultProcessing::Run)
            CTreeWidgetControl::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The selection stays where it was, as a right click leaves it in a tree control.
        if (m_view.OnRButtonDown(item, hit))
            m_contextMenu->popup(event->globalPosition().toPoint());
        return;
    }
    CTreeWidgetControl::mousePressEvent(event);
}

void CLeftViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The tree's own double click (opening or closing a folder) takes place as well.
    CTreeWidgetControl::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        m_view.OnDblclk();
}
