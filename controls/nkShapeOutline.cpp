/*
 * Implements a rounded panel widget that paints a filled, bordered body with an optional caption
 * plate centred at the top, and reports mouse input as signals in twips. outlineRegion builds a
 * pixel region matching the body, which lTransparent_SetWindowShape applies as a mask to an
 * ancestor window. Setters store and call redraw, which waits while ReadProperties runs.
 * resizeEvent clamps the corner radius and emits Resize so owners can re-lay out. CaptionRight and
 * PlaceTopStrip reuse the caption geometry so other widgets can sit beside the plate.
 */
#include "nkShapeOutline.h"

#include "ControlProperties.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

using namespace bw::controls;

namespace {

const std::vector<StoredProperty> &storedProperties()
{
    const QColor black(0, 0, 0);
    // ReadProperties falls back to these for missing keys, not to the constructor's values: a
    // description without Caption gives an empty caption, not "Caption".
    static const std::vector<StoredProperty> properties{
        {"BGColour", QColor(100, 100, 150)},
        {"BorderColour", black},
        {"BorderWidth", 1},
        {"CornerRadius", 100},
        {"MaskColour", QColor(255, 255, 255)},
        {"Caption", QString()},
        {"CaptionTextColour", black},
        {"CaptionBGColour", QColor(100, 100, 100)},
        {"CaptionMargin", 100},
        {"CaptionStyle", 1},
    };
    return properties;
}

} // namespace

nkShapeOutline::nkShapeOutline(QWidget *parent) : QWidget(parent)
{
    setFont(defaultControlFont());
    setMouseTracking(true); // MouseMove also while no button is held
}

void nkShapeOutline::ReadProperties(const QVariantMap &description)
{
    reading_ = true;
    readStoredProperties(this, description, storedProperties());
    setFont(readStoredFont(description, defaultControlFont()));
    reading_ = false;
    redraw();
}

QVariantMap nkShapeOutline::WriteProperties() const
{
    QVariantMap d;
    writeStoredProperties(this, d, storedProperties());
    writeStoredFont(font(), d, defaultControlFont());
    return d;
}

void nkShapeOutline::redraw()
{
    if (!reading_)
        update();
}

void nkShapeOutline::setColour(QColor &member, const QColor &colour)
{
    member = colour;
    redraw();
}

void nkShapeOutline::setBorderWidth(int pixels)
{
    if (pixels < 0)
        return;
    borderWidth_ = pixels;
    redraw();
}

void nkShapeOutline::setCornerRadius(int twips)
{
    cornerRadius_ = std::abs(twips);
    redraw();
}

void nkShapeOutline::setCaption(const QString &caption)
{
    caption_ = caption;
    redraw();
}

void nkShapeOutline::setCaptionMargin(int twips)
{
    captionMargin_ = std::abs(twips);
    redraw();
}

void nkShapeOutline::setCaptionStyle(int style)
{
    if (style < 0)
        return;
    captionStyle_ = style;
    redraw();
}

QRegion nkShapeOutline::outlineRegion() const
{
    const int W = width(), H = height();
    // Corner radius in whole pixels; 300 twips at 15 twips per pixel gives 20.
    const int R = static_cast<int>(std::lround(cornerRadius_ / twipsPerPixel(this)));
    const int B = borderWidth_;
    // box takes two corners, the second exclusive, and turns them into QRect's position and size.
    auto box = [](int x1, int y1, int x2, int y2) { return QRect(x1, y1, x2 - x1, y2 - y1); };
    // Two crossing bands: one full height inset R from left and right, one full width inset R from
    // top and bottom; with R = 0 both cover the whole widget.
    QRegion region = QRegion(box(R, 0, W - R, H)).united(box(0, R, W, H - R));
    if (R > 0) {
        // Circles of diameter 2R fill the corners; the right and bottom ones reach B pixels past
        // the widget, and the bottom-right one is also moved B right and down. With W = 100, H =
        // 60, R = 10, B = 1, the top-right circle spans x 80 to 101 and the bottom-right x 81 to
        // 101, y 41 to 61.
        region = region.united(QRegion(box(0, 0, 2 * R, 2 * R), QRegion::Ellipse))
                     .united(QRegion(box(W - 2 * R, 0, W + B, 2 * R), QRegion::Ellipse))
                     .united(QRegion(box(0, H - 2 * R, 2 * R, H + B), QRegion::Ellipse))
                     .united(QRegion(box(W - 2 * R + B, H - 2 * R + B, W + B, H + B), QRegion::Ellipse));
    }
    return region;
}

