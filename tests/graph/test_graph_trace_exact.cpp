// The trace drawing pinned bit for bit: what PaintGraph asks of its surface (every polyline
// point, box and dot, in paint units, each coordinate a single-precision value) for dense and
// sparse traces, breaks, clipping, logarithmic axes, point ranges and device pitches, as a
// digest of the calls. The surface turns these calls into pixels, so equal calls mean equal
// pictures.
#include "clsGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A surface that hashes every drawing call (FNV-1a over the call kind and the bits of its
// numbers) and draws nothing.
class DigestSurface final : public GraphSurface {
public:
    // unitsPerPixel is paint units per logical pixel, and devicePixelRatio is device pixels per
    // logical pixel.
    DigestSurface(double unitsPerPixel, double devicePixelRatio) : upp_(unitsPerPixel), dpr_(devicePixelRatio) {}

    Kind kind() const override { return Picture; }
    double unitsPerDevicePixel() const override { return upp_ / dpr_; }
    // Floors paint units to device pixels, e.g. x = 100 at 13.7 units and ratio 1.5 gives
    // floor(10.95) = 10.
    long deviceColumn(double x) const override { return static_cast<long>(std::floor(x / upp_ * dpr_)); }

    // Colours and styles go into the digest as doubles, so a change of pen or fill between strokes
    // changes it.
    void setPen(BwColor color, double width, int style) override { add('P', {double(color), width, double(style)}); }
    void setRasterMode(int mode) override { add('M', {double(mode)}); }
    void setFill(BwColor color, int style) override { add('F', {double(color), double(style)}); }
    // Text, font and colour-only calls add nothing, so label drawing cannot alter the digest.
    void setTextColor(BwColor) override {}
    void setBackColor(BwColor) override {}
    void setFont(const QFont &) override {}
    QFont font() const override { return {}; }
    void clear() override { add('C', {}); }
    void drawLine(QPointF from, QPointF to) override { add('L', {from.x(), from.y(), to.x(), to.y()}); }
    void lineTo(QPointF to) override { add('T', {to.x(), to.y()}); }
    void drawPolyline(const QPointF *points, int count) override
    {
        // The count is hashed before the points, so the same points split into different polylines
        // give a different digest.
        add('Y', {double(count)});
        for (int i = 0; i < count; ++i)
            add('p', {points[i].x(), points[i].y()});
        // These two totals appear only in the failure message.
        ++polylines;
        polylinePoints += count;
    }
    void drawRect(const QRectF &r) override { add('R', {r.left(), r.top(), r.width(), r.height()}); }
    void fillRect(const QRectF &r, BwColor color) override
    {
        add('B', {r.left(), r.top(), r.width(), r.height(), double(color)});
    }
    void drawCircle(QPointF c, double radius) override { add('O', {c.x(), c.y(), radius}); }
    void drawPoints(const QPointF *points, int count) override
    {
        add('D', {double(count)});
        for (int i = 0; i < count; ++i)
            add('d', {points[i].x(), points[i].y()});
    }
    void drawImage(const QRectF &, const QImage &) override { add('I', {}); }
    // Not hashed; only stored so that currentPos returns it.
    void setCurrentPos(QPointF pos) override { pos_ = pos; }
    QPointF currentPos() const override { return pos_; }
    double textWidth(const QString &) const override { return 0; }
    double textHeight(const QString &) const override { return 0; }
    void drawText(const QString &) override {}

    std::uint64_t digest = 14695981039346656037ull;
    int polylines = 0;
    long polylinePoints = 0;

private:
    // Mixes the kind byte, then each double's 8 bytes from least significant up, so the digest
    // follows the exact bit pattern: 0 and -0 differ, and so do NaN payloads.
    void add(char kind, std::initializer_list<double> values)
    {
        mix(static_cast<unsigned char>(kind));
        for (double v : values) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 8; ++b)
                mix(static_cast<unsigned char>(bits >> (8 * b)));
        }
    }
    void mix(unsigned char byte)
    {
        digest ^= byte;
        digest *= 1099511628211ull;
    }

    double upp_, dpr_;
    QPointF pos_;
};

