/*
 * Implements the rotary knob widget: its stored properties, its value and angle arithmetic, its
 * mouse handling and its painting. The pointer position is held once, as angle_ in radians between
 * minAngle_ and maxAngle_; Value, Step and MultiTurnValue are all derived from that angle, and
 * setValue is the only path that moves it from code. Drags turn the pointer position into an angle
 * and go through setValue as well, raising Change only when the snapped value really moves. Sizes
 * are kept in twips and turned into pixels with twipsPerPixel at each use, so geometry, hit tests
 * and drawing share one coordinate system.
 */
#include "nklKnob.h"

#include "ControlProperties.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace bw::controls;

namespace {

// Built-in artwork: a face 720 twips across with a PIP 150 twips across.
constexpr double kBuiltInFace = 720, kBuiltInPip = 150;
// Radians per degree, derived from kFullTurn. For example, 90 degrees times kDegree gives
// 1.570795, the same quarter turn that mouseMoveEvent uses.
constexpr double kDegree = nklKnob::kFullTurn / 360.0;

// Built once on first use and shared by every knob. Max is read before min because setMinAngle
// rejects any angle at or above the current MaxAngle. The value comes after the angles and steps
// because setValue maps and snaps through them.
const std::vector<StoredProperty> &storedProperties()
{
    const QColor black(0, 0, 0), white(255, 255, 255);
    // The order of reading: the maximum angle before the minimum, the value
    // after the angles and steps.
    static const std::vector<StoredProperty> properties{
        {"Blink", false},         {"IsOn", false},          {"LineColour", white},
        {"LineWidth", 2},         {"MaxAngle", 360.0},      {"MinAngle", 0.0},
        {"NumSteps", 0},          {"UseKnobLine", true},    {"UseKnobPIP", false},
        {"Value", 0.0},           {"MaskColour", white},    {"ShowScaleTicks", true},
        {"ScaleTickLength", 100}, {"ScaleTickColour", black}, {"ScaleTickWidth", 1},
        {"BlinkRate", 1000},      {"Enabled", true},        {"MultiTurnScale", 1.0},
    };
    return properties;
}

} // namespace

nklKnob::nklKnob(QWidget *parent) : QWidget(parent)
{
    // Each timeout flips the PIP between lit and unlit, so one full blink cycle takes two
    // intervals.
    blinkTimer_.setInterval(blinkRate_);
    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        pipOn_ = !pipOn_;
        redraw();
    });
    // Gives a new knob its built-in face radius and its widget size before anything is shown.
    updateGeometryFromFace();
}

void nklKnob::ReadProperties(const QVariantMap &description)
{
    // While reading_ is set, redraw skips the repaints, so a whole description costs one repaint
    // at the end.
    reading_ = true;
    readStoredProperties(this, description, storedProperties());
    reading_ = false;
    redraw();
}

QVariantMap nklKnob::WriteProperties() const
{
    QVariantMap d;
    writeStoredProperties(this, d, storedProperties());
    return d;
}

// Every setter funnels its repaint through here so that ReadProperties can hold repaints back.
void nklKnob::redraw()
{
    if (!reading_)
        update();
}

void nklKnob::updateGeometryFromFace()
{
    const double tpp = twipsPerPixel(this);
    // A picture's width is converted from device-independent pixels to twips; with no picture, the
    // built-in 720-twip face is used.
    const double face = facePictures_[0].isNull() ? kBuiltInFace : facePictures_[0].deviceIndependentSize().width() * tpp;
    const double pip = pipPictures_[0].isNull() ? kBuiltInPip : pipPictures_[0].deviceIndependentSize().width() * tpp;
    // With the built-in artwork this gives a face radius of 360 and a PIP radius of 75 twips.
    faceRadius_ = roundHalfEven(face / 2);
    pipRadius_ = roundHalfEven(pip / 2);
    // Resizing follows every change of face, PIP or tick length, because sizeHint depends on both
    // the radius and the tick length.
    resize(sizeHint());
    redraw();
}

QSize nklKnob::sizeHint() const
{
    // The square must hold the face plus a tick ring on each side. With radius 360, ticks 100 and
    // 15 twips per pixel: ceil(920 / 15) = 62 pixels.
    const int side = static_cast<int>(std::ceil(2 * (faceRadius_ + tickLength_) / twipsPerPixel(this)));
    return QSize(side, side);
}

QPointF nklKnob::centreTwips() const
{
    return QPointF(faceRadius_ + tickLength_, faceRadius_ + tickLength_);
}

// With a = 0 the point lies straight below the centre, and a = pi/2 puts it to the left. Twips are
// divided down to pixels only at the end.
QPointF nklKnob::pointAt(double q, double a) const
{
    const double tpp = twipsPerPixel(this);
    const QPointF c = centreTwips();
    return QPointF((c.x() - q * std::sin(a)) / tpp, (c.y() + q * std::cos(a)) / tpp);
}

