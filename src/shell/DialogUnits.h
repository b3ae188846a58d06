#pragma once
// Dialog units: the dialogs' controls are placed where their templates put
// them, in units of a quarter of the font's average character width and an
// eighth of its height, so the layout grows with the font in use.
#include <QRect>

class QDialog;
class QFont;
class QWidget;

// A dialog's frame as its template has it: a caption with the close box and
// no minimize or maximize box.
void SetModalFrame(QDialog& dialog);

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int units) const { return (units * m_baseX + 2) / 4; }
    int Y(int units) const { return (units * m_baseY + 4) / 8; }
    QRect Rect(int x, int y, int width, int height) const { return {X(x), Y(y), X(width), Y(height)}; }
    QSize Size(int width, int height) const { return {X(width), Y(height)}; }
    // Places `widget` at the rectangle given in dialog units.
    void Place(QWidget* widget, int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};
