// The spectrum display painted into off-screen images and probed by pixel: where
// the spectrum lands, silent bins, the plot's top edge with and without cursors,
// the cursor markers on the screen and in an exported image, and the window's
// repaint of what a new spectrum changes.

#include "PainterSurface.h"
#include "SpectrumPainter.h"
#include "SpectrumScreen.h"
#include "clsGraph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>

using bw::SpectrumScene;
using bw::SpectrumTarget;

namespace {

constexpr double kTwips = 15; // paint units per pixel, as on a 96 dpi screen
constexpr double kBin = 78125.0 / 2048; // bin width at decimation rate 1
const QColor kTrace(0, 255, 0);
const QColor kGlass(63, 63, 63);

// 1024 bins as the unit sends them at decimation rate 1 around `centre`, all at
// `floor` dBV; returns the index of the bin nearest `peakHz`, set to `peakDbv`.
bw::SignalArray fullRateSpectrum(double centre, double floor, double peakHz, double peakDbv, std::size_t* peakBin)
{
    bw::SignalArray s(1024);
    const double first = centre - 512 * kBin;
    for (std::size_t i = 0; i < s.size(); ++i) {
        s.x[i] = first + static_cast<double>(i) * kBin;
        s.y[i] = floor;
    }
    const auto k = static_cast<std::size_t>(std::lround((peakHz - first) / kBin));
    s.y[k] = peakDbv;
    if (peakBin)
        *peakBin = k;
    return s;
}

// The analyzer at full span (35000 Hz around 17500 Hz), 0 dBV at the top, 10 dB per division.
SpectrumScene fullSpanScene(const bw::SignalArray& spectrum)
{
    SpectrumScene s;
    s.spectrum = &spectrum;
    s.displayCenter = s.signalCenter = 17500;
    s.hSpan = 35000;
    s.hDivisionWidth = 5000;
    s.vref = 0;
    s.vSpan = 100;
    s.windowType = 1;
    s.scaleTexts = {"Vref: 0.0 dBV", "VScale: 10.0 dB/Div", "Center: 17.500 kHz", "Span: 35.000 kHz",
                    "Sweep: 6.6 ms", ""};
    return s;
}

struct Painted {
    QImage image;
    bw::SpectrumLayout layout;
    QRect plot; // pixels
};

Painted paint(const SpectrumScene& scene, SpectrumTarget target, QSize size = {1200, 800})
{
    Painted p{QImage(size, QImage::Format_RGB32), {}, {}};
    p.image.fill(Qt::white);
    QPainter painter(&p.image);
    PainterSurface surface(painter, GraphSurface::Picture, kTwips);
    clsGraph graph;
    p.layout = bw::PaintSpectrum(graph, surface, QRectF(0, 0, size.width() * kTwips, size.height() * kTwips),
                                 target, scene, kTwips);
    const QRectF r = p.layout.plot;
    p.plot = QRect(QPoint(static_cast<int>(std::floor(r.left() / kTwips)), static_cast<int>(std::floor(r.top() / kTwips))),
                   QPoint(static_cast<int>(std::floor(r.right() / kTwips)), static_cast<int>(std::floor(r.bottom() / kTwips))));
    return p;
}

int countColour(const QImage& image, QRect area, const QColor& colour)
{
    area = area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

// The highest trace pixel stands in the column and row of the 1 kHz bin.
TEST(SpectrumDisplay, PeakLandsAtItsColumnAndLevel)
{
    std::size_t k = 0;
    const bw::SignalArray spectrum = fullRateSpectrum(17500, -80, 1000, -3, &k);
    const Painted p = paint(fullSpanScene(spectrum), SpectrumTarget::Screen);

    QPoint top(-1, p.image.height());
    for (int x = p.plot.left(); x <= p.plot.right(); ++x)
        for (int y = p.plot.top(); y < top.y(); ++y)
            if (p.image.pixelColor(x, y) == kTrace) {
                top = {x, y};
                break;
            }
    const QRectF plot = p.layout.plot;
    const double expectedX = (plot.left() + (spectrum.x[k] - 0) / 35000 * plot.width()) / kTwips;
    const double expectedY = (plot.top() + 3 / 100.1 * plot.height()) / kTwips;
    EXPECT_NEAR(top.x(), expectedX, 1.0);
    EXPECT_NEAR(top.y(), expectedY, 1.0);
    // Bins outside the set band (below 0 Hz, above 35000 Hz) stay off the plot.
    EXPECT_EQ(countColour(p.image, QRect(0, 0, p.plot.left(), p.image.height()), kTrace), 0);
    EXPECT_EQ(countColour(p.image, QRect(p.plot.right() + 1, 0, 40, p.image.height()), kTrace), 0);
}

// Silent bins (minus infinity, or the -250 dBV the model gives a zero value) lie
// on the plot's bottom edge: a peak among them rises from the edge and falls back
// to it, the trace unbroken, and nothing lands below the plot.
TEST(SpectrumDisplay, SilentBinsLieOnTheBottomEdge)
{
    for (const double silent : {-std::numeric_limits<double>::infinity(), -250.0}) {
        SCOPED_TRACE(silent);
        std::size_t k = 0;
        const bw::SignalArray spectrum = fullRateSpectrum(17500, silent, 9000, -40, &k);
        const Painted p = paint(fullSpanScene(spectrum), SpectrumTarget::Screen);
        const QRectF plot = p.layout.plot;
        const int x = static_cast<int>(std::floor((plot.left() + spectrum.x[k] / 35000 * plot.width()) / kTwips));
        const int peakY = static_cast<int>(std::lround((plot.top() + 40 / 100.1 * plot.height()) / kTwips));
        for (int y = peakY + 1; y < p.plot.bottom(); ++y)
            ASSERT_EQ(p.image.pixelColor(x, y), kTrace) << "gap at row " << y;
        EXPECT_EQ(countColour(p.image, QRect(0, p.plot.bottom() + 1, p.image.width(), 60), kTrace), 0);
        // Away from the peak the glass is untouched above the edge.
        EXPECT_EQ(countColour(p.image, QRect(p.plot.left() + 1, p.plot.top() + 1, x - p.plot.left() - 3,
                                             p.plot.height() - 3),
                              kTrace),
                  0);
    }
}

// Turning the cursors on moves the plot's top edge from 300 to 950 twips.
TEST(SpectrumDisplay, CursorsMoveThePlotTopDown)
{
    const bw::SignalArray spectrum = fullRateSpectrum(17500, -80, 1000, -3, nullptr);
    SpectrumScene scene = fullSpanScene(spectrum);
    scene.colours.scale = bwRGB(255, 0, 255); // the frame, told apart from the grid
    for (const bool cursorsOn : {false, true}) {
        scene.cursorsOn = cursorsOn;
        const Painted p = paint(scene, SpectrumTarget::Screen);
        const int topRow = static_cast<int>(std::lround((cursorsOn ? 950 : 300) / kTwips));
        const int x = p.plot.center().x() + 3;
        EXPECT_EQ(p.image.pixelColor(x, topRow), QColor(255, 0, 255)) << cursorsOn;
        EXPECT_NE(p.image.pixelColor(x, topRow - 2), QColor(255, 0, 255)) << cursorsOn;
        // The reference and scale texts stack with the cursors on, stand side by side without.
        const auto& vref = p.layout.settingText[0];
        const auto& vscale = p.layout.settingText[1];
        EXPECT_EQ(vscale.top() > vref.bottom(), cursorsOn);
        EXPECT_EQ(vscale.left() > vref.right(), !cursorsOn);
    }
}

// The clipping warning stands in red in the middle of the plot, over the trace.
TEST(SpectrumDisplay, ClippingWarningInTheMiddleOfThePlot)
{
    const bw::SignalArray spectrum = fullRateSpectrum(17500, -80, 1000, -3, nullptr);
    SpectrumScene scene = fullSpanScene(spectrum);
    const auto redPixels = [](const Painted& p) {
        int n = 0;
        const QRect middle = QRect(0, 0, p.plot.width() / 2, p.plot.height() / 4).translated(
            p.plot.center() - QPoint(p.plot.width() / 4, p.plot.height() / 8));
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QColor c = p.image.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    EXPECT_EQ(redPixels(paint(scene, SpectrumTarget::Screen)), 0);
    scene.clipping = true;
    const Painted p = paint(scene, SpectrumTarget::Screen);
    EXPECT_GT(redPixels(p), 100);
    EXPECT_NEAR(p.layout.clipWarning.center().x(), p.layout.plot.center().x(), 1);
    EXPECT_NEAR(p.layout.clipWarning.center().y(), p.layout.plot.center().y(), 1);
}

// A cursor left of the plot: the screen shows its "early" handle at the left
// edge and no line; an exported image shows neither. A cursor on the plot gets
// its line (B printed in a lighter green) and its level mark.
TEST(SpectrumDisplay, CursorMarkersOnScreenAndInImages)
{
    const bw::SignalArray spectrum = fullRateSpectrum(2000, -80, 2000, -20, nullptr);
    SpectrumScene scene = fullSpanScene(spectrum);
    scene.displayCenter = scene.signalCenter = 2000;
    scene.hSpan = 1562.5;
    scene.hDivisionWidth = 200;
    scene.cursorsOn = true;
    scene.cursorFreq = {100, 2000};
    scene.cursorLevel = {100, -20};
    scene.cursorValid = {false, true};
    scene.cursorTexts = {"A: -- dBV  @ 100 Hz", "B: -20.0 dBV  @ 2000 Hz", "V = -- dB", "F = 1900 Hz", "Vab= -- ",
                         "Max: -20.0 dBV @2000 Hz"};

    const Painted screen = paint(scene, SpectrumTarget::Screen);
    EXPECT_EQ(screen.layout.handleKey[0], "VCursorAEarly");
    EXPECT_EQ(screen.layout.handle[0].center().x(), screen.layout.plot.left());
    EXPECT_EQ(screen.layout.handleKey[1], "VCursorB");
    const int bx = static_cast<int>(std::floor(screen.layout.cursorPoint[1].x() / kTwips));
    const int midRow = screen.plot.top() + screen.plot.height() / 4;
    EXPECT_EQ(screen.image.pixelColor(bx, midRow), QColor(0, 128, 0));
    // no red line anywhere on the plot (cursor A is off it)
    EXPECT_EQ(countColour(screen.image, screen.plot.adjusted(1, 1, -1, -1), QColor(255, 0, 0)), 0);
    // the early handle is drawn above the plot at its left edge
    const QRect handle = QRectF(screen.layout.handle[0].topLeft() / kTwips, screen.layout.handle[0].size() / kTwips)
                             .toAlignedRect();
    EXPECT_GT(countColour(screen.image, handle, QColor(0xe0, 0, 0)), 10);

    const Painted image = paint(scene, SpectrumTarget::PictureWithControls);
    EXPECT_EQ(image.image.pixelColor(bx, midRow), QColor(0, 153, 51));
    EXPECT_EQ(countColour(image.image, handle, QColor(0xe0, 0, 0)), 0);
    // B's level mark: 75 twips either side of its line at -20 dBV
    const int markRow = static_cast<int>(std::floor(image.layout.cursorPoint[1].y() / kTwips));
    EXPECT_EQ(image.image.pixelColor(bx - 4, markRow), QColor(0, 153, 51));
    EXPECT_EQ(image.image.pixelColor(bx + 4, markRow), QColor(0, 153, 51));

    // Without the controls an image holds the graph alone: no cursor line.
    const Painted bare = paint(scene, SpectrumTarget::Picture);
    EXPECT_NE(bare.image.pixelColor(bx, midRow), QColor(0, 153, 51));
}

// The window's frame, brought up to date step by step, against the whole display
// drawn afresh: equal after every change, the changed part holding every pixel
// that differs from the frame before, and a change of one bin repainting a small
// part of the display (one device pixel a pixel). The changes reach the overlay (a bin under a cursor's
// line and under the maximum marker, a moved marker), the plot's edges (the first
// and last bins, a bin above the top, silent and damaged bins) and everything;
// then random ones, by up to the whole height and by under a pixel. On a screen of
// 1 and of 2 device pixels per pixel, and on a small display, where a bin is
// about half a pixel wide (lines shorter than a pixel draw nothing there).
struct RepaintScreen {
    double dpr;
    QSize logical;
};
void PrintTo(const RepaintScreen& s, std::ostream* os)
{
    *os << s.logical.width() << "x" << s.logical.height() << " at " << s.dpr;
}
class SpectrumRepaint : public testing::TestWithParam<RepaintScreen> {};

TEST_P(SpectrumRepaint, WhatChangedGivesTheWholeDisplaysPixels)
{
    const double dpr = GetParam().dpr;
    const QSize logical = GetParam().logical;
    const QSize device = logical * dpr;
    const QRectF area(0, 0, logical.width() * kTwips, logical.height() * kTwips);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(-85, 4);
    bw::SignalArray spectrum = fullRateSpectrum(17500, -85, 1000, -20, nullptr);
    for (double& y : spectrum.y)
        y = y > -30 ? y : noise(random);
    SpectrumScene scene = fullSpanScene(spectrum);
    scene.cursorsOn = true;
    scene.cursorFreq = {350, 1000};
    scene.cursorLevel = {-60, -20};
    scene.cursorValid = {true, true};
    scene.cursorTexts = {"A: -60.0 dBV  @ 350 Hz", "B: -20.0 dBV  @ 1000 Hz", "V = 40.0 dB", "F = 650 Hz",
                         "Vab= -19.9 dBV", "Max: -20.0 dBV @1000 Hz"};
    scene.maxFindOn = true;
    scene.maxFreq = 1000;
    scene.maxLevel = -20;
    const auto bin = [&](double hz) { return static_cast<std::size_t>(std::lround((hz - spectrum.x[0]) / kBin)); };

    bw::SpectrumScreen screen;
    clsGraph graph;
    QImage before;
    const auto step = [&](const char* change, bool small) {
        const QRegion changed = screen.render(graph, device, dpr, area, scene, kTwips);
        const QImage& frame = screen.frame();
        QImage whole(device, QImage::Format_RGB32);
        whole.setDevicePixelRatio(dpr);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            PainterSurface surface(painter, GraphSurface::Picture, kTwips);
            clsGraph fresh;
            bw::PaintSpectrum(fresh, surface, area, SpectrumTarget::Screen, scene, kTwips);
        }
        int wrong = 0, outside = 0;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x) {
                wrong += frame.pixel(x, y) != whole.pixel(x, y);
                outside += !before.isNull() && frame.pixel(x, y) != before.pixel(x, y)
                           && !changed.contains(QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr)));
            }
        EXPECT_EQ(wrong, 0) << "after " << change;
        EXPECT_EQ(outside, 0) << "pixels changed outside the changed part after " << change;
        long changedArea = 0;
        for (const QRect& r : changed)
            changedArea += static_cast<long>(r.width()) * r.height();
        if (small && dpr == 1 && logical.width() >= 1000) // on a finer screen the plot is drawn again whole
            EXPECT_LT(changedArea, logical.width() * logical.height() / 20) << change;
        before = frame.copy();
    };

    step("the first spectrum", false);
    const struct {
        const char* change;
        std::function<void()> make;
        bool small;
    } steps[] = {
        {"one bin in the middle", [&] { spectrum.y[500] += 9; }, true},
        {"a bin under cursor A's line", [&] { spectrum.y[bin(350)] = -40; }, true},
        {"the bin under the maximum marker", [&] { spectrum.y[bin(1000)] = -25; }, true},
        {"the first and the last bin", [&] { spectrum.y.front() = -30, spectrum.y.back() = -30; }, true},
        {"a bin above the top", [&] { spectrum.y[700] = 12; }, true},
        {"a silent bin and a damaged one",
         [&] { spectrum.y[300] = -std::numeric_limits<double>::infinity(), spectrum.y[310] = std::nan(""); }, true},
        {"the damaged bin mended", [&] { spectrum.y[310] = -80; }, true},
        {"the maximum marker moved", [&] { scene.maxFreq = 20000, scene.maxLevel = -50; }, false},
        {"a readout", [&] { scene.cursorTexts.cursorA = "A: -41.0 dBV  @ 350 Hz"; }, false},
        {"a run of 50 bins", [&] { for (std::size_t i = 600; i < 650; ++i) spectrum.y[i] -= 3; }, false},
        {"every bin", [&] { for (double& y : spectrum.y) y += 1; }, false},
        {"nothing", [] {}, true},
    };
    for (const auto& s : steps) {
        s.make();
        step(s.change, s.small);
    }
    // Then as a unit's spectra go: a few bins anywhere, to any level up to the
    // whole height, or by under a pixel (0.125 dB).
    std::uniform_int_distribution<std::size_t> anyBin(0, spectrum.size() - 1);
    std::uniform_real_distribution<double> anyLevel(-110, 5), nudge(-0.15, 0.15);
    for (int n = 0; n < 60; ++n) {
        for (int k = n % 5; k >= 0; --k) {
            const std::size_t b = anyBin(random);
            spectrum.y[b] = n % 2 ? anyLevel(random) : spectrum.y[b] + nudge(random);
        }
        step("a few bins anywhere", true);
    }
    EXPECT_EQ(screen.backdropsDrawn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, SpectrumRepaint,
                         testing::Values(RepaintScreen{1, {1200, 800}}, RepaintScreen{2, {600, 400}},
                                         RepaintScreen{1, {500, 320}}));
