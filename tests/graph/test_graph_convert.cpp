/*
 * Parameterised cases check how clsGraph maps graph values to viewport points and back, including
 * the status bits it returns. Axis 0 is x and the y axes start at 1. In the cases, 1 means above,
 * 2 below, 4 left, 8 right and 16 a bad y axis; 64 is expected with no ranges set, or with a
 * zero-size viewport in the reverse conversion. Further tests cover how the range tables grow and
 * the defaults of a new graph.
 */
#include "clsGraph.h"

#include <gtest/gtest.h>

namespace {

struct ConvertCase {
    const char *name;
    double xLeft, xWidth, yBottom, yHeight; // ranges (a width of 0 leaves the range unset)
    float vpLeft, vpTop, vpWidth, vpHeight;
    double xg, yg;
    int yAxis;
    bool clamp;
    // Expected viewport point; for example, x_inside maps 50 in the range 0..100 onto a viewport
    // 10..210 as 10 + 50/100·200 = 110.
    double xp, yp;
    // Expected status value: the sum of the bits that apply, so corner_outside, which is right and
    // above, expects 9.
    int status;
};

void PrintTo(const ConvertCase &c, std::ostream *os)
{
    *os << c.name;
}

class GraphConvert : public testing::TestWithParam<ConvertCase> {};

TEST_P(GraphConvert, ToViewPoint)
{
    const ConvertCase &c = GetParam();
    clsGraph g;
    g.SetGraphRange(0, c.xLeft, c.xWidth);
    g.SetGraphRange(1, c.yBottom, c.yHeight);
    g.SetViewPort(c.vpLeft, c.vpTop, c.vpWidth, c.vpHeight, false);
    // The outputs start at −1, so cases that expect 0, such as no_ranges, show that the call
    // writes its outputs even when it fails.
    double xp = -1, yp = -1;
    EXPECT_EQ(g.ConvertToViewPoint(c.xg, c.yg, xp, yp, c.yAxis, c.clamp), c.status);
    EXPECT_DOUBLE_EQ(xp, c.xp);
    EXPECT_DOUBLE_EQ(yp, c.yp);
}

// y is measured from the top: with bottom −1 and height 2, y 0 gives (1 − 1/2)·100 = 50 and y 2
// gives −50. negative_width maps 25 to 10 + (25 − 100)/(−100)·200 = 160.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphConvert,
    testing::Values(
        ConvertCase{"x_inside", 0, 100, -1, 2, 10, 0, 200, 100, 50, 0, 1, false, 110, 50, 0},
        ConvertCase{"x_right", 0, 100, -1, 2, 10, 0, 200, 100, 150, 0, 1, false, 310, 50, 8},
        ConvertCase{"x_right_clamped", 0, 100, -1, 2, 10, 0, 200, 100, 150, 0, 1, true, 210, 50, 8},
        ConvertCase{"x_left_clamped", 0, 100, -1, 2, 10, 0, 200, 100, -50, 0, 1, true, 10, 50, 4},
        ConvertCase{"x_on_right_edge", 0, 100, -1, 2, 10, 0, 200, 100, 100, 0, 1, false, 210, 50, 0},
        ConvertCase{"y_top", 0, 100, -1, 2, 10, 0, 200, 100, 0, 1, 1, false, 10, 0, 0},
        ConvertCase{"y_bottom", 0, 100, -1, 2, 10, 0, 200, 100, 0, -1, 1, false, 10, 100, 0},
        ConvertCase{"y_above", 0, 100, -1, 2, 10, 0, 200, 100, 0, 2, 1, false, 10, -50, 1},
        ConvertCase{"y_above_clamped", 0, 100, -1, 2, 10, 0, 200, 100, 0, 2, 1, true, 10, 0, 1},
        ConvertCase{"y_below_clamped", 0, 100, -1, 2, 10, 0, 200, 100, 0, -3, 1, true, 10, 100, 2},
        ConvertCase{"corner_outside", 0, 100, -1, 2, 10, 0, 200, 100, 150, 2, 1, false, 310, -50, 9},
        ConvertCase{"no_ranges", 0, 0, 0, 0, 10, 0, 200, 100, 5, 5, 1, false, 0, 0, 64},
        ConvertCase{"axis_zero", 0, 100, -1, 2, 10, 0, 200, 100, 50, 0, 0, false, 110, 0, 16},
        ConvertCase{"axis_zero_no_x", 0, 0, -1, 2, 10, 0, 200, 100, 50, 0, 0, false, 0, 0, 48},
        ConvertCase{"axis_negative", 0, 100, -1, 2, 10, 0, 200, 100, 50, 0, -2, false, 110, 0, 16},
        ConvertCase{"axis_beyond_tables", 0, 100, -1, 2, 10, 0, 200, 100, 50, 0, 5, false, 110, 0, 16},
        ConvertCase{"negative_width", 100, -100, -1, 2, 10, 0, 200, 100, 25, 0, 1, false, 160, 50, 0}),
    [](const testing::TestParamInfo<ConvertCase> &info) { return std::string(info.param.name); });

