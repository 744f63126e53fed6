/*
 * Paints a clsGraph onto a 600 by 300 QImage through a PainterSurface and checks the result pixel
 * by pixel, which works because the Plot fixture gives each graph element its own colour. Each
 * test changes the fixture's graph, calls PaintGraph, then calls done() to end the painter before
 * it reads any pixel through at, columns or count. The paint tests cover automatic and explicit
 * axis divisions, logarithmic axes, hidden axes, trace clipping and breaks, trace types, printer
 * surfaces and the mapping from twips to device pixels. The last test checks GraphLabelText's
 * number and time formats against a table.
 */
#include "GraphLabels.h"
#include "PainterSurface.h"
#include "clsGraph.h"

#include <QGuiApplication>
#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A pixel's colour tells which element painted it. kBack equals the black fill, so background and
// frame leave the image unchanged.
constexpr BwColor kBack = bwRGB(0, 0, 0);
constexpr BwColor kMajor = bwRGB(255, 0, 0);
constexpr BwColor kMinor = bwRGB(0, 255, 0);
constexpr BwColor kTrace = bwRGB(0, 0, 255);
constexpr BwColor kLabel = bwRGB(255, 255, 0);
constexpr BwColor kTick = bwRGB(0, 255, 255);

// Dereferences the running instance, so a Plot can only be built after the test main has created
// the application; QFont and text measuring need it.
QGuiApplication &app()
{
    // The test main runs every test inside one application object.
    return *static_cast<QGuiApplication *>(QCoreApplication::instance());
}

// A 600 x 300 picture, one paint unit per pixel, viewport (50, 50, 500, 200),
// every pen distinct, the frame invisible so that it hides nothing.
struct Plot {
    QImage image{600, 300, QImage::Format_RGB32};
    QPainter painter;
    // The surface keeps a reference to painter, and graph keeps the surface's raw pointer. Members
    // are destroyed in reverse order, so graph goes first, then the surface, then the painter.
    std::unique_ptr<PainterSurface> surface;
    clsGraph graph;

    Plot()
    {
        app();
        image.fill(Qt::black);
        painter.begin(&image);
        // Built only after begin() so that it wraps an active painter.
        surface = std::make_unique<PainterSurface>(painter, GraphSurface::Picture, 1.0);
        graph.SetPaintObject(surface.get());
        // The viewport then spans x 50 to 550 and y 50 to 250, the ranges that every pixel
        // expectation below works from.
        graph.SetViewPort(50, 50, 500, 200, false);
        graph.SetColor(clsGraph::ElemBackground, kBack);
        // The frame is drawn in the background colour, so it adds no colour that a check could
        // confuse with a grid line or tick.
        graph.SetColor(clsGraph::ElemFrame, kBack, 1, 5);
        graph.SetColor(clsGraph::ElemXAxis, kTick);
        graph.SetColor(clsGraph::ElemYAxis, kTick);
        graph.SetColor(clsGraph::ElemXLabels, kLabel);
        graph.SetColor(clsGraph::ElemYLabels, kLabel);
        for (int e : {clsGraph::ElemXMajorGrid, clsGraph::ElemYMajorGrid})
            graph.SetColor(e, kMajor);
        for (int e : {clsGraph::ElemXMinorGrid, clsGraph::ElemYMinorGrid})
            graph.SetColor(e, kMinor);
        graph.SetColor(clsGraph::ElemTrace1Lines, kTrace);
        graph.SetColor(clsGraph::ElemTrace1Points, kTrace);
    }

    // Tests call this once, after the last PaintGraph and before reading pixels.
    QImage &done()
    {
        painter.end();
        return image;
    }
    BwColor at(int x, int y) const { return bwFromQColor(image.pixelColor(x, y)); }
    // Columns of row y painted in `color`.
    std::set<int> columns(int y, BwColor color) const
    {
        std::set<int> xs;
        for (int x = 0; x < image.width(); ++x)
            if (at(x, y) == color)
                xs.insert(x);
        return xs;
    }
    // Sums the per-row matches over all 300 rows, counting every pixel of that colour in the
    // image.
    int count(BwColor color) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += static_cast<int>(columns(y, color).size());
        return n;
    }
};

