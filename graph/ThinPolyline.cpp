#include "ThinPolyline.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The direction a segment is walked in. A segment that turns back along the axis
// of the one before starts half a pixel early.
enum Direction : int {
    NoDirection = 0,
    TopToBottom = 1,
    BottomToTop = 2,
    LeftToRight = 4,
    RightToLeft = 8,
    VerticalAxis = TopToBottom | BottomToTop,
    HorizontalAxis = LeftToRight | RightToLeft,
};

// Half-pixel extensions of a segment's ends (the pen's square or round cap).
enum Caps : int { CapBegin = 1, CapEnd = 2 };

int swapCaps(int caps)
{
    return ((caps & CapBegin) << 1) | ((caps & CapEnd) >> 1);
}

struct Pixel {
    int x, y;
    bool operator==(const Pixel &) const = default;
};

// No pixel: the walk starts afresh (a polyline's start, an end cut off).
constexpr int kNoPixel = INT_MIN;

// A device coordinate in 26.6 fixed point, truncated.
int fixed6(double v)
{
    return static_cast<int>(v * 64.);
}

// Walks segments over 32-bit pixels as QPainter's aliased thin pen does: each one
// along its longer axis a pixel a step, the shorter axis following in 16.16 fixed
// point; the pixels where two segments meet are kept apart from the walk, so that
// none is drawn twice and a turn leaves no gap.
class SegmentWalker {
public:
    // The pixels are kept to `clip`: rectangles in the order of their left edges
    // (looked up by their columns when no two share one).
    SegmentWalker(std::uint32_t *pixels, qsizetype pixelsPerLine, const QRect &device, std::span<const QRect> clip,
                  std::uint32_t colour)
        : pixels_(pixels), pixelsPerLine_(pixelsPerLine), clip_(clip), colour_(colour),
          apart_(std::adjacent_find(clip.begin(), clip.end(),
                                    [](const QRect &a, const QRect &b) { return a.right() >= b.left(); })
                 == clip.end()),
          // Lines are cut a pixel beyond the device, the same on every part of it.
          xMin_(device.left() - 1), xMax_(device.right() + 2), yMin_(device.top() - 1), yMax_(device.bottom() + 2)
    {
    }

    // Draws the segment from (x1, y1) to (x2, y2) in device coordinates. Returns
    // false when it was shorter than a pixel and drew nothing: the next segment
    // then starts where this one started.
    bool segment(double x1, double y1, double x2, double y2, int caps)
    {
        const bool pixelLong = std::abs(x2 - x1) + std::abs(y2 - y1) >= 1.0;
        if (cutToDevice(x1, y1, x2, y2))
            return true;
        const Ends e{fixed6(x1), fixed6(y1), fixed6(x2), fixed6(y2)};
        if (e.steep())
            return walk<true>(e.y1, e.x1, e.y2, e.x2, caps) || pixelLong;
        if (e.x1 == e.x2)
            return true;
        return walk<false>(e.x1, e.y1, e.x2, e.y2, caps) || pixelLong;
    }