void lTransparent_SetWindowShape(QWidget *window, const nkShapeOutline *panel)
{
    if (!window || !panel)
        return;
    // Shifted by the panel's offset inside the window, so a panel nested under other children
    // still lines up.
    window->setMask(panel->outlineRegion().translated(panel->mapTo(window, QPoint(0, 0))));
}

void nkShapeOutline::resizeEvent(QResizeEvent *)
{
    cornerRadius_ = limitedCornerRadius(cornerRadius_, size(), twipsPerPixel(this));
    redraw();
    // Raised after the radius is clamped, so listeners see the final geometry.
    emit Resize();
}

void nkShapeOutline::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        redraw();
    QWidget::changeEvent(event);
}

void nkShapeOutline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double tpp = twipsPerPixel(this);
    const double W = width(), b = borderWidth_;
    const double r = cornerRadius_ / tpp;

    // Outside the rounded body the panel is transparent.
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()).adjusted(b / 2, b / 2, -b / 2, -b / 2), r, r);
    // A flat fill: controls on the panel paint their surroundings in this same colour.
    p.fillPath(body, bgColour_);
    // A zero border still gets a 1-pixel pen, in the fill colour.
    p.setPen(QPen(b >= 1 ? borderColour_ : bgColour_, b >= 1 ? b : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);

    if (caption_.isEmpty())
        return;
    const QFontMetricsF fm(font(), this);
    const double t = std::round(fm.horizontalAdvance(caption_));
    const double h = std::round(fm.height());
    const double margin = captionMargin_ / tpp;
    // Plate ends are text width plus margin on each side, both shifted 2b left: with W = 200, t =
    // 60, margin 0, b = 1, x1 = 68 and x2 = 128.
    const double x1 = std::round(W / 2 - t / 2 - margin - 2 * b);
    const double x2 = std::round(W / 2 + t / 2 + margin - 2 * b);
    const double top = 2 * b;
    p.setPen(Qt::NoPen);
    p.setBrush(captionBG_);
    if (captionStyle_ == 0) {
        // Style 0 is a pill: a circle at each end and a rectangle between. The radius is half the
        // text height less 2/tpp, so h = 16 at 15 twips per pixel gives about 7.87.
        const double cr = std::max(0.0, h / 2 - 2.0 / tpp);
        p.drawEllipse(QPointF(x1, top + h / 2), cr, cr);
        p.drawEllipse(QPointF(x2, top + h / 2), cr, cr);
        p.drawRect(QRectF(x1, top, x2 - x1, h));
    } else if (captionStyle_ == 1) {
        // Style 1 is a flat plate from y = 2b to y = h + b. Any other style draws no plate, but
        // the text is still drawn.
        p.drawRect(QRectF(x1, top, x2 - x1, b + h - top));
    }
    p.setPen(captionText_);
    p.setFont(font());
    // The box runs 1000 pixels past each side, so a caption wider than the plate stays centred on
    // W / 2 and is not clipped.
    p.drawText(QRectF(W / 2 - t / 2 - 1000, top, t + 2000, h), Qt::AlignHCenter | Qt::AlignTop, caption_);
}

int nkShapeOutline::CaptionRight() const
{
    if (caption_.isEmpty())
        return width() / 2;
    const QFontMetricsF fm(font(), this);
    const double margin = captionMargin_ / twipsPerPixel(this);
    // Adds half the text height for the rounded plate end: W = 200, t = 60, margin 0, h = 16 gives
    // 138.
    return static_cast<int>(std::ceil(width() / 2.0 + fm.horizontalAdvance(caption_) / 2 + margin + fm.height() / 2));
}

void nkShapeOutline::PlaceTopStrip(QWidget *strip, int right, int top) const
{
    const QSize hint = strip->sizeHint();
    const int left = CaptionRight() + 8;
    const int w = std::min(hint.width(), right - left);
    // Right-aligned at `right`: with right = 300, CaptionRight 138 and hint width 200, the room is
    // 154, so the strip spans x 146 to 300.
    strip->setGeometry(right - w, top, std::max(w, 0), hint.height());
    // Hidden rather than squeezed below its minimum width; a negative room gives width 0.
    strip->setVisible(w >= strip->minimumSizeHint().width());
}

void nkShapeOutline::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position() * twipsPerPixel(this);
    emit MouseDown(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
}

void nkShapeOutline::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position() * twipsPerPixel(this);
    // buttons() gives every held button, while press and release report only the button that
    // changed.
    emit MouseMove(mouseButtonCode(event->buttons()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
}

void nkShapeOutline::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position() * twipsPerPixel(this);
    emit MouseUp(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
    // Only the release position is checked; the press may have been anywhere.
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void nkShapeOutline::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}
