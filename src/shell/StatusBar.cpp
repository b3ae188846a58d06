/*
 * Builds a status bar of two sunken label panes: a fixed-width message pane and a stretching path
 * pane. It gives index-checked access to their text and geometry. An event filter on both panes
 * turns each move or resize into panesMoved, so widgets laid over a pane can follow it.
 */
#include "StatusBar.h"

#include "app/StringTable.h"

#include <QEvent>
#include <QLabel>

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        auto* pane = new QLabel(this);
        pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        pane->setMargin(1);
        pane->setIndent(2);
        // Each pane is watched by this bar's own eventFilter.
        pane->installEventFilter(this);
        m_panes[i] = pane;
    }
    m_panes[0]->setFixedWidth(kMessagePaneWidth);
    m_panes[0]->setText(app::LoadString(app::IDS_READY));
    m_panes[1]->setText(app::LoadString(app::IDS_INDICATOR_BLANK));
    m_panes[1]->setMinimumWidth(1);
    // A long path is cut at the pane's edge instead of widening the window.
    m_panes[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(m_panes[0], 0);
    addWidget(m_panes[1], 1);
}

void CStatusBar::SetPaneText(int pane, const QString& text) {
    // An index outside 0 to 1 is ignored here, and the getters below return an empty string or an
    // empty rectangle for it.
    if (pane < 0 || pane >= PaneCount())
        return;
    m_panes[static_cast<size_t>(pane)]->setText(text);
    m_panes[static_cast<size_t>(pane)]->repaint();
}

QString CStatusBar::GetPaneText(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[static_cast<size_t>(pane)]->text() : QString();
}

QRect CStatusBar::GetItemRect(int pane) const {
    return pane >= 0 && pane < PaneCount() ? m_panes[static_cast<size_t>(pane)]->geometry() : QRect();
}

bool CStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        emit panesMoved();
    // The filter only watches; whether the event is stopped is left to QStatusBar.
    return QStatusBar::eventFilter(watched, event);
}