double nklKnob::Value() const
{
    // The setters keep minAngle_ below maxAngle_, so the divisor is never zero.
    return 100.0 * (angle_ - minAngle_) / (maxAngle_ - minAngle_);
}

void nklKnob::setValue(double v)
{
    if (std::isnan(v)) // a damaged stored value leaves the knob where it is
        return;
    // Out-of-range input is clamped, for example 130 becomes 100.
    v = std::clamp(v, 0.0, 100.0);
    if (numSteps_ > 0) {
        const double width = 100.0 / numSteps_;
        // With 4 steps the width is 25, so 37 becomes 25 × roundHalfEven(1.48) = 25.
        v = width * roundHalfEven(v / width);
    }
    // On the full 0..6.28318 arc, a value of 25 gives an angle of 1.570795.
    const double a = (maxAngle_ - minAngle_) * v / 100.0 + minAngle_;
    // Unchanged angles cause no repaint; no Change signal is raised from here either way.
    if (a != angle_) {
        angle_ = a;
        redraw();
    }
}

double nklKnob::MinAngle() const
{
    return minAngle_ / kDegree;
}

void nklKnob::setMinAngle(double degrees)
{
    // Compared in degrees, against the current maximum.
    if (degrees < 0 || degrees >= MaxAngle())
        return;
    minAngle_ = degrees * kDegree;
    // Pulls the pointer into the new range so that Value stays within 0..100.
    if (angle_ < minAngle_)
        angle_ = minAngle_;
    redraw();
}

double nklKnob::MaxAngle() const
{
    return maxAngle_ / kDegree;
}

void nklKnob::setMaxAngle(double degrees)
{
    if (degrees <= MinAngle() || degrees > 360)
        return;
    maxAngle_ = degrees * kDegree;
    if (angle_ > maxAngle_)
        angle_ = maxAngle_;
    redraw();
}

void nklKnob::setNumSteps(int n)
{
    if (n < 0)
        return;
    numSteps_ = n;
    redraw();
}

int nklKnob::Step() const
{
    // Gives 0 while there are no steps. With 4 steps and a value of 75 it gives 3.
    return static_cast<int>(roundHalfEven(Value() * numSteps_ / 100.0));
}

void nklKnob::setStep(int k)
{
    if (numSteps_ > 0)
        setValue(100.0 * k / numSteps_);
}

void nklKnob::setMultiTurnScale(double s)
{
    if (s > 0)
        multiTurnScale_ = s;
}

double nklKnob::MultiTurnValue() const
{
    return multiTurnScale_ * (turnOffset_ + Value());
}

void nklKnob::setMultiTurnValue(double m)
{
    if (std::isnan(m))
        return;
    // u is the unscaled reading in percent. Every 100 of it is one full turn of the knob.
    const double u = m / multiTurnScale_;
    const double w = roundHalfEven(u);
    // Counts whole turns toward zero. With scale 100, m = 25000 gives u = 250 and turns = 2, so
    // the offset is 200 and the value is 50.
    const double turns = std::trunc(w / 100.0);
    if (m >= 0) {
        turnOffset_ = 100 * turns;
        setValue(u - turnOffset_);
    } else {
        // Negative readings keep the in-turn value positive. With m = −2500 and scale 100: u =
        // −25, the offset is −100 and the value is 75, and 100 × (−100 + 75) = −2500.
        turnOffset_ = 100 * turns - 100;
        setValue(std::fabs(u - turnOffset_));
    }
}

void nklKnob::setUseKnobLine(bool on)
{
    useLine_ = on;
    redraw();
}

void nklKnob::setLineColour(const QColor &c)
{
    lineColour_ = c;
    redraw();
}

void nklKnob::setLineWidth(int pixels)
{
    lineWidth_ = pixels;
    redraw();
}

void nklKnob::setUseKnobPIP(bool on)
{
    usePip_ = on;
    redraw();
}

void nklKnob::setIsOn(bool on)
{
    pipOn_ = on;
    redraw();
}

void nklKnob::setBlink(bool blink)
{
    if (blink) {
        blinkTimer_.start(blinkRate_);
    } else {
        blinkTimer_.stop();
        // Stopping always leaves the PIP unlit, whatever phase the blink was in.
        setIsOn(false);
    }
}

void nklKnob::setBlinkRate(int ms)
{
    // Rates of 100 ms or less leave both the rate and the timer's interval unchanged.
    if (ms <= 100)
        return;
    blinkRate_ = ms;
    blinkTimer_.setInterval(ms);
}

void nklKnob::setShowScaleTicks(bool on)
{
    showTicks_ = on;
    redraw();
}

