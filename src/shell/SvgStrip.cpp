/*
 * Renders SVG resources to pixmaps: either one image cut into equal square cells, or a single
 * image at a given size or at the SVG's own size.
 */
#include "SvgStrip.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace shell {

std::vector<QPixmap> RenderSvgStrip(const QString& resource, int cell, int count) {
    // On an invalid resource the caller still gets count null pixmaps, so indexes into the result
    // stay valid.
    std::vector<QPixmap> cells(static_cast<size_t>(count));
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return cells;
    QImage strip(cell * count, cell, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    // The whole SVG is scaled into the strip, so cell i is the i-th square across its width.
    renderer.render(&painter);
    painter.end();
    for (int i = 0; i < count; ++i)
        cells[static_cast<size_t>(i)] = QPixmap::fromImage(strip.copy(i * cell, 0, cell, cell));
    return cells;
}

QPixmap RenderSvg(const QString& resource, QSize size) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    // An empty size means the SVG's own default size is used.
    QImage image(size.isEmpty() ? renderer.defaultSize() : size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace shell
