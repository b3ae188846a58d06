/*
 * Measures the font's base units once in the constructor, which X, Y, Rect and Size then scale to
 * convert template units into pixels.
 */
#include "DialogUnits.h"

#include <QDialog>
#include <QFontMetrics>
#include <QWidget>

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded, as dialog units count it.
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The 52 letters' width over 26 is twice the average width, so adding one and halving rounds
    // it: a width of 338 gives 13, then 7.
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

void CDialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
    widget->setGeometry(Rect(x, y, width, height));
}

void SetModalFrame(QDialog& dialog) {
    // Replacing the flags drops the minimize and maximize boxes.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
}
