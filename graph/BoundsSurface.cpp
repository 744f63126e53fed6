#include "BoundsSurface.h"

#include <QImage>
#include <QPolygonF>

#include <algorithm>

BoundsSurface::BoundsSurface(GraphSurface &target, double marginPixels)
    : target_(target), margin_(marginPixels * target.unitsPerDevicePixel())
{
}

bool BoundsSurface::note(const QRectF &rect, bool stroked)
{
    const double reach = margin_ + (stroked ? penReach_ : 0);
    const QRectF r = rect.normalized().adjusted(-reach, -reach, reach, reach);
    drawn_.push_back(r);
    return keep_.empty() || std::any_of(keep_.begin(), keep_.end(), [&r](const QRectF &k) { return k.intersects(r); });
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
    if (note(QRectF(from, to), true))
        target_.drawLine(from, to);
    else
        target_.setCurrentPos(to);
}

void BoundsSurface::lineTo(QPointF to)
{
    if (note(QRectF(target_.currentPos(), to), true))
        target_.lineTo(to);
    else
        target_.setCurrentPos(to);
}

void BoundsSurface::drawPolyline(const QPointF *points, int count)
{
    if (count <= 0 || note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), true))
        target_.drawPolyline(points, count);
    else
        target_.setCurrentPos(points[count - 1]);
}

void BoundsSurface::drawRect(const QRectF &rect)
{
    if (note(rect, true))
        target_.drawRect(rect);
}

void BoundsSurface::fillRect(const QRectF &rect, BwColor color)
{
    if (note(rect, true))
        target_.fillRect(rect, color);
}

void BoundsSurface::drawCircle(QPointF centre, double radius)
{
    if (note(QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius)), true))
        target_.drawCircle(centre, radius);
}

void BoundsSurface::drawPoints(const QPointF *points, int count)
{
    if (count <= 0 || note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), true))
        target_.drawPoints(points, count);
}

void BoundsSurface::drawImage(const QRectF &target, const QImage &image)
{
    if (note(target, false))
        target_.drawImage(target, image);
}

void BoundsSurface::drawText(const QString &text)
{
    const QPointF at = target_.currentPos();
    if (note(QRectF(at, QSizeF(target_.textWidth(text), target_.textHeight(text))), false))
        target_.drawText(text);
    else
        target_.setCurrentPos(at + QPointF(0, target_.textHeight(text))); // as a drawn text moves it, a line down
}