void nklKnob::setScaleTickLength(int twips)
{
    tickLength_ = twips <= 0 ? 1 : twips;
    updateGeometryFromFace(); // the ticks lie around the face
}

void nklKnob::setScaleTickColour(const QColor &c)
{
    tickColour_ = c;
    redraw();
}

void nklKnob::setScaleTickWidth(int pixels)
{
    tickWidth_ = pixels <= 0 ? 1 : pixels;
    redraw();
}

void nklKnob::setMaskColour(const QColor &c)
{
    maskColour_ = c;
    // The masked copies are rebuilt from the pictures as given, so changing the colour again
    // starts from the originals. Null pictures stay null, which selects the drawn artwork in
    // paintEvent.
    for (int i = 0; i < 2; ++i)
        maskedFace_[i] = facePictures_[i].isNull() ? QImage() : withTransparentColour(facePictures_[i], c);
    for (int i = 0; i < 3; ++i)
        maskedPip_[i] = pipPictures_[i].isNull() ? QImage() : withTransparentColour(pipPictures_[i], c);
    redraw();
}

void nklKnob::setFacePictures(const QImage &enabled, const QImage &disabled)
{
    facePictures_[0] = enabled;
    // A missing disabled face reuses the enabled one.
    facePictures_[1] = disabled.isNull() ? enabled : disabled;
    setMaskColour(maskColour_);
    updateGeometryFromFace();
}

void nklKnob::setPipPictures(const QImage &off, const QImage &on, const QImage &disabled)
{
    pipPictures_[0] = off;
    pipPictures_[1] = on.isNull() ? off : on;
    pipPictures_[2] = disabled.isNull() ? off : disabled;
    // The masks must be made before the geometry is updated, because updateGeometryFromFace
    // repaints.
    setMaskColour(maskColour_);
    updateGeometryFromFace();
}

void nklKnob::changeEvent(QEvent *event)
{
    // Switches between the enabled and disabled pictures or greying on the next paint.
    if (event->type() == QEvent::EnabledChange)
        redraw();
    QWidget::changeEvent(event);
}

void nklKnob::mousePressEvent(QMouseEvent *event)
{
    // A disabled knob raises no mouse signals and starts no drag.
    if (!isEnabled())
        return;
    const double tpp = twipsPerPixel(this);
    const QPointF at = event->position() * tpp;
    emit MouseDown(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
    const QPointF d = at - centreTwips();
    // Presses within 20 twips of the centre allow no drag, since there the angle changes wildly
    // with tiny moves.
    dragAllowed_ = std::hypot(d.x(), d.y()) > 20;
}

void nklKnob::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled() || !dragAllowed_ || event->buttons() == Qt::NoButton)
        return;
    const QPointF d = event->position() * twipsPerPixel(this) - centreTwips();
    double b = 0;
    // Measured from straight down, clockwise on screen: a point at d = (−100, 100) gives pi/2 +
    // atan(−1) = pi/4, which is 45 degrees toward the lower left.
    if (d.x() < 0)
        b = 1.570795 + std::atan(d.y() / d.x());
    else if (d.x() > 0)
        b = 4.712385 + std::atan(d.y() / d.x());
    else
        b = d.y() >= 0 ? 0 : 3.14159;

    // Passing through the bottom counts a turn: clockwise up, anticlockwise down.
    if (angle_ > 4.712385 && b < 1.570795)
        turnOffset_ += 100;
    else if (b > 4.712385 && angle_ < 1.570795)
        turnOffset_ -= 100;

    // Angles outside the arc clamp to its ends, so dragging past MaxAngle holds the value at 100.
    const double v = std::clamp(100.0 * (b - minAngle_) / (maxAngle_ - minAngle_), 0.0, 100.0);
    const double before = Value();
    if (v == before)
        return;
    setValue(v);
    // Change fires only when snapping to the steps actually moved the value, for example when the
    // drag crosses half a step.
    if (Value() != before)
        emit Change();
}

void nklKnob::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    const QPointF at = event->position() * twipsPerPixel(this);
    emit MouseUp(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
                 static_cast<float>(at.y()));
    // Click needs the release to fall inside the widget, so dragging off the knob and letting go
    // emits MouseUp alone.
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void nklKnob::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    const QPointF at = event->position() * twipsPerPixel(this);
    emit MouseDown(mouseButtonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()),
                   static_cast<float>(at.y()));
    // Each double click raises MouseDown before DblClick.
    emit DblClick();
}

