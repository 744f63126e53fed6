#include "SpectrumScreen.h"

#include "BoundsSurface.h"
#include "PainterSurface.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

namespace bw {
namespace {

// How far the trace's pixels, the frame and a thin pen's rounding may stand
// out of the plot, and out of the columns of the points that changed (pixels).
constexpr int kTraceReach = 1;
// What may stand out of the box of an overlay's drawing (pixels).
constexpr double kOverlayReach = 3;
// Points drawn before and after those that give a piece's pixels, so that the
// walk of the line reaches the piece as it does along the whole trace.
constexpr long kLeadPoints = 2;
// Parts this close together have their trace drawn as one piece (pixels): the
// points between cost less than another piece.
constexpr int kJoinGap = 24;
// Pixels of no change that a rectangle of the changed region may take in to
// save one rectangle.
constexpr long kJoinSlack = 4096;
// The row of a level that is not a number: every row.
constexpr int kAnyRow = INT_MIN;

// Whether the painter draws straight into an image of 32-bit pixels that are its
// device's own (not a backing store of another kind, a picture, a printer, a
// widget rendered into an image of another pixel density), without transforming
// or blending what is copied into it.
bool plainImage(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image
        || device->devicePixelRatio() != painter.device()->devicePixelRatio())
        return false;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
           && painter.transform().isIdentity()
           && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0;
}

// Copies the pixels of `rect` of one image of 32-bit pixels to `at` in another
// (as far as both reach). The target's pixels are written through constScanLine:
// an image a painter works on is its own, and scanLine() would count as a change
// of it.
void copyPixels(const QImage& from, const QRect& rect, QImage& to, QPoint at)
{
    const QPoint shift = at - rect.topLeft();
    const QRect r = rect & from.rect() & to.rect().translated(-shift);
    if (r.isEmpty())
        return;
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    const qsizetype fromLine = from.bytesPerLine(), toLine = to.bytesPerLine();
    const uchar* source = from.constBits() + r.top() * fromLine + r.left() * 4;
    uchar* target = const_cast<uchar*>(to.constBits()) + (r.top() + shift.y()) * toLine + (r.left() + shift.x()) * 4;
    for (int rows = r.height(); rows > 0; --rows, source += fromLine, target += toLine)
        std::memcpy(target, source, bytes);
}

// Copies the pixels of `rect` from one image into another of the same size and format.
void copyPixels(const QImage& from, QImage& to, const QRect& rect)
{
    copyPixels(from, rect, to, rect.topLeft());
}

// A rectangle scaled by `factor`: twips to device pixels, device pixels to
// logical ones and back.
QRectF scaled(const QRectF& r, double factor)
{
    return QRectF(r.left() * factor, r.top() * factor, r.width() * factor, r.height() * factor);
}

// Whether two rectangles share a pixel (QRect::intersects, inline: every part
// is checked against every drawing of the overlay).
bool meets(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// A region covering `rects`, in a few rectangles: rectangles next to each other
// (in x) are joined into the one around them where that adds few pixels. Parts of
// different heights side by side would otherwise make a region of many bands,
// slow to build and to hand on, for pixels that cost less to copy.
QRegion fewRects(std::vector<QRect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    const auto area = [](const QRect& r) { return static_cast<long>(r.width()) * r.height(); };
    std::vector<QRect> joined;
    for (const QRect& r : rects) {
        if (r.isEmpty())
            continue;
        if (!joined.empty()) {
            const QRect both = joined.back() | r;
            if (area(both) - area(joined.back()) - area(r) <= kJoinSlack) {
                joined.back() = both;
                continue;
            }
        }
        joined.push_back(r);
    }
    QRegion region;
    for (const QRect& r : joined)
        region += r;
    return region;
}

} // namespace

bool SpectrumScreen::sameKey(const Key& key) const
{
    return valid_ && key.devicePixels == key_.devicePixels && key.dpr == key_.dpr && key.area == key_.area
           && key.tpp == key_.tpp && key.font == key_.font && SameBackdrop(key.scene, key_.scene);
}

int SpectrumScreen::rowOf(double level) const
{
    return std::isnan(level) ? kAnyRow : static_cast<int>(std::clamp(std::floor(yAt_ - level * yPerDb_), -1e6, 1e6));
}

std::vector<int> SpectrumScreen::rowsOf(const std::vector<double>& levels) const
{
    std::vector<int> rows(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        rows[i] = rowOf(levels[i]);
    return rows;
}

std::vector<QRect> SpectrumScreen::takeSpectrum(const SignalArray& spectrum, bool sorted, const QRect& zone)
{
    SignalArray& old = shownSpectrum_;
    const auto n = static_cast<long>(spectrum.size());
    if (spectrum.size() != old.size() || spectrum.x != old.x || !sorted) {
        old = spectrum;
        columns_.clear();
        shownRows_.clear();
        return {zone};
    }
    if (std::memcmp(spectrum.y.data(), old.y.data(), spectrum.size() * sizeof(double)) == 0)
        return {};
    // The device column of each point and the row of each level, old and new.
    if (columns_.size() != spectrum.size()) {
        columns_.resize(spectrum.size());
        binsApart_ = true;
        for (std::size_t i = 0; i < spectrum.size(); ++i) {
            columns_[i] = static_cast<int>(std::clamp(std::floor(xAt_ + spectrum.x[i] * xPerHz_), -1e6, 1e6));
            binsApart_ = binsApart_ && (i == 0 || (spectrum.x[i] - spectrum.x[i - 1]) * xPerHz_ >= 1.0);
        }
    }
    if (shownRows_.size() != old.size())
        shownRows_ = rowsOf(old.y);
    // The bins that changed (bitwise: a value that is not a number is changed
    // only when its bits are); a level that stays keeps its row.
    changedBins_.clear();
    for (std::size_t i = 0; i < spectrum.size(); ++i)
        if (std::bit_cast<std::uint64_t>(spectrum.y[i]) != std::bit_cast<std::uint64_t>(old.y[i]))
            changedBins_.push_back(static_cast<long>(i));
    std::vector<int> rows = shownRows_;
    for (const long i : changedBins_)
        rows[static_cast<std::size_t>(i)] = rowOf(spectrum.y[static_cast<std::size_t>(i)]);
    const auto at = [n](long i) { return static_cast<std::size_t>(std::clamp(i, 0L, n - 1)); };
    std::vector<QRect> parts;
    for (const long i : changedBins_) {
        // The columns of the lines on either side of the bin, with a pen's reach.
        const int left = columns_[at(i - 1)] - kTraceReach;
        const int right = columns_[at(i + 1)] + kTraceReach;
        // The rows that the lines reach, old and new, through the bin and the two
        // either side: where the bins lie a pixel apart or more, a changed line
        // moves the joint of the line after it at most. Closer bins may make
        // lines shorter than a pixel, which draw nothing, the next one starting
        // where they started: there the lines through the points of the columns
        // and a column either side, with a point beyond each way. A level that
        // is not a number reaches everywhere.
        long from = std::max(0L, i - 2), to = std::min(n - 1, i + 2);
        if (!binsApart_) {
            from = std::max(0L, i - 1), to = std::min(n - 1, i + 1);
            while (from > 0 && columns_[at(from - 1)] >= left - 1)
                --from;
            while (to < n - 1 && columns_[at(to + 1)] <= right + 1)
                ++to;
            from = std::max(0L, from - 1), to = std::min(n - 1, to + 1);
        }
        int top = INT_MAX, bottom = INT_MIN;
        for (const std::vector<int>* levels : {&rows, &shownRows_})
            for (long j = from; j <= to; ++j) {
                const int row = (*levels)[at(j)];
                top = row == kAnyRow ? zone.top() : std::min(top, row);
                bottom = row == kAnyRow ? zone.bottom() : std::max(bottom, row);
            }
        const QRect rect = QRect(QPoint(left, top - kTraceReach), QPoint(right, bottom + kTraceReach)) & zone;
        if (rect.isEmpty())
            continue;
        // Parts whose columns meet become one: the parts stay columns apart.
        if (!parts.empty() && rect.left() <= parts.back().right() + 1)
            parts.back() |= rect;
        else
            parts.push_back(rect);
    }
    // The same frequencies: their columns stay, the levels and their rows come along.
    old.y = spectrum.y;
    shownRows_.swap(rows);
    return parts;
}

std::pair<long, long> SpectrumScreen::pointsFor(const SignalArray& spectrum, bool sorted, const QRect& columns) const
{
    const auto n = static_cast<long>(spectrum.size());
    if (xPerHz_ <= 0 || !sorted)
        return {0, n};
    // The points from a column before the piece to a column after it.
    const double from = (columns.left() - 1 - xAt_) / xPerHz_, to = (columns.right() + 2 - xAt_) / xPerHz_;
    const long first = std::lower_bound(spectrum.x.begin(), spectrum.x.end(), from) - spectrum.x.begin();
    const long last = std::upper_bound(spectrum.x.begin(), spectrum.x.end(), to) - spectrum.x.begin();
    const long start = std::max(0L, first - kLeadPoints), end = std::min(n, last + kLeadPoints);
    return {start, end - start};
}

QRegion SpectrumScreen::render(clsGraph& graph, QSize devicePixels, double dpr, const QRectF& area,
                               const SpectrumScene& scene, double tpp)
{
    if (devicePixels.isEmpty())
        return {};
    static const SignalArray kNoSpectrum(1);
    const SignalArray& spectrum = scene.spectrum ? *scene.spectrum : kNoSpectrum;

    Key key{devicePixels, dpr, area, tpp, QGuiApplication::font(), scene};
    key.scene.spectrum = nullptr;
    const bool whole = !sameKey(key);
    if (whole) {
        if (backdrop_.size() != devicePixels || backdrop_.devicePixelRatio() != dpr) {
            // Opaque pixels: copied with one store each, no blending.
            backdrop_ = QImage(devicePixels, QImage::Format_RGB32);
            backdrop_.setDevicePixelRatio(dpr);
            backdrop_.fill(Qt::black);
        }
        {
            QPainter painter(&backdrop_);
            PainterSurface surface(painter, GraphSurface::Picture, tpp);
            PaintSpectrum(graph, surface, area, SpectrumTarget::Screen, scene, tpp, SpectrumLayers::Backdrop);
        }
        if (frame_.size() != backdrop_.size())
            frame_ = QImage(devicePixels, QImage::Format_RGB32);
        frame_.setDevicePixelRatio(dpr);
        copyPixels(backdrop_, frame_, backdrop_.rect());
        key_ = std::move(key);
        valid_ = true;
        shownSpectrum_ = spectrum;
        columns_.clear();
        shownRows_.clear();
        ++backdropsDrawn_;
        overlay_.clear();
    }

    // Device pixels of a point on the plot, as the graph places the screen's band
    // (its span a hair taller than the setting's).
    const double devicePerTwip = dpr / tpp;
    const QRectF plot = scaled(SpectrumPlotRect(area, scene.cursorsOn), devicePerTwip);
    xPerHz_ = scene.hSpan > 0 ? plot.width() / scene.hSpan : 0;
    xAt_ = plot.left() - (scene.displayCenter - scene.hSpan / 2) * xPerHz_;
    yPerDb_ = scene.vSpan > 0 ? plot.height() / (scene.vSpan * 1.001) : 0;
    yAt_ = plot.bottom() + (scene.vref - scene.vSpan) * yPerDb_;
    // Where the trace may draw: the plot and its frame, with a thin pen's reach.
    const QRect zone =
        plot.toAlignedRect().adjusted(-kTraceReach, -kTraceReach, kTraceReach, kTraceReach) & frame_.rect();
    // Frequencies rise along a spectrum (a damaged one is drawn again whole).
    const bool sorted = std::is_sorted(spectrum.x.begin(), spectrum.x.end());
    std::vector<QRect> parts = whole ? std::vector<QRect>{} : takeSpectrum(spectrum, sorted, zone);
    // Pieces of the trace give the pixels of the whole where the lines are
    // written one pixel at a time (one device pixel a pixel); else the plot is
    // drawn again whole when the spectrum changes.
    if (whole || (dpr != 1.0 && !parts.empty()))
        parts = {zone};
    // The overlay is drawn again whole when it changes, and the trace beneath it
    // with it; where the trace changes under it, the overlay is drawn again over
    // the new trace within the trace's parts.
    const bool overlayAgain = whole || !SameBesidesSpectrum(scene, shown_);
    if (parts.empty() && !overlayAgain)
        return {};
    std::vector<QRect> touched; // the parts under the overlay
    if (!overlayAgain)
        for (const QRect& part : parts)
            if (std::any_of(overlay_.begin(), overlay_.end(), [&](const QRect& o) { return meets(o, part); }))
                touched.push_back(part);
    std::vector<QRect> traced = parts; // where the trace is drawn again
    if (overlayAgain && !whole)
        for (const QRect& o : overlay_)
            if (const QRect under = o & zone; !under.isEmpty())
                traced.push_back(under);

    std::vector<QRect> changed = parts;
    if (overlayAgain && !whole)
        changed.insert(changed.end(), overlay_.begin(), overlay_.end());
    if (!whole)
        for (const QRect& r : changed)
            copyPixels(backdrop_, frame_, r);
    {
        QPainter painter(&frame_);
        PainterSurface surface(painter, GraphSurface::Picture, tpp);
        if (!traced.empty()) {
            SpectrumScene drawn = scene;
            drawn.spectrum = &spectrum;
            const std::vector<Piece> trace = pieces(spectrum, sorted, traced);
            std::vector<std::pair<long, long>> points;
            for (const Piece& piece : trace)
                points.push_back(piece.points);
            PaintSpectrumTrace(graph, surface, area, drawn, points, [&](std::size_t i) { surface.clipTo(trace[i].rects); });
            // The frame again where a part reaches it (a pen's reach from the plot's edges).
            const QRect inner = plot.toAlignedRect().adjusted(kTraceReach, kTraceReach, -kTraceReach, -kTraceReach);
            std::vector<QRect> edges;
            std::copy_if(traced.begin(), traced.end(), std::back_inserter(edges),
                         [&](const QRect& r) { return !inner.contains(r); });
            if (!edges.empty()) {
                surface.clipTo(edges);
                PaintSpectrumFrame(graph, surface, area, drawn);
            }
        }
        if (!touched.empty()) {
            // The overlay's drawings that reach those parts, clipped to them.
            std::vector<QRectF> reach;
            for (const QRect& part : touched)
                reach.push_back(scaled(part, 1 / devicePerTwip));
            surface.clipTo(touched);
            BoundsSurface::Replay(overlayDrawn_, surface, reach);
        }
        surface.clipTo({});
        if (overlayAgain) {
            BoundsSurface bounds(surface, kOverlayReach);
            PaintSpectrum(graph, bounds, area, SpectrumTarget::Screen, scene, tpp, SpectrumLayers::Overlay);
            overlayDrawn_ = bounds.recording();
            overlay_.clear();
            for (const QRectF& r : bounds.drawn()) {
                const QRect device = scaled(r, devicePerTwip).toAlignedRect() & frame_.rect();
                if (device.isEmpty())
                    continue;
                overlay_.push_back(device);
                changed.push_back(device);
            }
        }
    }
    if (overlayAgain) {
        shown_ = scene;
        shown_.spectrum = nullptr;
    }
    if (whole)
        return QRegion(QRect(QPoint(), QSizeF(QSizeF(devicePixels) / dpr).toSize()));
    if (dpr != 1.0)
        for (QRect& r : changed)
            r = scaled(r, 1 / dpr).toAlignedRect();
    return fewRects(std::move(changed));
}

std::vector<SpectrumScreen::Piece> SpectrumScreen::pieces(const SignalArray& spectrum, bool sorted,
                                                          std::vector<QRect> rects) const
{
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    // Rectangles close together (in x) share a piece.
    std::vector<Piece> out;
    QRect columns;
    for (const QRect& r : rects) {
        if (out.empty() || r.left() > columns.right() + kJoinGap) {
            out.push_back({{}, {}});
            columns = r;
        }
        columns.setRight(std::max(columns.right(), r.right()));
        out.back().rects.push_back(r);
        out.back().points = pointsFor(spectrum, sorted, columns);
    }
    return out;
}

QRegion SpectrumScreen::paint(QPainter& painter, const QRegion& region, clsGraph& graph, const QRectF& area,
                              const SpectrumScene& scene, double tpp)
{
    if (!plainImage(painter)) {
        PainterSurface surface(painter, GraphSurface::Picture, tpp);
        PaintSpectrum(graph, surface, area, SpectrumTarget::Screen, scene, tpp);
        return {};
    }
    const QPaintDevice* device = painter.device();
    const double dpr = device->devicePixelRatio();
    const QRegion changed = render(graph, QSize(device->width(), device->height()) * dpr, dpr, area, scene, tpp);
    const QTransform& shift = painter.deviceTransform();
    if (shift.type() <= QTransform::TxTranslate) {
        // Straight into the pixels, placed where the device (a widget in its
        // window's backing store) lies, kept to the region being repainted.
        auto* image = static_cast<QImage*>(painter.paintEngine()->paintDevice());
        QRegion inside = region & frame_.rect();
        const QRegion system = painter.paintEngine()->systemClip();
        const QPoint offset(static_cast<int>(shift.dx()), static_cast<int>(shift.dy()));
        if (!system.isEmpty())
            inside &= system.translated(-offset);
        for (const QRect& r : inside)
            copyPixels(frame_, r, *image, r.topLeft() + offset);
    } else {
        for (const QRect& r : region)
            painter.drawImage(QRectF(r), frame_, scaled(r, dpr));
    }
    return changed - region;
}

} // namespace bw
