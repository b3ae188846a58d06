#pragma once
// Pictures kept as SVG strips of equal square cells (an image list drawn as
// one picture), rendered at the cell size the program shows them.
#include <QPixmap>
#include <QString>
#include <vector>

namespace shell {

// The cells of the strip in `resource`, each `cell` pixels square; empty
// pixmaps when the picture cannot be read.
std::vector<QPixmap> RenderSvgStrip(const QString& resource, int cell, int count);
// A whole picture at its own size, or scaled to `size`.
QPixmap RenderSvg(const QString& resource, QSize size = {});

}  // namespace shell
