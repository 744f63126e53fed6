/*
 * Fills an area in bands around view ports stacked top to bottom: above each port, then to its
 * left and right, and finally the rest below the last one.
 */
#include "FillAround.h"

void FillAround(GraphSurface &surface, const QRectF &area, std::initializer_list<QRectF> viewPorts, BwColor color)
{
    // Two device pixels, so the bands overlap the port edges.
    const double seam = 2 * surface.unitsPerDevicePixel();
    double top = area.top();
    for (const QRectF &viewPort : viewPorts) {
        if (viewPort.isEmpty())
            continue;
        const QRectF inner = viewPort.adjusted(seam, seam, -seam, -seam);
        surface.fillRect(QRectF(QPointF(area.left(), top), QPointF(area.right(), inner.top())), color);
        surface.fillRect(QRectF(QPointF(area.left(), inner.top()), QPointF(inner.left(), inner.bottom())), color);
        surface.fillRect(QRectF(QPointF(inner.right(), inner.top()), QPointF(area.right(), inner.bottom())), color);
        // The next band starts where this port's inner box ends.
        top = inner.bottom();
    }
    surface.fillRect(QRectF(QPointF(area.left(), top), area.bottomRight()), color);
}