// The X range runs from left to left + width and Y from -1 to 1. The trailing -1, -1 leave the X
// divisions automatic. The Y format's first flag is false, and in the hidden-axis test below that
// removes the Y grid, so the rows checked at y = 150 should show only X grid lines.
void paintXGrid(Plot &p, double left, double width, bool log)
{
    p.graph.SetGraphRange(0, left, width);
    p.graph.SetGraphRange(1, -1, 2);
    p.graph.SetAxisFormat(0, true, log, false, 0, 1, 2, 2, 8, 4, -1, -1);
    p.graph.SetAxisFormat(1, false, false, false, 0, 1, 1, 0, 0, 0, -1, -1);
    // Empty data and false paint the whole graph: background, grid, axes and labels, with no
    // trace.
    p.graph.PaintGraph(bw::SignalArray{}, false);
}

TEST(GraphPaint, AutomaticDivisionsOfXAxis)
{
    Plot p;
    // Labels about 40 units wide give four labels across 500: major 20, minor 10.
    p.graph.SetAxisTextFormat(0, 1, QStringLiteral("0"), QString());
    QFont font;
    // Picks the smallest pixel size at which "100" is at least 38 units wide. The assert below
    // then requires it to stay under 47, so the label width that drives the automatic division is
    // pinned.
    for (int px = 4; px < 80; ++px) {
        font.setPixelSize(px);
        p.surface->setFont(font);
        if (p.surface->textWidth(QStringLiteral("100")) >= 38)
            break;
    }
    ASSERT_LT(p.surface->textWidth(QStringLiteral("100")), 47);
    paintXGrid(p, 0, 100, false);
    p.done();
    // 0 to 100 over 500 units is 5 per value. Major lines every 20 fall at 50 + 100k, and 100
    // itself (x = 550, the right edge) gets no grid line.
    EXPECT_EQ(p.columns(150, kMajor), (std::set<int>{50, 150, 250, 350, 450}));
    // Minor lines every 10 fall halfway between the majors at 100, 200 and so on. None is drawn
    // where a major already is.
    EXPECT_EQ(p.columns(150, kMinor), (std::set<int>{100, 200, 300, 400, 500}));
    // Major ticks are 8 long, minor ticks 4, centred on the axis at y = 250.
    EXPECT_EQ(p.at(150, 254), kTick);
    // A minor tick 4 long centred on 250 reaches 252 but not 254.
    EXPECT_EQ(p.at(200, 252), kTick);
    EXPECT_NE(p.at(200, 254), kTick);
    // A label under the tick at 20 (x = 150), none for 100 at the right edge.
    EXPECT_FALSE(p.columns(262, kLabel).empty());
    // Scans the strip right of x = 530 below the axis, where a label for 100 would be centred.
    bool labelNearRightEdge = false;
    for (int y = 254; y < 290; ++y)
        for (int x = 530; x < 600; ++x)
            labelNearRightEdge = labelNearRightEdge || p.at(x, y) == kLabel;
    EXPECT_FALSE(labelNearRightEdge);
}

TEST(GraphPaint, LogarithmicXAxis)
{
    Plot p;
    // Range 10 to 1000, two decades over 500 units, so each decade is 250 wide.
    paintXGrid(p, 10, 990, true);
    p.done();
    // Decades 10 and 100 at 0 and 250 units in; 1000 lies on the right edge.
    EXPECT_EQ(p.columns(150, kMajor), (std::set<int>{50, 300}));
    std::set<int> minor;
    for (int decade = 0; decade < 2; ++decade)
        for (int k = 2; k <= 9; ++k)
            minor.insert(static_cast<int>(50 + 250 * decade + 250 * std::log10(k)));
    const std::set<int> painted = p.columns(150, kMinor);
    // The sizes are checked first so that the paired walk below cannot run past the end. Both sets
    // are sorted, so the pairing is by position.
    ASSERT_EQ(painted.size(), minor.size());
    auto a = painted.begin();
    for (int expected : minor)
        EXPECT_NEAR(*a++, expected, 1);
}

