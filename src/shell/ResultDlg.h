#pragma once
// Dialog 185 "Result": the files a run repaired and the files it did not,
// each list sorted. No buttons; Escape or the close box closes it.
#include <QDialog>

class QListWidget;

class CResultDlg : public QDialog {
    Q_OBJECT
public:
    CResultDlg(const QStringList& repaired, const QStringList& unrepaired, QWidget* parent = nullptr);

    QListWidget* Repaired() const { return m_repaired; }
    QListWidget* Unrepaired() const { return m_unrepaired; }

private:
    QListWidget* m_repaired;    // 1016
    QListWidget* m_unrepaired;  // 1017
};
