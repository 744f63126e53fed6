#include "BoundsSurface.h"

#include <QImage>
#include <QPolygonF>

#include <algorithm>

BoundsSurface::BoundsSurface(GraphSurface &target, double marginPixels)
    : target_(target), margin_(marginPixels * target.unitsPerDevicePixel())
{
}

void BoundsSurface::note(const QRectF &rect, bool stroked)
{
    const double reach = margin_ + (stroked ? penReach_ : 0);
    drawn_.push_back(rect.normalized().adjusted(-reach, -reach, reach, reach));
}

void BoundsSurface::setPen(BwColor color, double width, int style)
{
    // Pictures take the width in pixels, documents in paint units.
    const double unit = target_.kind() == Picture ? target_.unitsPerDevicePixel() : 1.0;
    penReach_ = std::max(width, 1.0) * unit / 2;
    target_.setPen(color, width, style);
}

void BoundsSurface::clear()
{
    // Everything: no rectangle bounds it.
    drawn_.emplace_back(QPointF(-1e12, -1e12), QPointF(1e12, 1e12));
    target_.clear();
}

void BoundsSurface::drawLine(QPointF from, QPointF to)
{
    note(QRectF(from, to), true);
    target_.drawLine(from, to);
}

void BoundsSurface::lineTo(QPointF to)
{
    note(QRectF(target_.currentPos(), to), true);
    target_.lineTo(to);
}

void BoundsSurface::drawPolyline(const QPointF *points, int count)
{
    if (count > 0)
        note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), true);
    target_.drawPolyline(points, count);
}

void BoundsSurface::drawRect(const QRectF &rect)
{
    note(rect, true);
    target_.drawRect(rect);
}

void BoundsSurface::fillRect(const QRectF &rect, BwColor color)
{
    note(rect, true);
    target_.fillRect(rect, color);
}

void BoundsSurface::drawCircle(QPointF centre, double radius)
{
    note(QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius)), true);
    target_.drawCircle(centre, radius);
}

void BoundsSurface::drawPoints(const QPointF *points, int count)
{
    if (count > 0)
        note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), true);
    target_.drawPoints(points, count);
}

void BoundsSurface::drawImage(const QRectF &target, const QImage &image)
{
    note(target, false);
    target_.drawImage(target, image);
}

void BoundsSurface::drawText(const QString &text)
{
    const QPointF at = target_.currentPos();
    note(QRectF(at, QSizeF(target_.textWidth(text), target_.textHeight(text))), false);
    target_.drawText(text);
}
