// The fast paths of dense pictures: PainterSurface fills thin axis-parallel lines
// and frames instead of stroking them, and clsGraph takes the points of a trace
// that need no clipping column by column. Both must light the pixels the plain
// way lights.

#include "../common/NullSurface.h"
#include "PainterSurface.h"
#include "clsGraph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QImage blank(double dpr)
{
    QImage image(static_cast<int>(60 * dpr), static_cast<int>(40 * dpr), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    return image;
}

} // namespace

TEST(PainterSurface, ThinAxisLinesLightThePixelsOfTheLine)
{
    const QColor colour(200, 100, 50);
    struct Line {
        QPointF a, b;
    };
    const Line lines[] = {{{10, 5}, {10, 30}},         {{10.25, 5.3}, {10.25, 30.6}}, {{10.5, 30.5}, {10.5, 5.5}},
                          {{10.99, 5.7}, {10.99, 6.2}}, {{3, 12.5}, {50.4, 12.5}},     {{50.7, 12.2}, {3.3, 12.2}},
                          {{20, 20}, {20, 20}},         {{7.6, 9.4}, {7.6, 9.9}}};
    for (const double dpr : {1.0, 2.0})
        for (const double width : {0.0, 1.0, 0.4}) {
            for (const Line& l : lines) {
                QImage viaSurface = blank(dpr), direct = blank(dpr);
                {
                    QPainter painter(&viaSurface);
                    PainterSurface surface(painter, GraphSurface::Picture, 1.0);
                    surface.setPen(bwFromQColor(colour), width, 0);
                    surface.drawLine(l.a, l.b);
                }
                {
                    QPainter painter(&direct);
                    const double px = width < 1.0 / dpr ? 0.0 : width;
                    painter.setPen(QPen(colour, px));
                    painter.drawLine(l.a, l.b);
                }
                EXPECT_EQ(viaSurface, direct) << "dpr " << dpr << " width " << width << " from " << l.a.x() << ","
                                              << l.a.y() << " to " << l.b.x() << "," << l.b.y();
            }
            for (const QRectF r : {QRectF(5, 5, 30, 20), QRectF(5.4, 6.6, 30.3, 19.8), QRectF(40.5, 30.5, -20.2, -10)}) {
                QImage viaSurface = blank(dpr), direct = blank(dpr);
                {
                    QPainter painter(&viaSurface);
                    PainterSurface surface(painter, GraphSurface::Picture, 1.0);
                    surface.setPen(bwFromQColor(colour), width, 0);
                    surface.drawRect(r);
                }
                {
                    QPainter painter(&direct);
                    painter.setPen(QPen(colour, width < 1.0 / dpr ? 0.0 : width));
                    painter.drawRect(r.normalized());
                }
                EXPECT_EQ(viaSurface, direct) << "dpr " << dpr << " width " << width << " rect " << r.x() << ","
                                              << r.y();
            }
        }
}

namespace {

// Keeps the polylines a trace is drawn as; everything else is dropped.
class PolylineRecorder final : public bw::test::NullSurface {
public:
    using NullSurface::NullSurface;
    std::vector<std::vector<QPointF>> polylines;
    void drawPolyline(const QPointF* points, int count) override { polylines.emplace_back(points, points + count); }
};

} // namespace

// A dense noisy trace with excursions beyond the view, breaks (the delimiter pair
// and a value that is not a number), a stretch going back in time and equal
// values: drawn as lines alone (the column-by-column way) and as lines with dots
// (the point-by-point way), the lines are the same polylines.
TEST(GraphPaint, DenseTraceColumnByColumnGivesThePolylinesOfThePointByPointWay)
{
    const int n = 20000;
    bw::SignalArray s(static_cast<std::size_t>(n));
    std::uint32_t seed = 99;
    double y = 0;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        y = 0.98 * y + (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.3;
        const auto k = static_cast<std::size_t>(i);
        s.x[k] = i < 12000 || i > 12400 ? i * 1e-4 : (24000 - i) * 1e-4;
        s.y[k] = i > 5000 && i < 5200 ? y + 3.0 : (i > 15000 && i < 15300 ? 0.25 : y); // beyond the top; flat
    }
    s.x[7000] = -1; // the delimiter pair
    s.y[7000] = 0;
    s.y[9000] = std::numeric_limits<double>::quiet_NaN();
    for (const double pitch : {15.0, 7.5, 1.2}) {
        std::vector<std::vector<QPointF>> lines[2];
        for (int dots = 0; dots < 2; ++dots) {
            PolylineRecorder surface(pitch);
            clsGraph g;
            g.SetPaintObject(&surface);
            g.SetViewPort(300, 300, 9000, 3900, false);
            g.SetGraphRange(0, 0.1, 1.85);
            g.SetGraphRange(1, -1.5, 3);
            g.SetSegmentDelimiter(true, -1, 0);
            g.SetGraphType({dots ? clsGraph::TraceLinesAndDots : clsGraph::TraceLines});
            g.PaintGraph(s, true);
            lines[dots] = surface.polylines;
        }
        ASSERT_GT(lines[0].size(), 2u) << pitch;
        EXPECT_EQ(lines[0], lines[1]) << "pitch " << pitch;
        std::size_t points = 0;
        for (const auto& l : lines[0])
            points += l.size();
        const auto columns = static_cast<std::size_t>(9000 / pitch) + 1;
        EXPECT_LE(points, 4 * columns + 64) << pitch; // at most four points per column, a few more at breaks
    }
}
