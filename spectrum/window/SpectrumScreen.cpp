#include "SpectrumScreen.h"

#include "BoundsSurface.h"
#include "PainterSurface.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace bw {
namespace {

// How far the trace's pixels, the frame and a thin pen's rounding may stand
// out of the plot, and out of the columns of the points that changed (pixels).
constexpr int kTraceReach = 2;
// What may stand out of the box of an overlay's drawing (pixels).
constexpr double kOverlayReach = 3;
// Points drawn before and after those that give a piece's pixels, so that the
// walk of the line reaches the piece as it does along the whole trace.
constexpr long kLeadPoints = 2;
// Changed columns this close together are repainted as one piece (pixels).
constexpr int kJoinGap = 24;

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

// The logical pixels covering device pixels.
QRegion logical(const QRegion& device, double dpr)
{
    if (dpr == 1.0)
        return device;
    QRegion out;
    for (const QRect& r : device)
        out += scaled(r, 1 / dpr).toAlignedRect();
    return out;
}

} // namespace

bool SpectrumScreen::sameKey(const Key& key) const
{
    return valid_ && key.devicePixels == key_.devicePixels && key.dpr == key_.dpr && key.area == key_.area
           && key.tpp == key_.tpp && key.font == key_.font && SameBackdrop(key.scene, key_.scene);
}

