// DrawThinPolyline against QPainter::drawPolyline: the same pixels for every kind
// of polyline a trace or a marker can be, and nothing drawn in a state it does not
// cover.

#include "ThinPolyline.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr QSize kImage{97, 61};

using Points = std::vector<QPointF>;

// Polylines of one kind, from a seed.
struct Kind {
    const char *name;
    std::function<Points(std::mt19937 &)> make;
};

double uniform(std::mt19937 &rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        // A trace thinned to a few points per pixel column, as the graph draws it.
        {"dense trace",
         [](std::mt19937 &rng) {
             Points p;
             double y = uniform(rng, 0, kImage.height());
             for (double x = uniform(rng, -3, 3); x < kImage.width() + 3; x += uniform(rng, 0.05, 1.2)) {
                 y = std::clamp(y + uniform(rng, -6, 6), -4.0, kImage.height() + 4.0);
                 p.emplace_back(x, y);
             }
             return p;
         }},
        // Long segments in every direction, many of them cut at the device's edges.
        {"long segments",
         [](std::mt19937 &rng) {
             Points p;
             const int n = std::uniform_int_distribution<int>(2, 9)(rng);
             for (int i = 0; i < n; ++i)
                 p.emplace_back(uniform(rng, -40, kImage.width() + 40), uniform(rng, -40, kImage.height() + 40));
             return p;
         }},
        // Steps shorter than a pixel: segments that draw nothing and carry their start on.
        {"tiny steps",
         [](std::mt19937 &rng) {
             Points p{{uniform(rng, 5, 90), uniform(rng, 5, 55)}};
             for (int i = 0; i < 40; ++i)
                 p.emplace_back(p.back() + QPointF(uniform(rng, -0.7, 0.7), uniform(rng, -0.7, 0.7)));
             return p;
         }},
        // Points on pixel corners and centres: the rounding of exact halves.
        {"grid points",
         [](std::mt19937 &rng) {
             Points p;
             for (int i = 0; i < 12; ++i)
                 p.emplace_back(std::uniform_int_distribution<int>(-4, 2 * kImage.width() + 4)(rng) / 2.0,
                                std::uniform_int_distribution<int>(-4, 2 * kImage.height() + 4)(rng) / 2.0);
             return p;
         }},
        // Horizontal and vertical runs turning back on themselves.
        {"axis turns",
         [](std::mt19937 &rng) {
             Points p{{uniform(rng, 10, 80), uniform(rng, 10, 50)}};
             for (int i = 0; i < 14; ++i) {
                 const double d = uniform(rng, -20, 20);
                 p.emplace_back(i % 2 ? p.back() + QPointF(d, 0) : p.back() + QPointF(0, d));
             }
             return p;
         }},
        // Ending where it began: a closed outline, drawn without caps.
        {"closed",
         [](std::mt19937 &rng) {
             Points p;
             for (int i = 0; i < 6; ++i)
                 p.emplace_back(uniform(rng, 0, kImage.width()), uniform(rng, 0, kImage.height()));
             p.push_back(p.front());
             return p;
         }},
    };
    return all;
}

QImage blank(QImage::Format format)
{
    QImage image(kImage, format);
    image.fill(QColor(10, 20, 30));
    return image;
}

// Sets the pen and shift a case draws with.
struct PenSetup {
    double width;
    Qt::PenCapStyle cap;
    QPointF shift;
    QRect clip; // the painter's clip, in its shifted coordinates (none when null)
};

// The pixels where two images differ (the first few), for failure messages.
std::string differences(const QImage &a, const QImage &b)
{
    std::string text;
    int shown = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && shown++ < 8)
                text += " (" + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y) & 0xffffff) + " vs " + std::to_string(b.pixel(x, y) & 0xffffff) + ")";
    return text;
}

void prepare(QPainter &painter, const PenSetup &s)
{
    painter.setPen(QPen(QColor(40, 230, 120), s.width, Qt::SolidLine, s.cap));
    painter.translate(s.shift);
    if (!s.clip.isNull())
        painter.setClipRect(s.clip);
}

} // namespace

TEST(ThinPolyline, LightsThePixelsQPainterLights)
{
    const PenSetup setups[] = {{0, Qt::SquareCap, {}},
                            {1, Qt::SquareCap, {}},
                            {1, Qt::FlatCap, {}},
                            {0, Qt::RoundCap, {3, -2}},
                            {1, Qt::SquareCap, {0.25, 0.75}},
                            {1, Qt::SquareCap, {2, 3}, QRect(9, 7, 41, 29)},
                            {0, Qt::FlatCap, {}, QRect(-5, 20, 300, 1)}};
    for (const Kind &kind : kinds())
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
            for (const PenSetup &setup : setups)
                for (unsigned seed = 1; seed <= 200; ++seed) {
                    std::mt19937 rng(seed);
                    const Points points = kind.make(rng);
                    QImage fast = blank(format), reference = blank(format);
                    {
                        QPainter painter(&fast);
                        prepare(painter, setup);
                        ASSERT_TRUE(DrawThinPolyline(painter, points.data(), static_cast<int>(points.size())));
                    }
                    {
                        QPainter painter(&reference);
                        prepare(painter, setup);
                        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
                    }
                    ASSERT_EQ(fast, reference) << differences(fast, reference) << ": " << kind.name << ", seed " << seed << ", width " << setup.width
                                               << ", cap " << setup.cap << ", shift " << setup.shift.x() << ","
                                               << setup.shift.y();
                }
}

