// What the scope display draws, checked on pictures painted through PaintSignal
// (as image export paints them) and on the window's own picture: the trace of a
// live 1 kHz sine against the grid, the trigger markers, the clipping warning,
// the view ports, and the printing colours.

#include "ScopeWindowFixture.h"

#include "../common/NullSurface.h"

#include "PainterSurface.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

using namespace scopetest;

namespace {

constexpr double kTpp = 15; // twips per pixel of the test pictures
const QColor kTraceGreen(0, 255, 0);
const QColor kMarker(0x7e, 0x61, 0xd8);

// Rows of column x painted exactly in `colour`.
std::vector<int> rowsOf(const QImage& image, int x, const QColor& colour)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour)
            rows.push_back(y);
    return rows;
}

// A colour of the general settings (red in the low byte).
QColor settingColour(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

bool anyNear(const std::vector<int>& rows, double y, double tolerance)
{
    for (int r : rows)
        if (std::abs(r - y) <= tolerance)
            return true;
    return false;
}

// Pixels of `colour` inside `box`.
int count(const QImage& image, const QRect& box, const QColor& colour)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// A surface that is neither a picture nor a print document.
class OddSurface final : public bw::test::NullSurface {
public:
    int drawn = 0;
    Kind kind() const override { return static_cast<Kind>(3); }
    void clear() override { ++drawn; }
    void drawLine(QPointF, QPointF) override { ++drawn; }
    void drawPolyline(const QPointF*, int) override { ++drawn; }
    void fillRect(const QRectF&, BwColor) override { ++drawn; }
    void drawImage(const QRectF&, const QImage&) override { ++drawn; }
    void drawText(const QString&) override { ++drawn; }
};

} // namespace

class ScopeDisplay : public ScopeWindow {
protected:
    // PaintSignal into a picture of `size` pixels, 15 twips each, as image export does.
    QImage paint(QSize size, GraphSurface::Kind kind = GraphSurface::Picture, bool controls = true)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterSurface surface(painter, kind, kTpp);
        window_->PaintSignal(surface, QRectF(0, 0, size.width() * kTpp, size.height() * kTpp), controls);
        return image;
    }

    // Main graph of such a picture, in twips, and the pixel of a time and voltage in it.
    QRectF mainGraph(QSize size) const
    {
        QRectF main, overview;
        bw::scope::LayoutViewPorts(QRectF(0, 0, size.width() * kTpp, size.height() * kTpp), dso_.CursorMode(),
                                   dso_.MeasurementsOn(), dso_.IsZoomWindowOn(), main, overview);
        return main;
    }
    QPointF at(QSize size, double seconds, double volts)
    {
        const QRectF g = mainGraph(size);
        const double vSpan = dso_.VerticalSpan();
        const double bottom = dso_.YPos() - vSpan / 2;
        return {(g.left() + (seconds - window_->WindowXPos()) / dso_.HorizontalSpan() * g.width()) / kTpp,
                (g.top() + (1 - (volts - bottom) / (1.001 * vSpan)) * g.height()) / kTpp};
    }
};

TEST_F(ScopeDisplay, TheLiveSineCrossesTheGridWhereItShould)
{
    connectUnit(7); // 1 kHz, 1 V amplitude
    dso_.SetTrigMode(1);
    dso_.SetHSpanIndex(3); // 1 ms/div, the trigger instant at the left edge
    dso_.SetVSpanIndex(2); // 0.5 V/div
    capture();
    const QSize size(1000, 600);
    const QImage image = paint(size);
    const QColor gridColour = settingColour(settings_.GridColour());
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // A grid line every millisecond, and the rising sine crossing 0 V on it.
        const QPointF zero = at(size, k * 0.001, 0);
        const int x = static_cast<int>(std::floor(zero.x()));
        const QRectF g = mainGraph(size);
        EXPECT_EQ(image.pixelColor(x, static_cast<int>(g.top() / kTpp) + 4), gridColour);
        bool crossed = false;
        for (int dx = -1; dx <= 1; ++dx)
            crossed = crossed || anyNear(rowsOf(image, x + dx, kTraceGreen), zero.y(), 2);
        EXPECT_TRUE(crossed);
        // The crest a quarter period later, two divisions up; the trough at three quarters.
        const QPointF crest = at(size, (k - 0.75) * 0.001, 1.0);
        const QPointF trough = at(size, (k - 0.25) * 0.001, -1.0);
        EXPECT_TRUE(anyNear(rowsOf(image, static_cast<int>(crest.x()), kTraceGreen), crest.y(), 2));
        EXPECT_TRUE(anyNear(rowsOf(image, static_cast<int>(trough.x()), kTraceGreen), trough.y(), 2));
        // Nothing green far from the sine in that column (one trace, no stray lines).
        for (int row : rowsOf(image, x, kTraceGreen))
            EXPECT_LT(std::abs(row - zero.y()), 12);
    }
}

