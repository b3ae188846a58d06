#include "AboutDlg.h"

#include "DialogUnits.h"
#include "SvgStrip.h"

#include <QLabel>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Tessaly "));
    SetModalFrame(*this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(shell::RenderSvg(QStringLiteral(":/res/about/about.svg")));
    picture->move(0, 0);
    picture->adjustSize();
    // The dialog is the picture's size, as its template was made for it.
    setFixedSize(picture->size());
}
