/*
 * Implements a two-state button widget whose Value (0 or 1) picks the on or off face and caption
 * colours at paint time. Setters store a field and call redraw, which holds back while
 * ReadProperties has reading_ set, so a whole description costs one update. A left press and
 * release inside the widget run performClick, which lets QueryClick handlers cancel before Value
 * toggles and Click is emitted; the blink timer toggles Value directly and emits neither. Picture
 * and MaskColour changes rebuild maskedPicture_, the only image painting uses.
 */
#include "nkGlowButton.h"

#include "ControlProperties.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>

using namespace bw::controls;

namespace {

// Stored defaults of a window description.
const std::vector<StoredProperty> &storedProperties()
{
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Built once on the first call. If the list is applied in order, Blink comes before Value, so
    // the setValue(0) done by setBlink(false) cannot overwrite the stored Value.
    static const std::vector<StoredProperty> properties{
        {"Blink", false}, // first: turning blinking off also turns the button off
        {"Value", 0},
        {"Caption", QStringLiteral("Button")},
        {"Enabled", true},
        {"BlinkRate", 1000},
        {"CornerRadius", 50},
        {"BorderWidth", 1},
        {"BorderColour", black},
        {"MaskColour", white},
        {"OnFaceColour", QColor(255, 200, 200)},
        {"OffFaceColour", QColor(200, 255, 200)},
        {"OnCaptionColour", black},
        {"OffCaptionColour", black},
        {"BGColour", black},
        {"ReScalePic", false},
    };
    return properties;
}

} // namespace

nkGlowButton::nkGlowButton(QWidget *parent) : QWidget(parent)
{
    setFont(defaultControlFont());
    blinkTimer_.setInterval(blinkRate_);
    // Each timeout flips Value through setValue, so blinking redraws but never emits QueryClick or
    // Click.
    connect(&blinkTimer_, &QTimer::timeout, this, [this] { setValue(value_ ? 0 : 1); });
    resize(sizeHint());
}

QSize nkGlowButton::sizeHint() const
{
    const double tpp = twipsPerPixel(this);
    // 1215 by 375 twips in pixels; at 15 twips per pixel this is 81 by 25.
    return QSize(static_cast<int>(std::lround(1215 / tpp)), static_cast<int>(std::lround(375 / tpp)));
}

void nkGlowButton::ReadProperties(const QVariantMap &d)
{
    reading_ = true;
    readStoredProperties(this, d, storedProperties());
    setFont(readStoredFont(d, defaultControlFont()));
    // Picture is not in the stored list; a description without it gives a null image, which
    // removes any current picture.
    setPicture(d.value(QStringLiteral("Picture")).value<QImage>());
    reading_ = false;
    redraw();
}

QVariantMap nkGlowButton::WriteProperties() const
{
    QVariantMap d;
    writeStoredProperties(this, d, storedProperties());
    writeStoredFont(font(), d, defaultControlFont());
    // A null picture is left out, so reading this description back clears the picture.
    if (!picture_.isNull())
        d.insert(QStringLiteral("Picture"), picture_);
    return d;
}

void nkGlowButton::redraw()
{
    if (!reading_)
        update();
}

void nkGlowButton::setColour(QColor &member, const QColor &colour)
{
    member = colour;
    redraw();
}

void nkGlowButton::setValue(int value)
{
    // Any non-zero value counts as on: setValue(-5) stores 1.
    value_ = value != 0 ? 1 : 0;
    redraw();
}

void nkGlowButton::setCaption(const QString &caption)
{
    caption_ = caption;
    redraw();
}

void nkGlowButton::setBlink(bool blink)
{
    if (blink) {
        // start restarts the timer, so a call while already blinking begins a fresh interval.
        blinkTimer_.start(blinkRate_);
    } else {
        blinkTimer_.stop();
        // Stopping always leaves the button off.
        setValue(0);
    }
}

void nkGlowButton::setBlinkRate(int ms)
{
    if (ms < 100)
        return;
    blinkRate_ = ms;
    blinkTimer_.setInterval(ms);
}

void nkGlowButton::setCornerRadius(int twips)
{
    // Not clamped here; resizeEvent replaces it with the limitedCornerRadius result for the
    // current size, so CornerRadius can read back differently.
    cornerRadius_ = std::abs(twips);
    redraw();
}