    // A closed outline: its first segment joins the last one, which ends where the
    // first begins. Sets the last pixel and direction as if that segment had been
    // drawn, without drawing it.
    void joinTo(double x1, double y1, double x2, double y2)
    {
        last_.x = kNoPixel;
        if (cutToDevice(x1, y1, x2, y2))
            return;
        const Ends e{fixed6(x1), fixed6(y1), fixed6(x2), fixed6(y2)};
        if (e.steep())
            end<true>(e.y1, e.x1, e.y2, e.x2);
        else if (e.x1 != e.x2)
            end<false>(e.x1, e.y1, e.x2, e.y2);
    }

private:
    // Cuts the segment to the device's bounds; true when nothing of it is left. An
    // end that is cut off is no end another segment can join.
    bool cutToDevice(double &x1, double &y1, double &x2, double &y2)
    {
        if (x1 < xMin_) {
            if (x2 <= xMin_)
                return away();
            y1 += (y2 - y1) / (x2 - x1) * (xMin_ - x1);
            x1 = xMin_;
        } else if (x1 > xMax_) {
            if (x2 >= xMax_)
                return away();
            y1 += (y2 - y1) / (x2 - x1) * (xMax_ - x1);
            x1 = xMax_;
        }
        if (x2 < xMin_) {
            last_.x = kNoPixel;
            y2 += (y2 - y1) / (x2 - x1) * (xMin_ - x2);
            x2 = xMin_;
        } else if (x2 > xMax_) {
            last_.x = kNoPixel;
            y2 += (y2 - y1) / (x2 - x1) * (xMax_ - x2);
            x2 = xMax_;
        }
        if (y1 < yMin_) {
            if (y2 <= yMin_)
                return away();
            x1 += (x2 - x1) / (y2 - y1) * (yMin_ - y1);
            y1 = yMin_;
        } else if (y1 > yMax_) {
            if (y2 >= yMax_)
                return away();
            x1 += (x2 - x1) / (y2 - y1) * (yMax_ - y1);
            y1 = yMax_;
        }
        if (y2 < yMin_) {
            last_.x = kNoPixel;
            x2 += (x2 - x1) / (y2 - y1) * (yMin_ - y2);
            y2 = yMin_;
        } else if (y2 > yMax_) {
            last_.x = kNoPixel;
            x2 += (x2 - x1) / (y2 - y1) * (yMax_ - y2);
            y2 = yMax_;
        }
        return false;
    }

    bool away()
    {
        last_.x = kNoPixel;
        return true;
    }

    // A segment's ends in 26.6 fixed point; steep when it is taller than wide.
    struct Ends {
        int x1, y1, x2, y2;
        bool steep() const { return std::abs(x2 - x1) < std::abs(y2 - y1); }
    };

    // The walk of a segment along its major axis `a` (y of a steep segment, x of a
    // flat one), its minor axis `b` following: the pixels a .. aEnd - 1, b (16.16)
    // at pixel a, and its step per pixel.
    struct Walk {
        int a, aEnd;
        std::int64_t b, step;
        int direction;
        bool backwards;
    };

    template <bool Steep> static Walk start(int &a1, int &b1, int &a2, int &b2)
    {
        Walk w{};
        w.direction = Steep ? TopToBottom : LeftToRight;
        if (a1 > a2) {
            w.backwards = true;
            std::swap(a1, a2);
            std::swap(b1, b2);
            w.direction = Steep ? BottomToTop : RightToLeft;
        }
        w.step = (std::int64_t(b2 - b1) * 65536) / (a2 - a1);
        w.b = std::int64_t(b1) * 1024;
        return w;
    }

    // The minor axis at the centre of the walk's first pixel.
    static void place(Walk &w, int a1)
    {
        w.b += ((std::int64_t(w.a) * 64 + (w.step > 0 ? 32 : 0) - a1) * w.step) >> 6;
    }

    // The end pixel and direction of a segment, as if it had been drawn without caps.
    template <bool Steep> void end(int a1, int b1, int a2, int b2)
    {
        Walk w = start<Steep>(a1, b1, a2, b2);
        w.a = (a1 + 32) >> 6;
        w.aEnd = (a2 + 32) >> 6;
        if (w.a == w.aEnd)
            return;
        place(w, a1);
        last_ = w.backwards ? at<Steep>(w.a, w.b) : at<Steep>(w.aEnd - 1, w.b + (w.aEnd - w.a - 1) * w.step);
        lastDirection_ = w.direction;
        lastAxisAligned_ = std::abs(w.step) < (1 << 14);
    }

