#pragma once
// How a picture is drawn from its SVG into pixels, one routine for the program
// and for the build tool that draws the pictures ahead, so that both give the
// same pixels.

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace bw::art {

inline QImage drawPicture(QSvgRenderer& svg, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

} // namespace bw::art