TEST(GraphPaint, InvisibleYAxisDrawsNothingInvisibleXAxisKeepsTicksGridLabels)
{
    Plot p;
    p.graph.SetGraphRange(0, 0, 100);
    p.graph.SetGraphRange(1, -1, 2);
    // Both axis flags are false, with an X major division of 25: 125 units apart, at 50, 175, 300
    // and 425, and no line at the right edge.
    p.graph.SetAxisFormat(0, false, false, false, 0, 1, 1, 1, 10, 0, 25, -1);
    p.graph.SetAxisFormat(1, false, false, false, 0, 1, 1, 1, 10, 0, 0.5, -1);
    p.graph.SetColor(clsGraph::ElemYMajorGrid, kMinor); // tell the Y grid from the X grid
    p.graph.PaintGraph(bw::SignalArray{}, false);
    p.done();
    // kMinor is also the X minor grid colour, so this also expects no X minor grid.
    EXPECT_EQ(p.count(kMinor), 0);                                 // no Y grid
    EXPECT_EQ(p.columns(150, kMajor), (std::set<int>{50, 175, 300, 425})); // X grid
    EXPECT_EQ(p.at(175, 254), kTick);                              // X tick
    EXPECT_NE(p.at(100, 250), kTick);                              // no X axis line
    EXPECT_NE(p.at(50, 100), kTick);                               // no Y axis line
    int labelsLeft = 0, labelsBelow = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            if (p.at(x, y) == kLabel) {
                // Label pixels are counted as left of the plot at or above the axis (Y labels) or
                // below the axis row (X labels).
                labelsLeft += x < 50 && y <= 250;
                labelsBelow += y > 250;
            }
    EXPECT_EQ(labelsLeft, 0);
    EXPECT_GT(labelsBelow, 0);
}

TEST(GraphPaint, YAxisTicksGridAndLabels)
{
    Plot p;
    p.graph.SetGraphRange(0, 0, 100);
    p.graph.SetGraphRange(1, -1, 2);
    p.graph.SetAxisFormat(0, true, false, false, 0, 0, 0, 0, 0, 0, -1, -1);
    // Y from -1 to 1 over 200 units is 100 per value, so a division of 0.5 is every 50 rows from y
    // = 50 (value 1) to y = 250 (value -1).
    p.graph.SetAxisFormat(1, true, false, false, 0, 1, 1, 1, 10, 0, 0.5, -1);
    p.graph.PaintGraph(bw::SignalArray{}, false);
    p.done();
    // Grid rows for 1 .. -0.5 (the bottom edge at -1 gets none), ticks for all five.
    std::set<int> gridRows;
    for (int y = 0; y < 300; ++y)
        if (p.at(300, y) == kMajor)
            gridRows.insert(y);
    EXPECT_EQ(gridRows, (std::set<int>{50, 100, 150, 200}));
    for (int y : {50, 100, 150, 200, 250})
        EXPECT_EQ(p.at(46, y), kTick) << y;
    EXPECT_EQ(p.at(50, 120), kTick); // axis line
    bool labelLeftOfAxis = false;
    for (int x = 0; x < 45; ++x)
        labelLeftOfAxis = labelLeftOfAxis || p.at(x, 150) == kLabel || p.at(x, 151) == kLabel;
    EXPECT_TRUE(labelLeftOfAxis);
}

struct TraceResult {
    int tracePixels;
    // Rows 0 and 100 are the top and bottom edges of paintTrace's viewport.
    std::set<int> columnsAtTop, columnsAtBottom;
};

// The viewport is 0 to 100 in both directions over X 0 to 10 and Y -5 to 5, 10 units per value; Y
// = 5 is row 0 and Y = -5 is row 100. The point (-1, 0) is made a segment delimiter, and true
// draws only the waveform.
TraceResult paintTrace(bw::SignalArray data, int type = clsGraph::TraceLines)
{
    Plot p;
    p.graph.SetGraphType({type});
    p.graph.SetGraphRange(0, 0, 10);
    p.graph.SetGraphRange(1, -5, 10);
    p.graph.SetViewPort(0, 0, 100, 100, false);
    p.graph.SetSegmentDelimiter(true, -1, 0);
    p.graph.PaintGraph(data, true);
    p.done();
    return {p.count(kTrace), p.columns(0, kTrace), p.columns(100, kTrace)};
}

TEST(GraphPaint, SegmentIsClippedToTheRanges)
{
    bw::SignalArray s;
    s.push_back(0, -10);
    s.push_back(10, 10);
    const TraceResult r = paintTrace(s);
    // Drawn from (2.5, -5) to (7.5, 5): paint (25, 100) to (75, 0).
    ASSERT_FALSE(r.columnsAtTop.empty());
    ASSERT_FALSE(r.columnsAtBottom.empty());
    EXPECT_NEAR(*r.columnsAtTop.rbegin(), 75, 1);
    EXPECT_NEAR(*r.columnsAtBottom.begin(), 25, 1);
    EXPECT_NEAR(r.tracePixels, 101, 3);
}

