#include "PainterSurface.h"

#include "ThinPolyline.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStaticText>

#include <cmath>
#include <list>
#include <utility>

namespace {

// Laid-out texts of pictures by font and text: labels and readings come back on
// every repaint, and laying a text out costs more than drawing it. The texts go
// with the application object (they hold fonts of its font database). A surface
// keeps the table of its font, so a text is looked up by itself alone; the
// program draws in a handful of fonts.
std::list<std::pair<QFont, LaidOutTexts>> *laidOutTexts = nullptr;

void dropLaidOutTexts()
{
    delete laidOutTexts;
    laidOutTexts = nullptr;
}

LaidOutTexts &laidOutTextsOf(const QFont &font)
{
    if (!laidOutTexts) {
        laidOutTexts = new std::list<std::pair<QFont, LaidOutTexts>>;
        qAddPostRoutine(dropLaidOutTexts);
    }
    for (auto &[known, texts] : *laidOutTexts)
        if (known == font)
            return texts;
    return laidOutTexts->emplace_back(font, LaidOutTexts()).second;
}

const QStaticText &laidOut(LaidOutTexts &texts, const QString &text, const QFont &font)
{
    auto it = texts.find(text);
    if (it == texts.end()) {
        if (texts.size() >= 1024)
            texts.clear();
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        it = texts.insert(text, laid);
    }
    return *it;
}

} // namespace

QColor bwToQColor(BwColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

BwColor bwFromQColor(const QColor &color)
{
    return bwRGB(color.red(), color.green(), color.blue());
}

PainterSurface::PainterSurface(QPainter &painter, Kind kind, double unitsPerPixel)
    : painter_(painter), kind_(kind), upp_(unitsPerPixel > 0 ? unitsPerPixel : 1.0),
      dpr_(painter.device() ? painter.device()->devicePixelRatioF() : 1.0),
      metrics_(painter.font(), painter.device()),
      // Texts laid out once are placed as drawn text is on pictures of 96 dots per inch.
      texts_(kind == Picture && painter.device() && painter.device()->logicalDpiY() == 96
                 ? &laidOutTextsOf(painter.font())
                 : nullptr)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setBrush(Qt::NoBrush);
    setPen(0, 1, 0);
}

PainterSurface::~PainterSurface()
{
    unclipPainter();
}

void PainterSurface::clipTo(std::span<const QRect> pixels)
{
    unclipPainter();
    clip_.assign(pixels.begin(), pixels.end());
}

void PainterSurface::clipPainter()
{
    if (clip_.empty() || painterClipped_)
        return;
    // Set over a saved state and dropped by restoring it: Qt's raster engine
    // leaves a region clip set after setClipping(false) open.
    painter_.save();
    painterClipped_ = true;
    const auto logical = [this](const QRect &r) {
        return QRectF(r.x() / dpr_, r.y() / dpr_, r.width() / dpr_, r.height() / dpr_);
    };
    if (clip_.size() == 1) {
        painter_.setClipRect(logical(clip_.front()));
        return;
    }
    QRegion region;
    for (const QRect &r : clip_)
        region += dpr_ == 1.0 ? r : logical(r).toAlignedRect();
    painter_.setClipRegion(region);
}

void PainterSurface::unclipPainter()
{
    if (!painterClipped_)
        return;
    // The state set since stays; only the clip goes.
    const QPen pen = painter_.pen();
    const QBrush brush = painter_.brush();
    const QFont font = painter_.font();
    const QPainter::CompositionMode mode = painter_.compositionMode();
    painter_.restore();
    painter_.setPen(pen);
    painter_.setBrush(brush);
    painter_.setFont(font);
    painter_.setCompositionMode(mode);
    painterClipped_ = false;
}