// A noisy sine of n points over 0..1, with (every `every` points, when not 0) a damaged point
// and a delimiter pair, and with a part beyond the ranges when `wild` is set.
bw::SignalArray signal(int n, int every, bool wild)
{
    bw::SignalArray s(static_cast<std::size_t>(n));
    // A fixed seed and linear congruential step give the same signal on every run.
    std::uint32_t seed = 777;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed scaled to [0, 1), centred and multiplied by 0.4, put the
        // noise in [-0.2, 0.2).
        const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.4;
        const double t = static_cast<double>(i) / (n - 1);
        s.x[static_cast<std::size_t>(i)] = t;
        // Five sine periods over 0 to 1. With wild set, the first 40 of every 997 points have
        // amplitude 3, beyond the Y range of -1.5 to 1.5.
        s.y[static_cast<std::size_t>(i)] = std::sin(2 * M_PI * 5 * t) * (wild && i % 997 < 40 ? 3.0 : 1.0) + noise;
        // For every = 5000, point 2500 of each block gets NaN and point 1666 becomes the (-1, -2)
        // delimiter pair.
        if (every && i % every == every / 2)
            s.y[static_cast<std::size_t>(i)] = std::nan("");
        if (every && i % every == every / 3) {
            s.x[static_cast<std::size_t>(i)] = -1;
            s.y[static_cast<std::size_t>(i)] = -2;
        }
    }
    return s;
}

struct Case {
    const char *name;
    int points, breakEvery;
    bool wild;
    int type;
    double unitsPerPixel, dpr;
    bool logX;
    long start, count;
    std::uint64_t digest;
};

// Makes gtest print the case's name instead of its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class TraceExact : public ::testing::TestWithParam<Case> {};

TEST_P(TraceExact, CallsEqualTheirPinnedDigest)
{
    const Case c = GetParam();
    DigestSurface surface(c.unitsPerPixel, c.dpr);
    clsGraph graph;
    graph.SetPaintObject(&surface);
    // 1600 by 900 pixels at 15 units each, with an origin that is not a whole number of units.
    graph.SetViewPort(37.5f, 12.25f, 1600 * 15.0f, 900 * 15.0f, false);
    // The log range is 0.001 to 1.0, since the third argument is the width.
    graph.SetGraphRange(0, c.logX ? 0.001 : 0, c.logX ? 0.999 : 1);
    graph.SetGraphRange(1, -1.5, 3);
    graph.SetAxisFormat(0, true, c.logX, false, 0, 1, 1, 0, 0, 0, -1, -1);
    graph.SetGraphType({c.type});
    // The delimiter pair matches the (-1, -2) points that signal inserts.
    graph.SetSegmentDelimiter(c.breakEvery != 0, -1, -2);
    graph.SetColor(clsGraph::ElemTrace1Lines, bwRGB(0, 255, 0));
    // start and count go straight to PaintGraph to cover drawing part of the signal.
    graph.PaintGraph(signal(c.points, c.breakEvery, c.wild), true, c.start, c.count);
    EXPECT_EQ(surface.digest, c.digest) << std::hex << surface.digest << std::dec << " after " << surface.polylines
                                        << " polylines of " << surface.polylinePoints << " points";
}

// Each digest pins the exact sequence of calls for its case. Any change in how traces are drawn
// changes it, and the value must then be pinned again.
INSTANTIATE_TEST_SUITE_P(
    Traces, TraceExact,
    ::testing::Values(
        Case{"dense", 131000, 0, false, clsGraph::TraceLines, 15, 1, false, 0, -1, 0x85c91b23ec804087},
        Case{"dense_breaks", 131000, 5000, false, clsGraph::TraceLines, 15, 1, false, 0, -1, 0x00bd3886d20b6010},
        Case{"dense_clipped", 131000, 0, true, clsGraph::TraceLines, 15, 1, false, 0, -1, 0x12fcfcfe96995bd0},
        Case{"dense_hidpi_odd_pitch", 50000, 7001, true, clsGraph::TraceLines, 13.7, 1.5, false, 0, -1,
             0x2755d4459453c691},
        Case{"dense_part", 131000, 0, false, clsGraph::TraceLines, 15, 1, false, 20000, 70001, 0xb1ea2814084e5bc8},
        Case{"sparse", 700, 0, true, clsGraph::TraceLines, 15, 1, false, 0, -1, 0x2af6e5cf41d02840},
        Case{"lines_and_dots", 20000, 3001, true, clsGraph::TraceLinesAndDots, 15, 1, false, 0, -1,
             0x8b259b32d21ab526},
        Case{"bars", 3000, 0, true, clsGraph::TraceBars, 15, 1, false, 0, -1, 0x708881e6b6fdeb9b},
        Case{"log_x", 40000, 0, true, clsGraph::TraceLines, 15, 1, true, 0, -1, 0x266ab80355672aeb}));

} // namespace