TEST(GraphPaint, BreakPointDrawsNoLineToOrFromIt)
{
    bw::SignalArray s;
    s.push_back(1, 1);
    s.push_back(-1, 0); // the delimiter pair
    s.push_back(9, -1);
    EXPECT_EQ(paintTrace(s).tracePixels, 0);
    s.x[1] = std::nan(""); // damaged data breaks the line the same way
    EXPECT_EQ(paintTrace(s).tracePixels, 0);
    // (1, 1), (5, 0) and (9, -1) map to (10, 40), (50, 50) and (90, 60), two segments of about 41
    // pixels each.
    s.x[1] = 5; // an ordinary point joins them
    EXPECT_GT(paintTrace(s).tracePixels, 50);
}

TEST(GraphPaint, InfiniteLevelDropsToTheEdge)
{
    // (1, 1) .. (5, -inf) .. (9, 1): the segments fall vertically from both neighbours.
    bw::SignalArray s;
    s.push_back(1, 1);
    s.push_back(5, -INFINITY);
    s.push_back(9, 1);
    const TraceResult r = paintTrace(s);
    EXPECT_EQ(r.columnsAtBottom, (std::set<int>{10, 90}));
    // Each vertical drop runs from row 40 (Y = 1) to row 100, which is 61 pixels, in columns 10
    // and 90.
    EXPECT_NEAR(r.tracePixels, 2 * 61, 4);
}

TEST(GraphPaint, TraceTypes)
{
    bw::SignalArray s;
    for (int i = 0; i <= 10; i += 2)
        s.push_back(i, (i % 4) - 1.0);
    const int lines = paintTrace(s, clsGraph::TraceLines).tracePixels;
    EXPECT_EQ(paintTrace(s, clsGraph::TraceDots).tracePixels, 6); // the edges belong to the ranges
    EXPECT_GE(paintTrace(s, clsGraph::TraceLinesAndDots).tracePixels, lines);
    EXPECT_GT(paintTrace(s, clsGraph::TraceBars).tracePixels, 10 * lines);
    EXPECT_EQ(paintTrace(s, clsGraph::TraceNone).tracePixels, 0);
    // Type 7 is expected to draw nothing at all.
    EXPECT_EQ(paintTrace(s, 7).tracePixels, 0);
}

TEST(GraphPaint, OnlyDrawWaveformKeepsTheSurface)
{
    Plot p;
    p.image.fill(Qt::white);
    p.graph.SetGraphRange(0, 0, 10);
    p.graph.SetGraphRange(1, -5, 10);
    p.graph.SetAxisFormat(0, true, false, false, 0, 1, 1, 1, 10, 0, -1, -1);
    bw::SignalArray s;
    s.push_back(0, 0);
    s.push_back(10, 0);
    p.graph.PaintGraph(s, true);
    p.done();
    // Starts from white. PaintGraph with true must neither clear the surface nor paint the grid,
    // though the X axis format is visible.
    EXPECT_EQ(p.at(300, 100), bwRGB(255, 255, 255)); // not cleared, no grid
    // With Y -5 to 5 over 200 rows, Y = 0 is row 150.
    EXPECT_EQ(p.at(300, 150), kTrace);
    EXPECT_EQ(p.count(kMajor), 0);
}

TEST(GraphPaint, AutoScaleCountsTheLastPointAndRangeLimitsPoints)
{
    bw::SignalArray s;
    for (int i = 0; i < 10; ++i)
        s.push_back(i, i == 9 ? 4.0 : 0.5 * (i % 2)); // the highest value is the last point
    Plot p;
    p.graph.SetGraphType({clsGraph::TraceDots});
    // The fourth flag on both axes asks for automatic scaling. The check on row 225 relies on the
    // scale reaching 4, which only the last point provides.
    p.graph.SetAxisFormat(0, true, false, true, 0, 0, 0, 0, 0, 0, -1, -1);
    p.graph.SetAxisFormat(1, true, false, true, 0, 0, 0, 0, 0, 0, -1, -1);
    // Start 2 and count 5 draw points 2 to 6. DataPoints below still reports the whole signal as
    // the test expects it.
    p.graph.PaintGraph(s, true, 2, 5); // points 2 .. 6 only
    p.done();
    EXPECT_EQ(p.graph.DataPoints(), 9);
    EXPECT_EQ(p.graph.DataColumns(), 1);
    // Y runs 0 .. 4 over the viewport's 200: 0.5 sits at 225, 0 at 250 (the bottom edge).
    std::set<int> xs;
    for (int y : {225, 250})
        for (int x : p.columns(y, kTrace))
            xs.insert(x);
    std::set<int> expected;
    for (int i = 2; i <= 6; ++i)
        expected.insert(static_cast<int>(std::lround(50 + 500 * i / 9.0)));
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(p.count(kTrace), 5);
}