TEST(GraphConvert, RoundTripInsideViewport)
{
    clsGraph g;
    g.SetGraphRange(0, -0.0025, 0.005);
    g.SetGraphRange(1, -1.6, 3.2);
    g.SetViewPort(800, 400, 5475, 3035, false);
    for (double x : {-0.0025, -0.001, 0.0, 0.0013, 0.0025}) {
        for (double y : {-1.6, -0.3, 0.0, 1.1, 1.6}) {
            double xp = 0, yp = 0, xg = 0, yg = 0;
            ASSERT_EQ(g.ConvertToViewPoint(x, y, xp, yp, 1, false), 0);
            // Points on an edge may come back a rounding error outside; clamping keeps them on it.
            const int back = g.ConvertToGraphPoint(xp, yp, xg, yg, 1, true);
            EXPECT_EQ(back & ~(clsGraph::StatusAbove | clsGraph::StatusBelow | clsGraph::StatusLeft
                               | clsGraph::StatusRight),
                      0);
            EXPECT_NEAR(xg, x, 1e-12);
            EXPECT_NEAR(yg, y, 1e-12);
        }
    }
}

TEST(GraphConvert, ToGraphPointStatusAndZeroViewport)
{
    clsGraph g;
    g.SetGraphRange(0, 0, 100);
    g.SetGraphRange(1, -1, 2);
    g.SetViewPort(10, 0, 200, 100, false);
    double xg = 0, yg = 0;
    // Out-of-view points still convert when not clamped: (310, −50) gives graph (150, 2) with the
    // right and above bits set.
    EXPECT_EQ(g.ConvertToGraphPoint(310, -50, xg, yg, 1, false), 8 + 1);
    EXPECT_DOUBLE_EQ(xg, 150);
    EXPECT_DOUBLE_EQ(yg, 2);
    EXPECT_EQ(g.ConvertToGraphPoint(0, 150, xg, yg, 1, true), 4 + 2);
    EXPECT_DOUBLE_EQ(xg, 0);
    EXPECT_DOUBLE_EQ(yg, -1);

    // yg was −1 from the clamped call above, so the 0 expected here shows that a zero viewport
    // also resets the outputs.
    g.SetViewPort(10, 0, 0, 0, false);
    EXPECT_EQ(g.ConvertToGraphPoint(50, 50, xg, yg, 1, false), 64);
    EXPECT_EQ(xg, 0);
    EXPECT_EQ(yg, 0);
}

TEST(GraphState, RangeTablesGrowAndKeepEntries)
{
    clsGraph g;
    EXPECT_EQ(g.YAxisCount(), 1);
    g.SetGraphRange(1, -5, 10);
    // Setting axis 3 grows the table to three y axes; axis 2 is filled with zeros.
    g.SetGraphRange(3, 1, 2);
    ASSERT_EQ(g.YAxisCount(), 3);
    EXPECT_EQ(g.YBottom(1), -5);
    EXPECT_EQ(g.YHeight(1), 10);
    EXPECT_EQ(g.YBottom(2), 0);
    EXPECT_EQ(g.YHeight(2), 0);
    EXPECT_EQ(g.YBottom(3), 1);
    // A negative index changes nothing, and axis 0, the x range, keeps its zero defaults.
    g.SetGraphRange(-1, 7, 7); // ignored
    EXPECT_EQ(g.XLeft(), 0);
    EXPECT_EQ(g.XWidth(), 0);
}

TEST(GraphState, Defaults)
{
    clsGraph g;
    EXPECT_EQ(g.PaintTargetKind(), 0);
    EXPECT_EQ(g.GraphTypes(), std::vector<std::int32_t>{1});
    EXPECT_EQ(g.Element(0).Color, bwRGB(0, 0, 0));
    for (int e = 1; e < clsGraph::ElementCount; ++e) {
        EXPECT_EQ(g.Element(e).Color, bwRGB(255, 255, 255));
        EXPECT_EQ(g.Element(e).DrawWidth, 1.0f);
        EXPECT_EQ(g.Element(e).DrawStyle, 0);
        EXPECT_EQ(g.Element(e).DrawMode, 13);
    }
    const clsGraph::AxisFormat &f = g.Format(1);
    EXPECT_TRUE(f.IsVisible);
    EXPECT_FALSE(f.IsLogScale);
    EXPECT_EQ(f.FormatStr, "0.000");
    EXPECT_EQ(f.TicksMode, 1);
    EXPECT_EQ(f.GridLineMode, 0);
    EXPECT_EQ(f.MajorDivision, -1);

    // Element indices run from 0 to 17; indices outside that range are ignored and do not change
    // element 17.
    g.SetColor(18, bwRGB(1, 2, 3)); // outside 0..17: ignored
    g.SetColor(-1, bwRGB(1, 2, 3));
    g.SetColor(17, bwRGB(1, 2, 3), 2.5f, 1, 7);
    EXPECT_EQ(g.Element(17).Color, bwRGB(1, 2, 3));
    EXPECT_EQ(g.Element(17).DrawWidth, 2.5f);
    EXPECT_EQ(g.Element(17).DrawMode, 7);
}

} // namespace
