#pragma once
// Dialog 100 "About Tessaly ": the program's picture, no buttons; Escape or
// the close box closes it.
#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