TEST(GraphPaint, PrinterDocumentIsNotClearedAndDrawsDotsAsCircles)
{
    Plot p;
    p.image.fill(Qt::white);
    // A second surface on the same painter, a PrinterDocument, so the graph keeps painting into
    // the fixture's image.
    PainterSurface document(p.painter, GraphSurface::PrinterDocument, 1.0);
    p.graph.SetPaintObject(&document);
    EXPECT_EQ(p.graph.PaintTargetKind(), GraphSurface::PrinterDocument);
    p.graph.SetGraphType({clsGraph::TraceDots});
    p.graph.SetGraphRange(0, 0, 10);
    p.graph.SetGraphRange(1, -5, 10);
    // A width of 4 for points is the circle radius that the check at row 146 relies on.
    p.graph.SetColor(clsGraph::ElemTrace1Points, kTrace, 4);
    bw::SignalArray s;
    s.push_back(5, 0);
    p.graph.PaintGraph(s, false);
    p.done();
    EXPECT_EQ(p.at(10, 10), bwRGB(255, 255, 255)); // nothing cleared outside the viewport
    EXPECT_EQ(p.at(60, 100), bwRGB(255, 255, 255)); // nor inside it
    // X = 5 of 0 to 10 is x = 50 + 250 = 300; Y = 0 is row 150, and 150 - 4 = 146 is the circle's
    // top.
    EXPECT_EQ(p.at(300, 146), kTrace);             // circle of radius 4 around (300, 150)
    EXPECT_GT(p.count(kTrace), 8);
}

TEST(GraphPaint, DivisionFarTooFineForTheRangeDrawsNoTicks)
{
    Plot p;
    p.graph.SetGraphRange(0, 0, 1e9);
    p.graph.SetGraphRange(1, -1, 2);
    // A major division of 0.001 over a range of 1e9 would mean 1e12 grid lines.
    p.graph.SetAxisFormat(0, true, false, false, 0, 1, 2, 2, 8, 4, 0.001f, 1e-9f);
    p.graph.SetAxisFormat(1, false, false, false, 0, 1, 1, 0, 0, 0, -1, -1);
    p.graph.PaintGraph(bw::SignalArray{}, false); // returns at once instead of walking 1e12 ticks
    p.done();
    EXPECT_EQ(p.count(kMajor), 0);
    EXPECT_EQ(p.at(300, 250), kTick); // the axis line itself is drawn
}

TEST(GraphPaint, ExplicitDivisionsAreSinglePrecisionSettings)
{
    // Major 1 and minor 0.2 over 0 .. 2: four minor ticks between the majors.
    Plot p;
    p.graph.SetGraphRange(0, 0, 2);
    p.graph.SetGraphRange(1, -1, 2);
    p.graph.SetAxisFormat(0, true, false, false, 0, 1, 2, 2, 8, 4, 1.0f, 0.2f);
    p.graph.SetAxisFormat(1, false, false, false, 0, 1, 1, 0, 0, 0, -1, -1);
    p.graph.PaintGraph(bw::SignalArray{}, false);
    p.done();
    // 0 to 2 over 500 units puts major lines at values 0 and 1, x = 50 and 300. The right edge at
    // 2 gets none.
    EXPECT_EQ(p.columns(150, kMajor), (std::set<int>{50, 300}));
    // Minor lines every 50 units, leaving out 300, where a major line is.
    EXPECT_EQ(p.columns(150, kMinor), (std::set<int>{100, 150, 200, 250, 350, 400, 450, 500}));
}

TEST(GraphPaint, DivisionBelowThePrecisionOfTheRangeEnds)
{
    // At 1e20 adding 100 changes nothing: the axis must not loop for ever.
    Plot p;
    // Doubles near 1e20 are 16384 apart, so adding a division of 100 leaves the position
    // unchanged.
    p.graph.SetGraphRange(0, 1e20, 1e6);
    p.graph.SetGraphRange(1, -1, 2);
    p.graph.SetAxisFormat(0, true, false, false, 0, 1, 1, 1, 8, 4, 100, -1);
    p.graph.SetAxisFormat(1, false, false, false, 0, 1, 1, 0, 0, 0, -1, -1);
    p.graph.PaintGraph(bw::SignalArray{}, false);
    p.done();
    EXPECT_LE(p.columns(150, kMajor).size(), 1u);
}

