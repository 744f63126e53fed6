/*
 * Paints each status icon onto a transparent pixmap sized for the screen's device pixel ratio. The
 * drawing works on a 24-by-24 grid scaled to the requested size, so one set of coordinates serves
 * every size. Dimming lowers the painter's opacity for everything drawn after it.
 */
#include "VersionIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace bw::update {

QPixmap reportIcon(ReportIcon icon, bool dimmed, int size, qreal devicePixelRatio)
{
    // Physical pixels are rounded up: size 16 at ratio 1.25 gives 20 by 20, which shows as 16
    // logical pixels once the ratio is set.
    QPixmap pixmap(static_cast<int>(std::ceil(size * devicePixelRatio)),
                   static_cast<int>(std::ceil(size * devicePixelRatio)));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // None still returns a blank pixmap of full size, so rows with and without an icon line up.
    if (icon == ReportIcon::None)
        return pixmap;

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(dimmed ? 0.45 : 1.0);
    p.scale(size / 24.0, size / 24.0); // drawn on a 24 x 24 grid
    // Inset by 1.5 so the one-unit outline stays inside the grid.
    const QRectF disc(1.5, 1.5, 21, 21);
    QPen stroke(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    switch (icon) {
    case ReportIcon::Unknown: {
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(QColor(150, 150, 150));
        p.drawEllipse(disc);
        QPainterPath hook;
        hook.moveTo(8.8, 9.2);
        hook.cubicTo(8.8, 5.6, 15.2, 5.6, 15.2, 9.2);
        hook.cubicTo(15.2, 11.6, 12, 11.8, 12, 14.6);
        p.setPen(stroke);
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 18.2), 1.6, 1.6);
        break;
    }
    case ReportIcon::UpToDate:
        p.setPen(QPen(QColor(20, 110, 30), 1));
        p.setBrush(QColor(40, 170, 60));
        p.drawEllipse(disc);
        p.setPen(stroke);
        p.drawPolyline(QPolygonF({QPointF(6.8, 12.4), QPointF(10.4, 16), QPointF(17.2, 8.4)}));
        break;
    case ReportIcon::Setup:
        p.setPen(QPen(QColor(20, 60, 140), 1));
        p.setBrush(QColor(50, 110, 210));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 12.5), 2, 2);
        // The arrow is drawn twice: a wider dark stroke first, then the white stroke on top. This
        // leaves a dark border around the white arrow where it crosses the box.
        p.setPen(QPen(QColor(20, 60, 140), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 2.2), QPointF(12, 12.6));
        p.drawPolyline(QPolygonF({QPointF(7.8, 8.8), QPointF(12, 13.2), QPointF(16.2, 8.8)}));
        p.setPen(stroke);
        p.drawLine(QPointF(12, 2.2), QPointF(12, 12.6));
        p.drawPolyline(QPolygonF({QPointF(7.8, 8.8), QPointF(12, 13.2), QPointF(16.2, 8.8)}));
        break;
    case ReportIcon::Error:
        p.setPen(QPen(QColor(140, 20, 20), 1));
        p.setBrush(QColor(210, 40, 40));
        p.drawEllipse(disc);
        p.setPen(stroke);
        p.drawLine(QPointF(12, 6.2), QPointF(12, 13.4));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 17.6), 1.6, 1.6);
        break;
    case ReportIcon::None:
        break;
    }
    return pixmap;
}

} // namespace bw::update