// Kept to several rectangles at once (columns apart, or overlapping, in any
// order): the pixels QPainter lights with the painter clipped to their union.
TEST(ThinPolyline, KeepsToTheRectanglesItIsGiven)
{
    for (const Kind &kind : kinds())
        for (unsigned seed = 1; seed <= 100; ++seed) {
            std::mt19937 rng(seed);
            const Points points = kind.make(rng);
            std::vector<QRect> within;
            const int count = std::uniform_int_distribution<int>(1, 6)(rng);
            for (int i = 0; i < count; ++i) {
                const int x = std::uniform_int_distribution<int>(-5, kImage.width())(rng);
                const int y = std::uniform_int_distribution<int>(-5, kImage.height())(rng);
                within.emplace_back(x, y, std::uniform_int_distribution<int>(1, 30)(rng),
                                    std::uniform_int_distribution<int>(1, 40)(rng));
            }
            if (seed % 2) // side by side, sharing no column
                for (std::size_t i = 0; i < within.size(); ++i)
                    within[i].moveLeft(static_cast<int>(i) * 16 - 3), within[i].setWidth(1 + within[i].width() % 15);
            QRegion region;
            for (const QRect &r : within)
                region += r;
            QImage fast = blank(QImage::Format_RGB32), reference = blank(QImage::Format_RGB32);
            {
                QPainter painter(&fast);
                painter.setPen(QPen(Qt::yellow, 1));
                ASSERT_TRUE(DrawThinPolyline(painter, points.data(), static_cast<int>(points.size()), within));
            }
            {
                QPainter painter(&reference);
                painter.setPen(QPen(Qt::yellow, 1));
                painter.setClipRegion(region);
                painter.drawPolyline(points.data(), static_cast<int>(points.size()));
            }
            ASSERT_EQ(fast, reference) << differences(fast, reference) << ": " << kind.name << ", seed " << seed;
        }
}

namespace {

// A widget painting one polyline, fast or through QPainter.
class PolylineWidget : public QWidget {
public:
    PolylineWidget(Points points, bool fast) : points_(std::move(points)), fast_(fast)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kImage);
    }
    bool drew = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(QPen(Qt::yellow, 1));
        if (fast_)
            drew = DrawThinPolyline(painter, points_.data(), static_cast<int>(points_.size()));
        else
            painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }

private:
    Points points_;
    bool fast_;
};

} // namespace

// A repaint of part of a widget: the pixels outside the part stay, and a line
// crossing its edge lights inside it what it lights when the whole is painted.
TEST(ThinPolyline, KeepsToTheRegionBeingRepainted)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        const Points points = kinds()[1].make(rng);
        PolylineWidget fast(points, true), reference(points, false);
        QImage a = blank(QImage::Format_RGB32), b = blank(QImage::Format_RGB32);
        const QRegion part(QRect(13, 9, 51, 37));
        fast.render(&a, QPoint(), part);
        reference.render(&b, QPoint(), part);
        ASSERT_TRUE(fast.drew);
        ASSERT_EQ(a, b) << differences(a, b) << ": seed " << seed;
    }
}

TEST(ThinPolyline, LeavesOtherStatesToQPainter)
{
    const Points points{{3, 4}, {50, 30}, {20, 50}};
    const std::vector<std::pair<const char *, std::function<void(QPainter &)>>> states = {
        {"antialiased", [](QPainter &p) { p.setRenderHint(QPainter::Antialiasing); }},
        {"dashed", [](QPainter &p) { p.setPen(QPen(Qt::white, 1, Qt::DashLine)); }},
        {"two pixels wide", [](QPainter &p) { p.setPen(QPen(Qt::white, 2)); }},
        {"half a pixel wide", [](QPainter &p) { p.setPen(QPen(Qt::white, 0.5)); }},
        {"translucent", [](QPainter &p) { p.setPen(QPen(QColor(255, 255, 255, 128), 1)); }},
        {"scaled", [](QPainter &p) { p.scale(2, 2); }},
        {"clipped to two rectangles",
         [](QPainter &p) { p.setClipRegion(QRegion(5, 5, 20, 20) + QRegion(40, 30, 10, 10)); }},
        {"xor", [](QPainter &p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"half opaque", [](QPainter &p) { p.setOpacity(0.5); }},
    };
    for (const auto &[name, set] : states) {
        QImage image = blank(QImage::Format_RGB32);
        const QImage before = image;
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 1));
        set(painter);
        EXPECT_FALSE(DrawThinPolyline(painter, points.data(), 3)) << name;
        painter.end();
        EXPECT_EQ(image, before) << name;
    }
    QImage indexed(kImage, QImage::Format_RGB16);
    QPicture picture;
    for (QPaintDevice *device : std::initializer_list<QPaintDevice *>{&indexed, &picture}) {
        QPainter painter(device);
        painter.setPen(QPen(Qt::white, 1));
        EXPECT_FALSE(DrawThinPolyline(painter, points.data(), 3)) << device->devType();
    }
}
