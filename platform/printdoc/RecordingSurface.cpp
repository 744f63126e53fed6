/*
 * Records each surface call as a closure over copies of its arguments. Each closure is marked
 * either as a state step (pen, fill, colours, font) or as a drawing step, and replay runs them on
 * another surface. The recording keeps its own current position and font, so lineTo, drawText and
 * text measurement work while recording. Text is measured on a hidden 1440-dpi image, so metrics
 * come out in twips.
 */
#include "RecordingSurface.h"

#include <QFontMetricsF>
#include <QImage>

#include <cmath>

namespace bw::printdoc {

namespace {

// A device of 1440 dots per inch: font metrics on it come out in twips.
const QImage &twipDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 1440 dots per inch divided by 0.0254 metres per inch is about 56692.9, stored as 56693
        // dots per metre because QImage takes an integer.
        const int dotsPerMeter = static_cast<int>(std::lround(1440.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

RecordingSurface::RecordingSurface()
{
    font_.setFamily(QStringLiteral("Arial"));
    font_.setPointSizeF(10);
}

long RecordingSurface::deviceColumn(double x) const
{
    // Floor keeps negative positions in the column to their left. For example, x = -1 gives column
    // -1, and x = 5 gives column 2 (5 / 2.4 = 2.08).
    return static_cast<long>(std::floor(x / kTwipsPerDot));
}

void RecordingSurface::record(bool state, std::function<void(GraphSurface &)> run)
{
    ops_.push_back(Op{state, std::move(run)});
    // Only drawing steps mark the surface as drawn, so a recording of nothing but pen or font
    // changes reports no drawing.
    if (!state)
        drawn_ = true;
}

void RecordingSurface::setPen(BwColor color, double width, int style)
{
    record(true, [=](GraphSurface &s) { s.setPen(color, width, style); });
}

void RecordingSurface::setFill(BwColor color, int style)
{
    record(true, [=](GraphSurface &s) { s.setFill(color, style); });
}

void RecordingSurface::setTextColor(BwColor color)
{
    record(true, [=](GraphSurface &s) { s.setTextColor(color); });
}

void RecordingSurface::setBackColor(BwColor color)
{
    record(true, [=](GraphSurface &s) { s.setBackColor(color); });
}

void RecordingSurface::setFont(const QFont &font)
{
    // Kept here so that textWidth, textHeight and drawText's line advance use the font in effect
    // at this point of the recording.
    font_ = font;
    record(true, [font](GraphSurface &s) { s.setFont(font); });
}

void RecordingSurface::drawLine(QPointF from, QPointF to)
{
    record(false, [=](GraphSurface &s) { s.drawLine(from, to); });
    current_ = to;
}

void RecordingSurface::drawPolyline(const QPointF *points, int count)
{
    if (count <= 0)
        return;
    // The closure runs later, at replay, so it holds its own copy of the points.
    std::vector<QPointF> copy(points, points + count);
    record(false, [copy = std::move(copy)](GraphSurface &s) {
        s.drawPolyline(copy.data(), static_cast<int>(copy.size()));
    });
    // The last point becomes the current position, so a following lineTo continues from it.
    current_ = points[count - 1];
}

void RecordingSurface::drawRect(const QRectF &rect)
{
    record(false, [=](GraphSurface &s) { s.drawRect(rect); });
}

void RecordingSurface::fillRect(const QRectF &rect, BwColor color)
{
    record(false, [=](GraphSurface &s) { s.fillRect(rect, color); });
}

void RecordingSurface::drawCircle(QPointF centre, double radius)
{
    record(false, [=](GraphSurface &s) { s.drawCircle(centre, radius); });
}

void RecordingSurface::drawPoints(const QPointF *points, int count)
{
    if (count <= 0)
        return;
    std::vector<QPointF> copy(points, points + count);
    record(false, [copy = std::move(copy)](GraphSurface &s) {
        s.drawPoints(copy.data(), static_cast<int>(copy.size()));
    });
}

void RecordingSurface::drawImage(const QRectF &target, const QImage &image)
{
    record(false, [=](GraphSurface &s) { s.drawImage(target, image); });
}

double RecordingSurface::textWidth(const QString &text) const
{
    return measureWidth(font_, text);
}

double RecordingSurface::textHeight(const QString &) const
{
    return lineHeight(font_);
}

void RecordingSurface::drawText(const QString &text)
{
    // The position is captured now and set on the target before drawing, so replayed text lands
    // where it was recorded, whatever the target's own position.
    const QPointF at = current_;
    record(false, [=](GraphSurface &s) {
        s.setCurrentPos(at);
        s.drawText(text);
    });
    // Moves down by one line height of the current font, so consecutive drawText calls stack their
    // lines.
    current_.setY(current_.y() + lineHeight(font_));
}

void RecordingSurface::replay(GraphSurface &target, std::size_t begin, std::size_t end) const
{
    // End is clamped to the recording; a begin at or past end replays only state steps.
    end = std::min(end, ops_.size());
    // Runs only the state steps before begin, so the range starts with the same pen, fill, colours
    // and font. For steps [pen, line, font, line, rect] with begin 3 and end 5, this runs pen and
    // font, then the line and rect at indices 3 and 4.
    for (std::size_t i = 0; i < begin && i < end; ++i)
        if (ops_[i].state)
            ops_[i].run(target);
    for (std::size_t i = begin; i < end; ++i)
        ops_[i].run(target);
}

double RecordingSurface::measureWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font, &twipDevice()).horizontalAdvance(text);
}

double RecordingSurface::lineHeight(const QFont &font)
{
    // Height is ascent plus descent, the spacing drawText advances by.
    return QFontMetricsF(font, &twipDevice()).height();
}

double RecordingSurface::ascent(const QFont &font)
{
    return QFontMetricsF(font, &twipDevice()).ascent();
}

} // namespace bw::printdoc