double PainterSurface::twipsPerPixel(const QPaintDevice &device)
{
    const int dpi = device.logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

long PainterSurface::deviceColumn(double x) const
{
    const double column = x / upp_ * dpr_;
    // floor() without a call into the maths library: a trace asks for every point's column.
    if (std::abs(column) < 1e15) {
        const auto whole = static_cast<long>(column);
        return whole - (column < static_cast<double>(whole));
    }
    return static_cast<long>(std::floor(column));
}

QRectF PainterSurface::px(const QRectF &r) const
{
    return QRectF(px(r.topLeft()), px(r.bottomRight())).normalized();
}

void PainterSurface::setPen(BwColor color, double width, int style)
{
    // The same pen again, still the painter's (a trace in pieces sets it for each).
    if (penSetting_ && color == penSetting_->color && width == penSetting_->width && style == penSetting_->style
        && painter_.pen() == pen_)
        return;
    penSetting_ = PenSetting{color, width, style};
    penColor_ = bwToQColor(color);
    // Pictures measure pen widths in pixels, documents in paint units.
    penWidthPx_ = kind_ == Picture ? width : width / upp_;
    if (penWidthPx_ < 1.0 / dpr_)
        penWidthPx_ = 0; // the thinnest line the device draws
    Qt::PenStyle qs = Qt::SolidLine;
    switch (style) {
    case 1: qs = Qt::DashLine; break;
    case 2: qs = Qt::DotLine; break;
    case 3: qs = Qt::DashDotLine; break;
    case 4: qs = Qt::DashDotDotLine; break;
    case 5: qs = Qt::NoPen; break;
    default: break;
    }
    pen_ = QPen(penColor_, penWidthPx_, qs);
    painter_.setPen(pen_);
    // A solid pen one device pixel wide or thinner on a picture: axis-parallel lines
    // are filled as the pixel rows and columns such a line lights.
    thinSolidPen_ = kind_ == Picture && qs == Qt::SolidLine && penWidthPx_ * dpr_ <= 1.0;
}

void PainterSurface::setRasterMode(int mode)
{
    if (kind_ != Picture)
        return;
    QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
    switch (mode) {
    case 4: m = QPainter::RasterOp_NotSource; break;              // not copy pen
    case 6: m = QPainter::RasterOp_NotDestination; break;         // invert
    case 7: m = QPainter::RasterOp_SourceXorDestination; break;   // xor pen
    case 9: m = QPainter::RasterOp_SourceAndDestination; break;   // mask pen
    case 15: m = QPainter::RasterOp_SourceOrDestination; break;   // merge pen
    default: break;                                                // 13 copy pen
    }
    if (painter_.paintEngine() && painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        painter_.setCompositionMode(m);
}

void PainterSurface::setFill(BwColor color, int style)
{
    Qt::BrushStyle bs = Qt::SolidPattern;
    switch (style) {
    case 1: bs = Qt::NoBrush; break;
    case 2: bs = Qt::HorPattern; break;
    case 3: bs = Qt::VerPattern; break;
    case 4: bs = Qt::BDiagPattern; break;
    case 5: bs = Qt::FDiagPattern; break;
    case 6: bs = Qt::CrossPattern; break;
    case 7: bs = Qt::DiagCrossPattern; break;
    default: break;
    }
    painter_.setBrush(QBrush(bwToQColor(color), bs));
}

void PainterSurface::setFont(const QFont &font)
{
    if (font == painter_.font())
        return;
    painter_.setFont(font);
    metrics_ = QFontMetricsF(painter_.font(), painter_.device());
    if (texts_)
        texts_ = &laidOutTextsOf(painter_.font());
}

void PainterSurface::clear()
{
    if (kind_ != Picture || !painter_.device())
        return;
    clipPainter();
    const QPainter::CompositionMode mode = painter_.compositionMode();
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    const QPaintDevice *d = painter_.device();
    painter_.fillRect(QRectF(0, 0, d->width(), d->height()), bwToQColor(backColor_));
    painter_.setCompositionMode(mode);
}

bool PainterSurface::fillAxisLine(QPointF a, QPointF b)
{
    if (!thinSolidPen_ || (a.x() != b.x() && a.y() != b.y())
        || painter_.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // An aliased thin line lights device column floor(x) from row floor(y1) to
    // row floor(y2) (a horizontal one likewise).
    const double x0 = std::floor(std::min(a.x(), b.x()) * dpr_), x1 = std::floor(std::max(a.x(), b.x()) * dpr_);
    const double y0 = std::floor(std::min(a.y(), b.y()) * dpr_), y1 = std::floor(std::max(a.y(), b.y()) * dpr_);
    // A column is one pixel a row: the same pixels set one by one cost less than
    // a fill of a row each.
    const QPointF ends[2] = {a, b};
    if (x0 == x1 && y0 != y1 && DrawThinPolyline(painter_, ends, 2, clip_))
        return true;
    clipPainter();
    painter_.fillRect(QRectF(x0 / dpr_, y0 / dpr_, (x1 - x0 + 1) / dpr_, (y1 - y0 + 1) / dpr_), penColor_);
    return true;
}

void PainterSurface::drawLine(QPointF from, QPointF to)
{
    const QPointF a = px(from), b = px(to);
    if (!fillAxisLine(a, b)) {
        clipPainter();
        painter_.drawLine(a, b);
    }
    current_ = to;
}

void PainterSurface::lineTo(QPointF to)
{
    drawLine(current_, to);
}

void PainterSurface::drawPolyline(const QPointF *points, int count)
{
    if (count <= 0)
        return;
    scratch_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch_[static_cast<std::size_t>(i)] = px(points[i]);
    if (count == 1 || !DrawThinPolyline(painter_, scratch_.data(), count, clip_)) {
        clipPainter();
        if (count == 1)
            painter_.drawPoint(scratch_[0]);
        else
            painter_.drawPolyline(scratch_.data(), count);
    }
    current_ = points[count - 1];
}

void PainterSurface::drawRect(const QRectF &rect)
{
    const QRectF r = px(rect);
    if (thinSolidPen_ && painter_.compositionMode() == QPainter::CompositionMode_SourceOver) {
        fillAxisLine(r.topLeft(), r.topRight());
        fillAxisLine(r.bottomLeft(), r.bottomRight());
        fillAxisLine(r.topLeft(), r.bottomLeft());
        fillAxisLine(r.topRight(), r.bottomRight());
        return;
    }
    clipPainter();
    const QBrush brush = painter_.brush();
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(r);
    painter_.setBrush(brush);
}

void PainterSurface::fillRect(const QRectF &rect, BwColor color)
{
    QRectF r = px(rect);
    // Both corners belong to the box, so a flat box still covers a row of pixels.
    r.setRight(r.right() + 1.0 / dpr_);
    r.setBottom(r.bottom() + 1.0 / dpr_);
    clipPainter();
    painter_.fillRect(r, bwToQColor(color));
}

void PainterSurface::drawCircle(QPointF centre, double radius)
{
    const double r = radius / upp_;
    clipPainter();
    painter_.drawEllipse(px(centre), r, r);
}

void PainterSurface::drawPoints(const QPointF *points, int count)
{
    if (count <= 0)
        return;
    clipPainter();
    const QPen pen = painter_.pen();
    painter_.setPen(QPen(penColor_, 0));
    scratch_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch_[static_cast<std::size_t>(i)] = px(points[i]);
    painter_.drawPoints(scratch_.data(), count);
    painter_.setPen(pen);
}

void PainterSurface::drawImage(const QRectF &target, const QImage &image)
{
    clipPainter();
    painter_.drawImage(px(target), image);
}

double PainterSurface::textWidth(const QString &text) const
{
    if (texts_)
        return laidOut(*texts_, text, painter_.font()).size().width() * upp_;
    return metrics_.horizontalAdvance(text) * upp_;
}

double PainterSurface::textHeight(const QString &) const
{
    return metrics_.height() * upp_;
}

void PainterSurface::drawText(const QString &text)
{
    clipPainter();
    const QPen pen = painter_.pen();
    painter_.setPen(bwToQColor(textColor_));
    const QPointF p = px(current_);
    if (texts_ && painter_.transform().isIdentity())
        painter_.drawStaticText(p, laidOut(*texts_, text, painter_.font()));
    else
        painter_.drawText(QPointF(p.x(), p.y() + metrics_.ascent()), text);
    painter_.setPen(pen);
    current_.setY(current_.y() + metrics_.height() * upp_);
}
