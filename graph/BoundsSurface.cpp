/*
 * Forwards every setting and drawing to the target at once and also records it as a Step holding a
 * closure that can run it again. Settings are kept as they are. Each drawing also stores its
 * rectangle, widened by the margin and, for stroked drawings, by the half pen width from the
 * latest setPen, and the current position it started from. Replay later walks a recording, brings
 * each setting kind up to date and reruns only the drawings whose rectangles meet a repainted
 * part.
 */
#include "BoundsSurface.h"

#include <QImage>
#include <QPolygonF>

#include <algorithm>
#include <array>

// The margin is kept in paint units: 2 pixels at 15 units per pixel gives 30.
BoundsSurface::BoundsSurface(GraphSurface &target, double marginPixels)
    : target_(target), margin_(marginPixels * target.unitsPerDevicePixel())
{
}

void BoundsSurface::set(Step::Kind kind, std::function<void(GraphSurface &)> run)
{
    run(target_);
    recording_.push_back({kind, QRectF(), QPointF(), std::move(run)});
}

void BoundsSurface::draw(const QRectF &rect, bool stroked, std::function<void(GraphSurface &)> run)
{
    // Stroked drawings also reach half the pen's width past their geometry, for example 30 + 22.5
    // for a 3-pixel pen at 15 units per pixel.
    const double reach = margin_ + (stroked ? penReach_ : 0);
    // Normalizing first makes a line drawn right to left or bottom to top still give a box of
    // positive size.
    const QRectF r = rect.normalized().adjusted(-reach, -reach, reach, reach);
    drawn_.push_back(r);
    // Taken before running, because lineTo and drawText move the current position that a replay
    // must start from.
    const QPointF from = target_.currentPos();
    run(target_);
    recording_.push_back({Step::Drawing, r, from, std::move(run)});
}

void BoundsSurface::Replay(const Recording &recording, GraphSurface &target, const std::vector<QRectF> &parts)
{
    // Marks a kind with no setting recorded yet. Both arrays start at it, so such kinds never
    // count as changed.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The latest setting of each kind, and the one the target has from here.
    std::array<std::size_t, Step::Drawing> latest, applied;
    latest.fill(kNone);
    applied.fill(kNone);
    const Recording &steps = recording;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        if (step.kind != Step::Drawing) {
            latest[step.kind] = i;
            continue;
        }
        // A drawing that meets no part is skipped. Settings recorded before it stay pending in
        // latest, so only their last value is applied later.
        if (std::none_of(parts.begin(), parts.end(), [&](const QRectF &p) { return p.intersects(step.bounds); }))
            continue;
        // Only kinds whose latest setting differs from the applied one are rerun, in kind order
        // rather than recorded order.
        for (std::size_t k = 0; k < latest.size(); ++k)
            if (latest[k] != applied[k]) {
                steps[latest[k]].run(target);
                applied[k] = latest[k];
            }
        // Skipped drawings did not move the target's position, so it is restored explicitly.
        target.setCurrentPos(step.from);
        step.run(target);
    }
}

void BoundsSurface::setPen(BwColor color, double width, int style)
{
    // Pictures take the width in pixels, documents in paint units.
    const double unit = target_.kind() == Picture ? target_.unitsPerDevicePixel() : 1.0;
    // A zero width still reaches half a pixel: width 0 at 15 units per pixel gives 7.5.
    penReach_ = std::max(width, 1.0) * unit / 2;
    set(Step::Pen, [=](GraphSurface &t) { t.setPen(color, width, style); });
}

void BoundsSurface::setRasterMode(int mode)
{
    set(Step::RasterMode, [=](GraphSurface &t) { t.setRasterMode(mode); });
}

void BoundsSurface::setFill(BwColor color, int style)
{
    set(Step::Fill, [=](GraphSurface &t) { t.setFill(color, style); });
}

void BoundsSurface::setTextColor(BwColor color)
{
    set(Step::TextColor, [=](GraphSurface &t) { t.setTextColor(color); });
}

void BoundsSurface::setBackColor(BwColor color)
{
    set(Step::BackColor, [=](GraphSurface &t) { t.setBackColor(color); });
}

void BoundsSurface::setFont(const QFont &font)
{
    set(Step::Font, [=](GraphSurface &t) { t.setFont(font); });
}

void BoundsSurface::clear()
{
    // Everything: no rectangle bounds it.
    draw(QRectF(QPointF(-1e12, -1e12), QPointF(1e12, 1e12)), false, [](GraphSurface &t) { t.clear(); });
}

void BoundsSurface::drawLine(QPointF from, QPointF to)
{
    draw(QRectF(from, to), true, [=](GraphSurface &t) { t.drawLine(from, to); });
}

void BoundsSurface::lineTo(QPointF to)
{
    // The line starts at the current position, read before the drawing moves it.
    draw(QRectF(target_.currentPos(), to), true, [=](GraphSurface &t) { t.lineTo(to); });
}

void BoundsSurface::drawPolyline(const QPointF *points, int count)
{
    keepPoints(points, count, &GraphSurface::drawPolyline);
}

void BoundsSurface::keepPoints(const QPointF *points, int count, void (GraphSurface::*drawing)(const QPointF *, int))
{
    // A drawing with no points is neither drawn nor recorded.
    if (count <= 0)
        return;
    // The points are copied into the closure, so the recorded step does not depend on the caller's
    // array.
    QList<QPointF> kept(points, points + count);
    const QRectF box = QPolygonF(kept).boundingRect();
    draw(box, true, [kept = std::move(kept), drawing](GraphSurface &t) {
        (t.*drawing)(kept.data(), static_cast<int>(kept.size()));
    });
}

void BoundsSurface::drawRect(const QRectF &rect)
{
    draw(rect, true, [=](GraphSurface &t) { t.drawRect(rect); });
}

void BoundsSurface::fillRect(const QRectF &rect, BwColor color)
{
    draw(rect, true, [=](GraphSurface &t) { t.fillRect(rect, color); });
}

void BoundsSurface::drawCircle(QPointF centre, double radius)
{
    draw(QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius)), true,
         [=](GraphSurface &t) { t.drawCircle(centre, radius); });
}

void BoundsSurface::drawPoints(const QPointF *points, int count)
{
    keepPoints(points, count, &GraphSurface::drawPoints);
}

void BoundsSurface::drawImage(const QRectF &target, const QImage &image)
{
    // Images have no pen outline, so only the margin widens them.
    draw(target, false, [=](GraphSurface &t) { t.drawImage(target, image); });
}

void BoundsSurface::drawText(const QString &text)
{
    // The text lands at the current position with the target's own text measurements, so its box
    // matches what the target draws.
    const QPointF at = target_.currentPos();
    draw(QRectF(at, QSizeF(target_.textWidth(text), target_.textHeight(text))), false,
         [=](GraphSurface &t) { t.drawText(text); });
}