void nklKnob::drawFace(QPainter &p, QPointF c, double R) const
{
    const bool enabled = isEnabled();
    // Skirt: a dark knurled ring.
    QRadialGradient skirt(c, R);
    skirt.setColorAt(0.0, QColor(70, 70, 74));
    skirt.setColorAt(0.85, QColor(38, 38, 42));
    skirt.setColorAt(1.0, QColor(14, 14, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(skirt);
    p.drawEllipse(c, R, R);
    p.setPen(QPen(QColor(95, 95, 100), std::max(0.6, R / 40)));
    // 48 knurl lines, one every 7.5 degrees, run from 84% to 97% of the radius.
    for (int i = 0; i < 48; ++i) {
        const double a = i * M_PI / 24;
        const QPointF dir(std::sin(a), std::cos(a));
        p.drawLine(c + dir * (R * 0.84), c + dir * (R * 0.97));
    }
    // Cap: brushed metal lit from the top left.
    const double capR = R * 0.78;
    // The cap covers 78% of the face, and its gradient runs from the top-left to the bottom-right
    // of the cap's bounding square.
    QLinearGradient cap(c - QPointF(capR, capR), c + QPointF(capR, capR));
    cap.setColorAt(0.0, QColor(200, 202, 208));
    cap.setColorAt(0.5, QColor(128, 130, 136));
    cap.setColorAt(1.0, QColor(58, 60, 66));
    p.setPen(QPen(QColor(20, 20, 22), std::max(0.8, R / 30)));
    p.setBrush(cap);
    p.drawEllipse(c, capR, capR);
    QRadialGradient sheen(c - QPointF(capR * 0.35, capR * 0.45), capR * 0.9);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 90));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(c, capR, capR);
    // A translucent grey disc over the whole face shows the disabled state.
    if (!enabled) {
        p.setBrush(QColor(160, 160, 160, 140));
        p.drawEllipse(c, R, R);
    }
}

void nklKnob::drawPip(QPainter &p, QPointF c, double radius) const
{
    QColor core, rim;
    if (!isEnabled()) {
        core = QColor(120, 120, 120);
        rim = QColor(70, 70, 70);
    } else if (pipOn_) {
        core = QColor(120, 255, 120);
        rim = QColor(0, 150, 0);
        // Only a lit, enabled PIP gets a halo, 2.2 times its radius.
        QRadialGradient halo(c, radius * 2.2);
        halo.setColorAt(0.0, QColor(80, 255, 80, 150));
        halo.setColorAt(1.0, QColor(80, 255, 80, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, radius * 2.2, radius * 2.2);
    } else {
        // An unlit lens: dark, yet set off from the dark skirt it sits on.
        core = QColor(40, 95, 40);
        rim = QColor(15, 45, 15);
    }
    // The gradient centre is shifted up and to the left to draw a highlight on the lens.
    QRadialGradient led(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
    led.setColorAt(0.0, pipOn_ && isEnabled() ? QColor(235, 255, 235) : core.lighter(150));
    led.setColorAt(0.6, core);
    led.setColorAt(1.0, rim);
    p.setPen(QPen(QColor(150, 150, 155), std::max(0.6, radius / 6))); // the lens's metal bezel
    p.setBrush(led);
    p.drawEllipse(c, radius, radius);
}

void nklKnob::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double tpp = twipsPerPixel(this);
    const bool enabled = isEnabled();
    // The point at radius 0 is the centre, in pixels.
    const QPointF c = pointAt(0, 0);
    const double R = faceRadius_ / tpp;

    const QImage &face = maskedFace_[enabled ? 0 : 1];
    if (face.isNull())
        drawFace(p, c, R);
    else
        p.drawImage(QPointF(tickLength_ / tpp, tickLength_ / tpp), face);

    if (useLine_) {
        p.setPen(QPen(lineColour_, lineWidth_, Qt::SolidLine, Qt::FlatCap)); // ends at the face's rim
        p.drawLine(c, pointAt(faceRadius_, angle_));
    }
    if (usePip_) {
        // Sits just inside the rim, pipRadius_ / 10 clear of it.
        const QPointF at = pointAt(faceRadius_ - 1.1 * pipRadius_, angle_);
        // Index 2 is disabled, 1 is lit and 0 is unlit, matching the order of setPipPictures.
        const QImage &pip = maskedPip_[!enabled ? 2 : (pipOn_ ? 1 : 0)];
        if (pip.isNull())
            drawPip(p, at, pipRadius_ / tpp);
        else
            p.drawImage(at - QPointF(pipRadius_ / tpp, pipRadius_ / tpp), pip);
    }
    if (showTicks_ && numSteps_ > 0) {
        p.setPen(QPen(tickColour_, tickWidth_, Qt::SolidLine, Qt::FlatCap));
        // Draws numSteps_ + 1 ticks, one at each end of the arc. On the full circle the first and
        // last coincide.
        for (int i = 0; i <= numSteps_; ++i) {
            const double a = i * (maxAngle_ - minAngle_) / numSteps_ + minAngle_;
            p.drawLine(pointAt(faceRadius_, a), pointAt(faceRadius_ + tickLength_, a));
        }
    }
}