TEST(GraphPaint, TwipsMapToDevicePixels)
{
    app();
    for (const double dpr : {1.0, 2.0}) {
        QImage image(static_cast<int>(400 * dpr), static_cast<int>(200 * dpr), QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Measured on the image, with 15 twips per logical pixel expected at either ratio.
        const double tpp = PainterSurface::twipsPerPixel(image);
        ASSERT_DOUBLE_EQ(tpp, 15); // 96 dots per inch
        PainterSurface surface(painter, GraphSurface::Picture, tpp);
        // At ratio 2 each device pixel is 7.5 units.
        EXPECT_DOUBLE_EQ(surface.unitsPerDevicePixel(), 15 / dpr);
        clsGraph g;
        g.SetPaintObject(&surface);
        // In twips: x 1500 / 15 = 100 with width 200, y 300 / 15 = 20 with height 100.
        g.SetViewPort(1500, 300, 3000, 1500, false); // pixels 100 .. 300 by 20 .. 120
        g.SetGraphRange(0, 0, 10);
        g.SetGraphRange(1, 0, 10);
        g.SetColor(clsGraph::ElemFrame, kBack, 1, 5);
        g.SetColor(clsGraph::ElemXMajorGrid, kMajor);
        // A grid at 5 over 0 to 10 gives lines at values 0 and 5, logical x 100 and 200, which is
        // device x 200 and 400 at ratio 2.
        g.SetAxisFormat(0, false, false, false, 0, 0, 0, 1, 0, 0, 5, -1); // grid at 0 and 5
        g.SetAxisFormat(1, false, false, false, 0, 0, 0, 0, 0, 0, -1, -1);
        g.PaintGraph(bw::SignalArray{}, false);
        // A label measured in twips is its width in pixels times 15.
        EXPECT_NEAR(surface.textWidth(QStringLiteral("0.000")),
                    15 * QFontMetricsF(painter.font(), &image).horizontalAdvance(QStringLiteral("0.000")), 1e-6);
        painter.end();
        std::set<int> grid;
        for (int x = 0; x < image.width(); ++x)
            if (bwFromQColor(image.pixelColor(x, static_cast<int>(70 * dpr))) == kMajor)
                grid.insert(x);
        ASSERT_FALSE(grid.empty()) << dpr;
        for (int x : grid)
            EXPECT_TRUE(std::abs(x - 100 * dpr) <= 1 || std::abs(x - 200 * dpr) <= 1) << x << " at " << dpr;
        EXPECT_NEAR(*grid.begin(), 100 * dpr, 1);
        EXPECT_NEAR(*grid.rbegin(), 200 * dpr, 1);
    }
}

TEST(GraphPaint, NothingWithoutPaintObject)
{
    clsGraph g;
    g.SetGraphRange(0, 0, 10);
    g.SetGraphRange(1, -5, 10);
    bw::SignalArray s(3);
    g.PaintGraph(s); // must not crash
    // With no surface set, the graph reports kind 0 and records no points.
    EXPECT_EQ(g.PaintTargetKind(), 0);
    EXPECT_EQ(g.DataPoints(), 0);
}

TEST(GraphLabels, TimeAndNumberFormats)
{
    // Mode 1 formats a number, modes 2 and 3 a time in seconds (3 pads hours to three digits),
    // mode 0 returns only the suffix, and an unknown mode gives question marks before the suffix.
    struct Case {
        double v;
        int mode;
        const char *format, *suffix, *text;
    } cases[] = {
        {75.5, 2, "00", "", "1:15.50"},
        {5, 2, "00", "", "5.00"},
        {3725, 2, "00", "", "1:02:05.00"},
        {3725, 3, "00", "", "001:02:05.00"},
        {5, 2, "0.000", "", "5.00000"},
        {0.25, 2, "", " s", "0 s"},
        {1.23456, 1, "0.000", " V ", "1.235 V "},
        {-0.0001, 1, "0.000", "", "0.000"},
        {-2.5, 1, "0.0", "", "-2.5"},
        {0.5, 1, "#.00", "", ".50"},
        {2.5, 1, "0.##", "", "2.5"},
        {3, 1, "0.##", " Hz", "3 Hz"},
        {1.5, 0, "0.0", "x", "x"},
        {1.5, 9, "0.0", " V", "??? V"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraphLabelText(c.v, c.mode, c.format, c.suffix), QString::fromUtf8(c.text))
            << c.v << " mode " << c.mode << " " << c.format;
}

} // namespace