std::vector<SpectrumScreen::Part> SpectrumScreen::changedParts(const SignalArray& spectrum, bool sorted,
                                                               const QRect& zone) const
{
    const SignalArray& old = shownSpectrum_;
    const auto n = static_cast<long>(spectrum.size());
    if (spectrum.size() != old.size() || spectrum.x != old.x || !sorted)
        return {{zone, 0, n}};
    const auto column = [this](double hz) {
        return static_cast<int>(std::clamp(std::floor(xAt_ + hz * xPerHz_), -1e6, 1e6));
    };
    // The columns of the segments on either side of each changed bin, joined where they come close.
    std::vector<Part> parts;
    for (long i = 0; i < n; ++i) {
        // Bitwise: a value that is not a number is changed only when its bits are.
        if (std::memcmp(&spectrum.y[static_cast<std::size_t>(i)], &old.y[static_cast<std::size_t>(i)], sizeof(double))
            == 0)
            continue;
        const int left = column(spectrum.x[static_cast<std::size_t>(std::max(0L, i - 1))]) - kTraceReach;
        const int right = column(spectrum.x[static_cast<std::size_t>(std::min(n - 1, i + 1))]) + kTraceReach;
        if (!parts.empty() && left <= parts.back().rect.right() + kJoinGap)
            parts.back().rect.setRight(right);
        else
            parts.push_back({QRect(QPoint(left, zone.top()), QPoint(right, zone.bottom())), 0, 0});
    }
    // Each part's points, and the rows their lines, old and new, reach.
    for (Part& part : parts) {
        std::tie(part.first, part.count) = pointsFor(spectrum, true, part.rect);
        // The highest and lowest levels, old and new; one that is not a number reaches everywhere.
        double low = INFINITY, high = -INFINITY;
        bool damaged = false;
        for (const std::vector<double>* levels : {&spectrum.y, &old.y})
            for (auto i = static_cast<std::size_t>(part.first); i < static_cast<std::size_t>(part.first + part.count);
                 ++i) {
                const double level = (*levels)[i];
                damaged |= std::isnan(level);
                low = std::min(low, level);
                high = std::max(high, level);
            }
        const double top = damaged ? -INFINITY : yAt_ - high * yPerDb_;
        const double bottom = damaged ? INFINITY : yAt_ - low * yPerDb_;
        const int rowTop = static_cast<int>(std::clamp(std::floor(top), -1e6, 1e6)) - kTraceReach;
        const int rowBottom = static_cast<int>(std::clamp(std::floor(bottom), -1e6, 1e6)) + kTraceReach;
        part.rect = QRect(QPoint(part.rect.left(), rowTop), QPoint(part.rect.right(), rowBottom)) & zone;
    }
    std::erase_if(parts, [](const Part& p) { return p.rect.isEmpty(); });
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
    std::vector<Part> traceParts = whole ? std::vector<Part>{} : changedParts(spectrum, sorted, zone);
    // Pieces of the trace give the pixels of the whole where the lines are
    // written one pixel at a time (one device pixel a pixel); else the plot is
    // drawn again whole when the spectrum changes.
    if (whole || (dpr != 1.0 && !traceParts.empty()))
        traceParts = {{zone, 0, static_cast<long>(spectrum.size())}};
    // The overlay is drawn again whole when it changes; where the trace changes
    // under it, it is drawn again over the new trace within the trace's parts.
    const bool overlayAgain = whole || !SameBesidesSpectrum(scene, shown_);
    const bool overlayTouched =
        !overlayAgain && std::any_of(traceParts.begin(), traceParts.end(), [this](const Part& part) {
            return std::any_of(overlay_.begin(), overlay_.end(), [&](const QRect& o) { return o.intersects(part.rect); });
        });
    if (overlayAgain)
        for (const QRect& o : overlay_)
            if (const QRect under = o & zone; !under.isEmpty()) {
                // The trace beneath the overlay, drawn again with it.
                const auto [first, count] = pointsFor(spectrum, sorted, under);
                traceParts.push_back({under, first, count});
            }

    QRegion changed;
    if (!whole) {
        for (const Part& part : traceParts)
            copyPixels(backdrop_, frame_, part.rect);
        if (overlayAgain)
            for (const QRect& o : overlay_)
                copyPixels(backdrop_, frame_, o);
    }
    QPainter painter(&frame_);
    PainterSurface surface(painter, GraphSurface::Picture, tpp);
    if (!traceParts.empty()) {
        std::vector<std::pair<long, long>> pieces;
        for (const Part& part : traceParts)
            pieces.emplace_back(part.first, part.count);
        SpectrumScene drawn = scene;
        drawn.spectrum = &spectrum;
        for (const Part& part : traceParts)
            changed += part.rect;
        // Each clip is set over a saved state and dropped by restoring it: Qt's
        // raster engine leaves a region clip set after setClipping(false) open.
        painter.save();
        PaintSpectrumTrace(graph, surface, area, drawn, pieces, [&](std::size_t i) {
            if (i == traceParts.size()) {
                painter.setClipRegion(logical(changed, dpr)); // the frame, over every part
                return;
            }
            painter.setClipRect(scaled(traceParts[i].rect, 1 / dpr));
        });
        painter.restore();
    }
    if (overlayTouched) {
        // Only what reaches the trace's parts, clipped to them.
        painter.save();
        painter.setClipRegion(logical(changed, dpr));
        BoundsSurface within(surface, kOverlayReach);
        std::vector<QRectF> parts;
        for (const Part& part : traceParts)
            parts.push_back(scaled(part.rect, 1 / devicePerTwip));
        within.keepTo(std::move(parts));
        PaintSpectrum(graph, within, area, SpectrumTarget::Screen, scene, tpp, SpectrumLayers::Overlay, &layout_);
        painter.restore();
    }
    if (overlayAgain) {
        for (const QRect& o : overlay_)
            changed += o;
        BoundsSurface bounds(surface, kOverlayReach);
        layout_ = PaintSpectrum(graph, bounds, area, SpectrumTarget::Screen, scene, tpp, SpectrumLayers::Overlay);
        overlay_.clear();
        for (const QRectF& r : bounds.drawn()) {
            const QRect device = scaled(r, devicePerTwip).toAlignedRect() & frame_.rect();
            if (!device.isEmpty()) {
                overlay_.push_back(device);
                changed += device;
            }
        }
    }
    shown_ = scene;
    shown_.spectrum = nullptr;
    shownSpectrum_ = spectrum;
    return whole ? QRegion(QRect(QPoint(), QSizeF(QSizeF(devicePixels) / dpr).toSize())) : logical(changed, dpr);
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