    // Draws a segment from its 26.6 fixed-point ends, major axis first. Returns
    // whether it drew.
    template <bool Steep> bool walk(int a1, int b1, int a2, int b2, int caps)
    {
        Walk w = start<Steep>(a1, b1, a2, b2);
        if (w.backwards)
            caps = swapCaps(caps);
        if ((lastDirection_ ^ (Steep ? VerticalAxis : HorizontalAxis)) == w.direction)
            caps |= w.backwards ? CapEnd : CapBegin;
        if (caps & CapBegin) {
            a1 -= 32;
            w.b -= w.step >> 1;
        }
        if (caps & CapEnd)
            a2 += 32;

        w.a = (a1 + 32) >> 6;
        w.aEnd = (a2 + 32) >> 6; // one past the last pixel
        // A cap that rounds back onto the pixel the previous segment ended before
        // starts after it instead.
        if ((caps & CapBegin) && major<Steep>(last_) == w.a + 1)
            ++w.a;
        if (w.a == w.aEnd)
            return false;
        place(w, a1);

        Pixel first = at<Steep>(w.a, w.b), last = at<Steep>(w.aEnd - 1, w.b + (w.aEnd - w.a - 1) * w.step);
        if (w.backwards)
            std::swap(first, last);
        const bool axisAligned = std::abs(w.step) < (1 << 14);
        if (last_.x != kNoPixel) {
            if (first == last_) {
                // The previous segment ended on this pixel.
                if (w.backwards)
                    --w.aEnd;
                else {
                    ++w.a;
                    w.b += w.step;
                }
            } else if (lastDirection_ != w.direction
                       && ((axisAligned && lastAxisAligned_ && last_.x != first.x && last_.y != first.y)
                           || std::abs(last_.x - first.x) > 1 || std::abs(last_.y - first.y) > 1)) {
                // The turn would leave a pixel out between the two.
                if (w.backwards)
                    ++w.aEnd;
                else {
                    --w.a;
                    w.b -= w.step;
                }
            } else if (lastDirection_ == w.direction && std::abs(last_.x - first.x) <= 1
                       && std::abs(last_.y - first.y) > 1) {
                // Going on the same way from a pixel further up or down (a segment
                // between drew nothing): the minor axis moves on by half a step.
                // (The test is the same on both axes.)
                w.b += w.step >> 1;
                const Pixel moved = w.backwards ? at<Steep>(w.a, w.b)
                                                : at<Steep>(w.aEnd - 1, w.b + (w.aEnd - w.a - 1) * w.step);
                (Steep ? last.x : last.y) = minor<Steep>(moved);
            }
        }
        lastDirection_ = w.direction;
        lastAxisAligned_ = axisAligned;

        // The pixels lie between the walk's first and last: only the clip's
        // rectangles that this box reaches are walked through (a walk wholly
        // outside the clip sets none; its ends still join the next segment).
        const Pixel from = at<Steep>(w.a, w.b), to = at<Steep>(w.aEnd - 1, w.b + (w.aEnd - w.a - 1) * w.step);
        const QRect box(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                        QPoint(std::max(from.x, to.x), std::max(from.y, to.y)));
        // Rectangles columns apart are found by their columns; others one by one.
        auto r = apart_ ? std::partition_point(clip_.begin(), clip_.end(),
                                               [&](const QRect &c) { return c.right() < box.left(); })
                        : clip_.begin();
        for (; r != clip_.end() && r->left() <= box.right(); ++r)
            if (r->right() >= box.left() && r->top() <= box.bottom() && r->bottom() >= box.top())
                plotWithin<Steep>(w, *r);
        last_ = last;
        return true;
    }

    template <bool Steep> static int major(Pixel p) { return Steep ? p.y : p.x; }
    template <bool Steep> static int minor(Pixel p) { return Steep ? p.x : p.y; }

    template <bool Steep> static Pixel at(int a, std::int64_t b)
    {
        const int across = static_cast<int>(b >> 16);
        return Steep ? Pixel{across, a} : Pixel{a, across};
    }

    // Sets the walk's pixels that lie in `r`: those of its major axis from w.a
    // to w.aEnd - 1 (w.a at least) in r's span, the minor axis checked each.
    template <bool Steep> void plotWithin(const Walk &w, const QRect &r)
    {
        const int first = std::max(w.a, Steep ? r.top() : r.left());
        const int last = std::min(std::max(w.a, w.aEnd - 1), Steep ? r.bottom() : r.right());
        const int low = Steep ? r.left() : r.top(), high = Steep ? r.right() : r.bottom();
        std::int64_t b = w.b + std::int64_t(first - w.a) * w.step;
        for (int a = first; a <= last; ++a, b += w.step) {
            const int across = static_cast<int>(b >> 16);
            if (across < low || across > high)
                continue;
            const Pixel p = at<Steep>(a, b);
            pixels_[p.y * pixelsPerLine_ + p.x] = colour_;
        }
    }