void nkGlowButton::setBorderWidth(int pixels)
{
    if (pixels < 0)
        return;
    borderWidth_ = pixels;
    redraw();
}

void nkGlowButton::setMaskColour(const QColor &c)
{
    maskColour_ = c;
    // Painting uses only the masked copy, so it is rebuilt whenever the mask colour or the picture
    // changes.
    maskedPicture_ = picture_.isNull() ? QImage() : withTransparentColour(picture_, maskColour_);
    redraw();
}

void nkGlowButton::setPicture(const QImage &picture)
{
    picture_ = picture;
    maskedPicture_ = picture_.isNull() ? QImage() : withTransparentColour(picture_, maskColour_);
    redraw();
}

void nkGlowButton::setReScalePic(bool rescale)
{
    reScalePic_ = rescale;
    redraw();
}

void nkGlowButton::resizeEvent(QResizeEvent *)
{
    cornerRadius_ = limitedCornerRadius(cornerRadius_, size(), twipsPerPixel(this));
    redraw();
}

void nkGlowButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        redraw();
    QWidget::changeEvent(event);
}

void nkGlowButton::performClick()
{
    if (!isEnabled())
        return;
    bool cancel = false;
    // Handlers get cancel by reference; any of them setting it stops both the toggle and Click.
    emit QueryClick(cancel);
    if (cancel)
        return;
    setValue(value_ == 0 ? 1 : 0);
    // repaint draws at once, so the new state is visible before Click handlers run, even if they
    // block.
    repaint();
    emit Click();
}

void nkGlowButton::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void nkGlowButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left press followed by a left release inside the widget counts; releasing outside
    // after a press does nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        performClick();
}

void nkGlowButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends press, release, double-click, release; clearing pressed_ keeps the final release
    // from clicking again, so a double-click gives one Click and one DblClick.
    pressed_ = false;
    if (isEnabled() && event->button() == Qt::LeftButton)
        emit DblClick();
}

void nkGlowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QColor face = value_ ? onFace_ : offFace_;
    const QColor captionColour = value_ ? onCaption_ : offCaption_;

    p.fillRect(area, bgColour_);

    // Twips to pixels: 200 twips at 15 twips per pixel is about 13.3 pixels.
    const double r = cornerRadius_ / twipsPerPixel(this);
    const double bw = borderWidth_;
    // The face inside half the border width, so the border stays on the widget.
    const QRectF faceRect = area.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath facePath;
    facePath.addRoundedRect(faceRect, r, r);
    p.fillPath(facePath, face);

    p.save();
    p.setClipPath(facePath);
    if (!maskedPicture_.isNull()) {
        if (reScalePic_) {
            // Stretched over the whole widget, then cut to the rounded face by the clip.
            p.drawImage(area, maskedPicture_);
        } else {
            const QSizeF size = maskedPicture_.deviceIndependentSize();
            // Centred; a picture larger than the widget is pinned to the top-left and cut off at
            // the right or bottom.
            const QPointF at(std::max(0.0, (area.width() - size.width()) / 2),
                             std::max(0.0, (area.height() - size.height()) / 2));
            p.drawImage(at, maskedPicture_);
        }
    } else if (!caption_.isEmpty()) {
        // The caption appears only when there is no picture.
        p.setPen(captionColour);
        p.setFont(font());
        p.drawText(area, Qt::AlignCenter, caption_);
    }

    // Lit glass: a soft glow from the centre when on, a gloss on the upper half always.
    // Both lie over the caption too, so a caption in the face colour stays invisible.
    if (value_) {
        QRadialGradient glow(faceRect.center(), std::max(faceRect.width(), faceRect.height()) * 0.6);
        glow.setColorAt(0, QColor(255, 255, 255, 70));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(facePath, glow);
    } else {
        QLinearGradient shade(faceRect.topLeft(), faceRect.bottomLeft());
        shade.setColorAt(0.5, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 40));
        p.fillPath(facePath, shade);
    }
    QLinearGradient gloss(faceRect.topLeft(), QPointF(faceRect.left(), faceRect.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, value_ ? 110 : 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(facePath, gloss);
    p.restore();

    // With no border width the face is outlined in its own colour.
    p.setPen(QPen(bw >= 1 ? borderColour_ : face, bw >= 1 ? bw : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(facePath);
}
