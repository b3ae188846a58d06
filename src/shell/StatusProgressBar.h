#pragma once
// The status-bar progress bar: a caption written into a status-bar pane and
// a progress control, a child of the status bar, filling the rest of that
// pane. It follows the pane when the bar changes size, and Clear gives the
// pane its text back.
#include "tree/ProgressBar.h"

#include <QPointer>
#include <QProgressBar>
#include <QRect>

class CStatusBar;

class CStatusProgressBar : public CProgressBar {
public:
    // Callers construct it with (caption, size 100, maximum 100, smooth, pane 0).
    CStatusProgressBar(CStatusBar* statusBar, QString caption, std::int32_t size = 100, std::int32_t maximum = 100,
                       BOOL smooth = TRUE, std::int32_t pane = 0);
    ~CStatusProgressBar() override;

    BOOL Create(QString caption, std::int32_t size, std::int32_t maximum, BOOL smooth, std::int32_t pane);
    BOOL SetRange(std::int32_t lower, std::int32_t upper, std::int32_t step) override;
    std::int32_t SetPos(std::int32_t pos) override;
    void SetStep(std::int32_t step) override;
    void StepIt() override;
    void Clear() override;
    // Places the control in its pane.
    BOOL Reposition();
    CStatusBar* FindStatusBar() const { return m_statusBar; }

    // The control (null when it could not be created).
    QProgressBar* Control() const { return m_control; }

private:
    void Show();

    QPointer<CStatusBar> m_statusBar;
    QPointer<QProgressBar> m_control;
    QString m_strPrevText;
    QRect m_rcLast;
};
