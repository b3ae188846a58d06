#pragma once
// The main window's status bar: pane 0 (300 pixels), the message pane that
// shows command prompts, "Ready" and the progress bars, and pane 1, the
// path pane, which takes the rest. Texts are written into the panes; the
// bar's temporary message is never used, since it hides embedded widgets.
#include <QStatusBar>

#include <array>

class QLabel;

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    static constexpr int kMessagePaneWidth = 300;

    // Sets a pane's text and repaints it at once.
    void SetPaneText(int pane, const QString& text);
    QString GetPaneText(int pane) const;
    // A pane's rectangle in the status bar's coordinates.
    QRect GetItemRect(int pane) const;
    int PaneCount() const { return static_cast<int>(m_panes.size()); }

signals:
    // The panes moved or changed size.
    void panesMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLabel*, 2> m_panes{};
};