    std::uint32_t *pixels_;
    qsizetype pixelsPerLine_;
    std::span<const QRect> clip_;
    std::uint32_t colour_;
    bool apart_; // no two rectangles of the clip share a column
    double xMin_, xMax_, yMin_, yMax_;
    Pixel last_{kNoPixel, kNoPixel}; // the last pixel drawn of the segment before
    int lastDirection_ = NoDirection;
    bool lastAxisAligned_ = false;
};

// The image a painter writes into, when its state is one DrawThinPolyline covers.
QImage *coveredImage(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QPen &pen = painter.pen();
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255
        || (pen.widthF() != 0 && pen.widthF() != 1))
        return nullptr;
    if (painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.deviceTransform().type() > QTransform::TxTranslate)
        return nullptr;
    return image;
}

} // namespace

bool DrawThinPolyline(QPainter &painter, const QPointF *points, int count, std::span<const QRect> within)
{
    if (count < 2)
        return false;
    QImage *image = coveredImage(painter);
    if (!image)
        return false;
    const QRect device = image->rect();
    QRect clip = device;
    const QRegion system = painter.paintEngine()->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return false;
        clip &= system.boundingRect();
    }
    // The rectangles the pixels keep to; the list is kept from call to call (a
    // picture's parts come in many calls).
    thread_local std::vector<QRect> kept;
    kept.clear();
    if (!within.empty()) {
        for (const QRect &r : within)
            if (const QRect in = r & clip; !in.isEmpty())
                kept.push_back(in);
        if (kept.empty())
            return true;
        const auto byLeft = [](const QRect &a, const QRect &b) { return a.left() < b.left(); };
        if (!std::is_sorted(kept.begin(), kept.end(), byLeft))
            std::sort(kept.begin(), kept.end(), byLeft);
    } else if (painter.hasClipping()) {
        // The painter's own clip, in its coordinates: shifted onto the device.
        const QRegion own = painter.clipRegion().translated(painter.deviceTransform().dx(),
                                                            painter.deviceTransform().dy());
        if (own.rectCount() > 1)
            return false;
        clip &= own.boundingRect();
    }

    // The pixels the painter's engine writes into (constBits: a painter's image is
    // its own while the painter is active, and bits() would count as a change of it).
    auto *pixels = reinterpret_cast<std::uint32_t *>(const_cast<uchar *>(image->constBits()));
    if (kept.empty())
        kept.push_back(clip);
    SegmentWalker walker(pixels, image->bytesPerLine() / 4, device, kept, painter.pen().color().rgba());

    const QTransform shift = painter.deviceTransform();
    const auto map = [&shift](QPointF p) { return QPointF(p.x() + shift.dx(), p.y() + shift.dy()); };
    // A polyline that ends where it began is a closed outline, without caps.
    const bool closed = points[0].x() == points[count - 1].x() && points[0].y() == points[count - 1].y();
    const bool capped = !closed && painter.pen().capStyle() != Qt::FlatCap;
    QPointF from = map(points[0]);
    if (closed) {
        const QPointF before = map(points[count > 2 ? count - 2 : count - 1]);
        walker.joinTo(before.x(), before.y(), from.x(), from.y());
    }
    for (int i = 1; i < count; ++i) {
        const QPointF to = map(points[i]);
        const int caps = capped ? (i == 1 ? CapBegin : 0) | (i == count - 1 ? CapEnd : 0) : 0;
        // A segment too short to draw leaves its start for the next one (the first
        // and the last segment excepted).
        if (walker.segment(from.x(), from.y(), to.x(), to.y(), caps) || i == 1 || i == count - 1)
            from = to;
    }
    return true;
}