TEST_F(ScopeDisplay, TriggerMarkerSitsAtTheTriggerLevel)
{
    connectUnit(7);
    dso_.SetHSpanIndex(3);
    dso_.SetVSpanIndex(2); // the view spans -2.5 V to 2.5 V
    dso_.SetTrigLevel(0.5);
    const QSize size(1000, 600);
    const int right = static_cast<int>(std::ceil(mainGraph(size).right() / kTpp));
    const QRect markerColumns(right + 2, 0, 8, size.height());

    QImage image = paint(size);
    std::vector<int> rows;
    for (int x = markerColumns.left(); x <= markerColumns.right(); ++x)
        for (int r : rowsOf(image, x, kMarker))
            rows.push_back(r);
    ASSERT_FALSE(rows.empty());
    const auto [lo, hi] = std::minmax_element(rows.begin(), rows.end());
    EXPECT_NEAR((*lo + *hi) / 2.0, at(size, 0, dso_.TrigLevel()).y(), 1.5);
    // An exported picture carries no level line across the graph...
    const int levelRow = static_cast<int>(std::lround(at(size, 0, dso_.TrigLevel()).y()));
    EXPECT_EQ(count(image, QRect(right - 400, levelRow - 1, 300, 3), kMarker), 0);
    // ...the window shows it while the level is being set.
    ASSERT_TRUE(window_->Overlays().trigLine);
    paintNow();
    const QImage screen = window_->Display()->grab().toImage();
    const QRectF g = window_->Placement().main;
    const QPointF level = pixelOf(0, dso_.TrigLevel());
    EXPECT_GT(count(screen, QRect(static_cast<int>(g.left() / kTpp) + 5, static_cast<int>(level.y()) - 1, 300, 3),
                    kMarker),
              250);

    // Above the view: "TrigTooHigh" with its top on the graph's top.
    dso_.SetTrigLevel(3);
    image = paint(size);
    rows.clear();
    for (int x = markerColumns.left(); x <= markerColumns.right(); ++x)
        for (int r : rowsOf(image, x, kMarker))
            rows.push_back(r);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(*std::min_element(rows.begin(), rows.end()), mainGraph(size).top() / kTpp, 2.5);
}

TEST_F(ScopeDisplay, ClippingWarningShowsWhileTheInputOverloads)
{
    connectUnit(8); // ringing beyond the input range
    ASSERT_TRUE(pumpUntil([&] { return window_->Overlays().clipping; }));
    const QSize size(1000, 600);
    const QRectF g = mainGraph(size);
    const QRect centre(static_cast<int>(g.center().x() / kTpp) - 150, static_cast<int>(g.center().y() / kTpp) - 10,
                       300, 20);
    const QColor red(255, 0, 0);
    EXPECT_GT(count(paint(size), centre, red), 100);

    ASSERT_TRUE(setHop("Sim.Scene", 2)); // a dial tone, well inside the range
    ASSERT_TRUE(pumpUntil([&] { return !window_->Overlays().clipping; }));
    EXPECT_EQ(count(paint(size), centre, red), 0);
}

TEST(ScopeLayout, ViewPortsMakeRoomForCursorsMeasurementsAndTheOverview)
{
    struct Case {
        int cursorMode;
        bool measurements, zoom;
        QRectF main, overview;
    };
    const QRectF area(0, 0, 6675, 4035);
    const Case cases[] = {
        {0, false, false, {800, 400, 5475, 3035}, {}},
        {0, true, false, {800, 400, 3475, 3035}, {}},  // measurements narrow it by 2000
        {2, false, false, {800, 800, 5475, 2635}, {}}, // cursors lower it by 400
        {0, false, true, {800, 1207, 5475, 2228}, {800, 400, 5475, 407}},
    };
    for (const Case& c : cases) {
        QRectF main, overview;
        bw::scope::LayoutViewPorts(area, c.cursorMode, c.measurements, c.zoom, main, overview);
        EXPECT_EQ(main, c.main) << c.cursorMode << c.measurements << c.zoom;
        EXPECT_EQ(overview, c.overview) << c.cursorMode << c.measurements << c.zoom;
    }
}

TEST_F(ScopeDisplay, PicturesGetTheDisplayColoursPrintDocumentsThePrintingColours)
{
    // A captured 1 kHz sine, offline.
    std::vector<double> samples(400);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(2 * M_PI * 1000 * static_cast<double>(i) / cls_DSO::kBaseRate);
    dso_.SetHSpanIndex(2);
    dso_.UpdateScopeSamples(samples, 1, true, 0, 1);
    const QSize size(800, 500);
    const QRectF g = mainGraph(size);
    const QRect inside(static_cast<int>(g.left() / kTpp) + 2, static_cast<int>(g.top() / kTpp) + 2,
                       static_cast<int>(g.width() / kTpp) - 4, static_cast<int>(g.height() / kTpp) - 4);

    const QImage picture = paint(size, GraphSurface::Picture);
    EXPECT_GT(count(picture, inside, settingColour(settings_.GlassColour())), inside.width() * inside.height() / 2);
    EXPECT_GT(count(picture, inside, settingColour(settings_.TraceColour())), 300);
    EXPECT_EQ(picture.pixelColor(2, 2), settingColour(settings_.BorderColour()));

    const QImage document = paint(size, GraphSurface::PrinterDocument);
    EXPECT_EQ(count(document, inside, settingColour(settings_.GlassColour())), 0);
    EXPECT_EQ(count(document, inside, settingColour(settings_.TraceColour())), 0);
    EXPECT_GT(count(document, inside, Qt::white), inside.width() * inside.height() / 2);
    EXPECT_GT(count(document, inside, Qt::black), 300);
    EXPECT_GT(count(document, inside, QColor(180, 180, 180)), 300);
    EXPECT_EQ(document.pixelColor(2, 2), QColor(Qt::white)); // the page is not cleared

    OddSurface odd;
    window_->PaintSignal(odd, QRectF(0, 0, 9000, 6000), true);
    EXPECT_EQ(odd.drawn, 0);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, "Error Uknown paint object");
}
