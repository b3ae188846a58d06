/*
 * Lays a QProgressBar over one status-bar pane and keeps it in step with the base CProgressBar's
 * position. Create saves the pane's text, builds the control and connects panesMoved to
 * Reposition. Each position change updates the base first, then copies Pos into the control,
 * showing the control again if Clear had hidden it. Clear hides the control and writes the pane's
 * resting text back.
 */
#include "StatusProgressBar.h"

#include "StatusBar.h"

#include "app/StringTable.h"

#include <QProgressBar>

CStatusProgressBar::CStatusProgressBar(CStatusBar* statusBar, QString caption, std::int32_t size, std::int32_t maximum,
                                       BOOL smooth, std::int32_t pane)
    : CProgressBar(caption, size, maximum, smooth, pane), m_statusBar(statusBar) {
    // Create builds the control after the base constructor has run. Without a status bar the
    // control stays null, and the other calls return at once.
    Create(std::move(caption), size, maximum, smooth, pane);
}

CStatusProgressBar::~CStatusProgressBar() {
    Clear();
    // If the status bar has already deleted the control, the guarded pointer is null and delete
    // does nothing.
    delete m_control.data();
}

BOOL CStatusProgressBar::Create(QString caption, std::int32_t size, std::int32_t maximum, BOOL smooth, std::int32_t pane) {
    CStatusBar* bar = FindStatusBar();
    if (!bar)
        return FALSE;
    auto* control = new QProgressBar(bar);
    control->setTextVisible(false);
    // A segmented bar is the style's own business; smooth is the only kind drawn here.
    Q_UNUSED(smooth);
    m_control = control;
    // The pane's text is taken before anything is written into it.
    m_strPrevText = bar->GetPaneText(pane);
    SetRange(0, maximum, 1);
    SetStep(1);
    m_strMessage = std::move(caption);
    m_nSize = size;
    m_nPane = pane;
    // The control is the context of this connection, so the connection ends when the control is
    // deleted.
    QObject::connect(bar, &CStatusBar::panesMoved, control, [this] { Reposition(); });
    control->show();
    control->raise();
    Reposition();
    return TRUE;
}

BOOL CStatusProgressBar::SetRange(std::int32_t lower, std::int32_t upper, std::int32_t step) {
    if (!m_control)
        return FALSE;
    CProgressBar::SetRange(lower, upper, step);
    m_control->setRange(lower, upper);
    // The control takes Pos after the base has applied the new range.
    m_control->setValue(Pos());
    return TRUE;
}

void CStatusProgressBar::Show() {
    if (m_control && m_control->isHidden()) {
        m_control->show();
        m_control->raise();
        Reposition();
    }
}

std::int32_t CStatusProgressBar::SetPos(std::int32_t pos) {
    if (!m_control)
        return FALSE;
    Show();
    const std::int32_t previous = CProgressBar::SetPos(pos);
    m_control->setValue(Pos());
    return previous;
}

void CStatusProgressBar::SetStep(std::int32_t step) {
    if (!m_control)
        return;
    Show();
    CProgressBar::SetStep(step);
}

void CStatusProgressBar::StepIt() {
    if (!m_control)
        return;
    Show();
    CProgressBar::StepIt();
    m_control->setValue(Pos());
}

void CStatusProgressBar::Clear() {
    if (!m_control)
        return;
    CProgressBar::Clear();
    m_control->hide();
    // Pane 0 is the message pane: its resting text is "Ready".
    const QString text = m_nPane != 0 ? m_strPrevText : app::LoadString(app::IDS_READY);
    if (CStatusBar* bar = FindStatusBar()) {
        bar->SetPaneText(m_nPane, text);
        bar->repaint();
    }
}

BOOL CStatusProgressBar::Reposition() {
    CStatusBar* bar = FindStatusBar();
    if (!bar || !m_control)
        return FALSE;
    if (!m_control->isHidden()) {
        // While the control is showing, each reposition writes the caption into the pane again.
        bar->SetPaneText(m_nPane, m_strMessage);
        bar->repaint();
    }
    const QFontMetrics metrics = bar->fontMetrics();
    const int messageWidth = metrics.horizontalAdvance(m_strMessage);
    const int blankWidth = metrics.horizontalAdvance(QLatin1Char(' '));

    // Edges as the pane gives them: right and bottom are one past the last pixel.
    const QRect pane = bar->GetItemRect(m_nPane);
    int left = pane.left(), top = pane.top(), right = pane.left() + pane.width(), bottom = pane.top() + pane.height();
    if (!m_strMessage.isEmpty())
        left += messageWidth + 4 * blankWidth;
    right -= ((100 - m_nSize) * (right - left)) / 100;
    if (right < left)
        right = left;
    // A tenth of the height is trimmed from the top and the bottom: a 20-pixel pane gives 2-pixel
    // insets and a 16-pixel control.
    const int inset = (bottom - top) / 10;
    top += inset;
    bottom -= inset;
    const QRect rect(left, top, right - left, bottom - top);
    // Repeated calls with an unchanged pane leave the control's geometry alone.
    if (rect != m_rcLast) {
        m_control->setGeometry(rect);
        m_rcLast = rect;
    }
    return TRUE;
}
