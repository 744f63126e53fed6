/*
 * Tests the knob, glow button, shaped outline panel and tool window controls by setting their
 * properties, delivering synthetic mouse events straight to the widget and running the event loop
 * while their blink timers fire. The `mouse` helper builds one mouse event and delivers it
 * synchronously, so each signal has been raised by the time the call returns. `changesWithin`
 * counts how often a value flips while events run. `Knob` and `Button` derive from `AppFirst`
 * ahead of the control, so the shared application exists before the control is constructed. Each
 * test builds its own controls, and case tables drive the checks that take several inputs.
 */
#include "ControlProperties.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"
#include "nkToolWindow.h"
#include "nklKnob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// The cast holds only because the test main builds a QApplication unless BW_TEST_CORE_APP is
// defined.
QApplication &app()
{
    // The test main runs every test inside one application object.
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

void mouse(QWidget &w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    // A release reports no buttons held; a press, move or double-click reports the left button
    // held, whatever `button` is.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // Move events carry no triggering button, so `button` applies only to presses, releases and
    // double-clicks.
    QMouseEvent event(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// How often `state` changes while events run for `ms` milliseconds.
template <typename State>
int changesWithin(int ms, State state)
{
    int changes = 0;
    // Only transitions are counted, so the starting value itself adds nothing.
    auto last = state();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Processing is capped at 10 ms per pass, so the state is sampled at least that often. A
        // flip and its return within one pass count as zero.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (state() != last) {
            ++changes;
            last = state();
        }
    }
    return changes;
}

// Converts degrees into the knob's angle units, where kFullTurn units make one full turn.
constexpr double kDeg = nklKnob::kFullTurn / 360.0;

// Constructed before the control, so the application exists first.
struct AppFirst {
    // Base classes are constructed in declaration order, so this runs before the nklKnob
    // constructor.
    AppFirst() { app(); }
};

struct Knob : AppFirst, nklKnob {
    // Drags from angle `from` through the given angles (degrees) at 3/4 of the face radius.
    void drag(std::initializer_list<double> degrees)
    {
        // Three quarters of the face radius keeps presses out of the centre zone, where a press
        // does not turn the knob. The first angle serves as both the press and the first move.
        const double q = faceRadiusTwips() * 0.75;
        auto it = degrees.begin();
        mouse(*this, QEvent::MouseButtonPress, pointAt(q, *it * kDeg));
        for (; it != degrees.end(); ++it)
            mouse(*this, QEvent::MouseMove, pointAt(q, *it * kDeg));
        mouse(*this, QEvent::MouseButtonRelease, pointAt(q, *(degrees.end() - 1) * kDeg));
    }
};

TEST(Knob, ValueSnapsToStepsAndClamps)
{
    // `steps` and `written` are the inputs; `value` and `step` are what the knob should report.
    // The expected values round half-way cases to the even step: 55 with 10 steps gives 6, 45
    // gives 4, and with 4 steps (25 units each) 37.5 gives 2 and 12.5 gives 0.
    struct Case {
        int steps;
        double written, value;
        int step;
    } cases[] = {
        {10, 55, 60, 6}, {10, 45, 40, 4}, {10, 150, 100, 10}, {10, -5, 0, 0},
        {0, 33.3, 33.3, 0}, {4, 37.5, 50, 2}, {4, 12.5, 0, 0},
    };
    for (const Case &c : cases) {
        Knob k;
        // The maximum is set before the minimum; PropertyLimits shows that a maximum below the
        // current minimum is refused.
        k.setMaxAngle(315);
        k.setMinAngle(45);
        k.setNumSteps(c.steps);
        k.setValue(c.written);
        EXPECT_NEAR(k.Value(), c.value, 1e-9) << c.steps << " " << c.written;
        EXPECT_EQ(k.Step(), c.step) << c.steps << " " << c.written;
        // The angle is linear in the value between the two limits: a value of 60 gives 45 + 270 *
        // 0.6 = 207 degrees.
        EXPECT_NEAR(k.angle(), (45 + 270 * c.value / 100) * kDeg, 1e-9);
    }
    Knob k;
    k.setNumSteps(11);
    k.setStep(3);
    EXPECT_EQ(k.Step(), 3);
    // Dropping the steps keeps the value step 3 gave, 3 * 100 / 11, and any later setStep has no
    // effect.
    k.setNumSteps(0);
    k.setStep(5); // ignored without steps
    EXPECT_NEAR(k.Value(), 300.0 / 11, 1e-9);
}

TEST(Knob, MultiTurnValueRoundTrip)
{
    // MultiTurnValue is (turnOffset + Value) * scale, and the offset is a multiple of 100. For
    // example, scale 1 and 250 split into offset 200 and value 50; scale 0.01 and -0.5 give -50
    // units, that is offset -100 and value 50. Writing 99.6 reads back as a whole turn: offset
    // 100, value 0.
    struct Case {
        double scale, written, readBack, offset;
        double value;
    } cases[] = {
        {1, -30, -30, -100, 70}, {1, 250, 250, 200, 50}, {1, 99.6, 100, 100, 0},
        {1, -250, -250, -300, 50}, {0.05, 3.2, 3.2, 0, 64}, {0.01, -0.5, -0.5, -100, 50},
        {0.000065, 1e9, 1e9, 1.53846153846e13, 15.38671875}, // far beyond a 32-bit count of turns
    };
    for (const Case &c : cases) {
        Knob k;
        k.setMultiTurnScale(c.scale);
        k.setMultiTurnValue(c.written);
        // The tolerance is relative for large values, because the 1e9 case carries an offset near
        // 1.5e13.
        EXPECT_NEAR(k.MultiTurnValue(), c.readBack, 1e-9 * std::max(1.0, std::fabs(c.readBack))) << c.written;
        EXPECT_EQ(k.turnOffset(), c.offset) << c.written;
        EXPECT_NEAR(k.Value(), c.value, 1e-6) << c.written;
    }
    Knob k;
    k.setValue(40);
    // A NaN write is ignored and the value stays at 40.
    k.setMultiTurnValue(std::nan(""));
    EXPECT_EQ(k.Value(), 40);
}

TEST(Knob, PropertyLimits)
{
    Knob k;
    // A new knob starts with a scale of 100, while ReadProperties falls back to 1 for absent keys.
    EXPECT_EQ(k.MultiTurnScale(), 100); // a new knob; descriptions default to 1
    k.setMinAngle(400);
    // An out-of-range minimum of 400 is replaced by 0.
    EXPECT_DOUBLE_EQ(k.MinAngle(), 0);
    k.setMaxAngle(90);
    k.setMinAngle(45);
    k.setMaxAngle(30); // below the minimum
    EXPECT_NEAR(k.MaxAngle(), 90, 1e-9);
    EXPECT_NEAR(k.MinAngle(), 45, 1e-9);
    // Raising the minimum moves a knob lying below it up to the new minimum.
    EXPECT_NEAR(k.angle(), 45 * kDeg, 1e-12); // raised to the new minimum
    k.setBlinkRate(100);
    // A knob blink rate of 100 or less reverts to 1000; 101 is kept.
    EXPECT_EQ(k.BlinkRate(), 1000);
    k.setBlinkRate(101);
    EXPECT_EQ(k.BlinkRate(), 101);
    k.setNumSteps(-2);
    EXPECT_EQ(k.NumSteps(), 0);
    k.setMultiTurnScale(0);
    EXPECT_EQ(k.MultiTurnScale(), 100);
    k.setScaleTickLength(0);
    EXPECT_EQ(k.ScaleTickLength(), 1);
    k.setScaleTickWidth(-3);
    EXPECT_EQ(k.ScaleTickWidth(), 1);
}

TEST(Knob, StoredDescriptionAppliesAnglesBeforeValue)
{
    Knob k;
    // Step 6 comes out only when 55 is placed on the 45 to 315 range with 10 steps, so the angles
    // and steps must be in place before the value.
    k.ReadProperties({{"MinAngle", 45.0}, {"MaxAngle", 315.0}, {"NumSteps", 10}, {"Value", 55.0}});
    EXPECT_NEAR(k.MinAngle(), 45, 1e-9);
    EXPECT_NEAR(k.MaxAngle(), 315, 1e-9);
    EXPECT_EQ(k.Step(), 6);
    EXPECT_EQ(k.MultiTurnScale(), 1); // stored default
    const QVariantMap written = k.WriteProperties();
    EXPECT_EQ(written.value("NumSteps").toInt(), 10);
    // WriteProperties leaves out properties that sit at their stored defaults.
    EXPECT_FALSE(written.contains("LineWidth")); // at its stored default
}

TEST(Knob, DraggingAScaleKnobHoldsAtTheEndsInTheDeadZone)
{
    Knob k;
    k.setMaxAngle(315);
    k.setMinAngle(45);
    k.setNumSteps(10);
    int changes = 0;
    // Change is counted so the test can show that signals fire while the step moves and stop once
    // the knob holds at a limit.
    QObject::connect(&k, &nklKnob::Change, [&] { ++changes; });

    // Below 45 degrees the knob lies outside its travel; dragging there holds it at step 0 instead
    // of wrapping to the top.
    k.drag({180, 170, 100, 50, 10}); // anticlockwise past the minimum into the dead zone
    EXPECT_EQ(k.Step(), 0);
    EXPECT_GT(changes, 0);
    k.drag({180, 262});
    EXPECT_EQ(k.Step(), 8); // (262 - 45) / 27 = 8.04
    k.drag({262, 300, 340, 355});
    EXPECT_EQ(k.Step(), 10);
    // The counter is reset so that only the next drag, which stays beyond 315 degrees, is
    // measured.
    changes = 0;
    k.drag({355, 358}); // still beyond the maximum: no change
    EXPECT_EQ(changes, 0);
}

TEST(Knob, PressNearTheCentreDoesNotTurn)
{
    Knob k;
    k.setValue(50);
    int changes = 0;
    QObject::connect(&k, &nklKnob::Change, [&] { ++changes; });
    const double tpp = bw::controls::twipsPerPixel(&k);
    mouse(k, QEvent::MouseButtonPress, k.pointAt(15, 0)); // 15 twips from the centre
    mouse(k, QEvent::MouseMove, k.pointAt(k.faceRadiusTwips() * 0.75, 90 * kDeg));
    mouse(k, QEvent::MouseButtonRelease, k.pointAt(k.faceRadiusTwips() * 0.75, 90 * kDeg));
    EXPECT_EQ(changes, 0);
    EXPECT_DOUBLE_EQ(k.Value(), 50);
    EXPECT_GT(k.faceRadiusTwips(), 20 + tpp); // the test's press really was inside the centre zone
}

TEST(Knob, MultiTurnCountsTurnsThroughTheBottom)
{
    Knob k;
    k.setUseKnobLine(false);
    k.setUseKnobPIP(true);
    k.setMultiTurnScale(0.05);
    // With scale 0.05 a full turn is 100 units, so 4.0 is 80 units, which is 288 degrees.
    k.setMultiTurnValue(0.05 * 80); // 288 degrees
    const double start = k.MultiTurnValue();
    k.drag({288, 330, 359, 10, 60});   // clockwise once through the bottom
    EXPECT_EQ(k.turnOffset(), 100);
    const double after = k.MultiTurnValue();
    // Crossing the bottom adds 100 to the offset, and the angle falls from 288 to 60 degrees: 0.05
    // * (100 - 63.3) is about 1.83.
    EXPECT_NEAR(after - start, 0.05 * (100 + 100 * (60 - 288) / 360.0), 0.01);
    k.drag({60, 20, 350, 300}); // back anticlockwise
    EXPECT_EQ(k.turnOffset(), 0);
    // Crossing back removes the turn, leaving 300 degrees, that is 0.05 * 83.3, about 4.17.
    EXPECT_NEAR(k.MultiTurnValue(), 0.05 * 100 * 300 / 360.0, 0.01);
}

TEST(Knob, DisabledKnobRaisesNothing)
{
    Knob k;
    int events = 0;
    QObject::connect(&k, &nklKnob::Change, [&] { ++events; });
    QObject::connect(&k, &nklKnob::MouseDown, [&] { ++events; });
    QObject::connect(&k, &nklKnob::Click, [&] { ++events; });
    k.setEnabled(false);
    k.drag({90, 180, 270});
    EXPECT_EQ(events, 0);
    // A disabled knob also keeps its value of 0 through the drag.
    EXPECT_EQ(k.Value(), 0);
}

TEST(Knob, BlinkTogglesThePipAndStopsDark)
{
    Knob k;
    k.setUseKnobPIP(true);
    k.setBlinkRate(110);
    k.setBlink(true);
    // At 110 ms per toggle, about three flips fit in 400 ms; asking for two leaves room for timer
    // jitter.
    EXPECT_GE(changesWithin(400, [&] { return k.IsOn(); }), 2);
    k.setBlink(false);
    // Stopping the blink leaves the pip off and clears the Blink flag.
    EXPECT_FALSE(k.IsOn());
    EXPECT_FALSE(k.Blink());
}

struct Button : AppFirst, nkGlowButton {
    void click()
    {
        const QPointF centre(width() / 2.0, height() / 2.0);
        mouse(*this, QEvent::MouseButtonPress, centre);
        mouse(*this, QEvent::MouseButtonRelease, centre);
    }
};

TEST(GlowButton, ClickTogglesUnlessCancelled)
{
    struct Case {
        const char *name;
        bool cancel;
        // `cancel` is what the QueryClick handler answers. The two `lit` cases show that the
        // toggle acts on the value as it stands after the handler: lit then allowed flips 1 back
        // to 0, while lit then cancelled keeps 1.
        bool handlerLights; // the QueryClick handler lights the button itself
        bool enabled;
        int valueBefore, valueAfter, clicks;
    } cases[] = {
        {"toggle_on", false, false, true, 0, 1, 1},
        {"toggle_off", false, false, true, 1, 0, 1},
        {"cancelled", true, false, true, 0, 0, 0},
        {"lit_and_cancelled", true, true, true, 0, 1, 0},
        {"lit_not_cancelled", false, true, true, 0, 0, 1},
        {"disabled", false, false, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Button b;
        b.setValue(c.valueBefore);
        b.setEnabled(c.enabled);
        int queries = 0, clicks = 0, valueAtClick = -1;
        QObject::connect(&b, &nkGlowButton::QueryClick, [&](bool &cancel) {
            ++queries;
            // Each QueryClick starts with cancel cleared.
            EXPECT_FALSE(cancel);
            if (c.handlerLights)
                b.setValue(1);
            cancel = c.cancel;
        });
        QObject::connect(&b, &nkGlowButton::Click, [&] {
            ++clicks;
            valueAtClick = b.Value();
        });
        b.click();
        EXPECT_EQ(b.Value(), c.valueAfter) << c.name;
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(queries, c.enabled ? 1 : 0) << c.name;
        // Click is raised only after the value has changed, so it sees the final value.
        if (clicks)
            EXPECT_EQ(valueAtClick, c.valueAfter) << c.name;
    }
}

TEST(GlowButton, DoubleClickChangesNoValue)
{
    Button b;
    int dbl = 0;
    QObject::connect(&b, &nkGlowButton::DblClick, [&] { ++dbl; });
    // A double-click raises DblClick once and does not toggle the value.
    mouse(b, QEvent::MouseButtonDblClick, QPointF(5, 5));
    mouse(b, QEvent::MouseButtonRelease, QPointF(5, 5));
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(b.Value(), 0);
}

TEST(GlowButton, PropertyRulesAndDefaults)
{
    Button b;
    EXPECT_EQ(b.CornerRadius() <= 200, true);
    EXPECT_EQ(b.OnFaceColour(), QColor(0, 255, 0));
    EXPECT_EQ(b.OffFaceColour(), QColor(255, 0, 0));
    EXPECT_EQ(b.BorderColour(), QColor(255, 255, 254));
    EXPECT_TRUE(b.Caption().isEmpty());
    b.setBlinkRate(50);
    // A button blink rate below 100 reverts to 1000, while exactly 100 is kept.
    EXPECT_EQ(b.BlinkRate(), 1000);
    b.setBlinkRate(100);
    EXPECT_EQ(b.BlinkRate(), 100);
    b.setBorderWidth(-1);
    EXPECT_EQ(b.BorderWidth(), 1);
    b.setCornerRadius(-100);
    // A negative corner radius is replaced by its magnitude.
    EXPECT_EQ(b.CornerRadius(), 100);

    Button d;
    // Keys absent from the map take stored defaults, not those of a new button: radius 50, pink
    // face, black border, bold Arial. WriteProperties then stores just the two keys that differ.
    d.ReadProperties({{"Caption", "Run"}, {"Value", 1}});
    EXPECT_EQ(d.Caption(), "Run");
    EXPECT_EQ(d.Value(), 1);
    EXPECT_EQ(d.CornerRadius(), 50);
    EXPECT_EQ(d.OnFaceColour(), QColor(255, 200, 200));
    EXPECT_EQ(d.BorderColour(), QColor(0, 0, 0));
    EXPECT_EQ(d.font().family(), QFont(QStringLiteral("Arial")).family());
    EXPECT_TRUE(d.font().bold());
    const QVariantMap stored = d.WriteProperties();
    EXPECT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.value("Caption").toString(), "Run");
}

TEST(GlowButton, CornerRadiusLimitedOnResize)
{
    Button b;
    // Without show(), resize events would be deferred and the radius would not yet be limited.
    b.show(); // a shown widget gets its resize events at once
    const double tpp = bw::controls::twipsPerPixel(&b);
    b.setCornerRadius(89);
    // 1200 by 195 twips allows a radius of up to 97.5, so 89 stays.
    b.resize(static_cast<int>(std::lround(1200 / tpp)), static_cast<int>(std::lround(195 / tpp)));
    EXPECT_EQ(b.CornerRadius(), 89); // the windows' radii are left alone
    b.setCornerRadius(400);
    b.resize(b.width(), static_cast<int>(std::lround(300 / tpp)) + 1);
    // A radius of 400 is cut to just under half the new height in twips.
    EXPECT_LT(2 * b.CornerRadius(), b.height() * tpp);
    EXPECT_GT(2 * b.CornerRadius(), b.height() * tpp - 3);
}

TEST(GlowButton, BlinkTogglesAndStopsOff)
{
    Button b;
    b.setBlinkRate(100);
    b.setBlink(true);
    EXPECT_GE(changesWithin(380, [&] { return b.Value(); }), 2);
    // Turning the blink off puts the value back to 0 even after it was set to 1, and no timer
    // changes it afterwards.
    b.setValue(1);
    b.setBlink(false);
    EXPECT_EQ(b.Value(), 0);
    EXPECT_EQ(changesWithin(150, [&] { return b.Value(); }), 0);
    EXPECT_EQ(b.Value(), 0);
}

TEST(GlowButton, PictureMaskColourIsTransparent)
{
    Button b;
    b.resize(40, 20);
    b.setBGColour(Qt::black);
    b.setOffFaceColour(QColor(0, 0, 255));
    b.setCornerRadius(0);
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);                     // the mask colour
    picture.setPixelColor(5, 5, QColor(255, 0, 0));
    b.setPicture(picture);
    const QImage shot = b.grab().toImage();
    const double dpr = shot.devicePixelRatio();
    // Coordinates are scaled by the device pixel ratio of the grab. With the 10 by 10 picture
    // centred on the 40 by 20 button, (20, 10) lands on the red pixel (5, 5), and (17, 12) on the
    // white pixel (2, 7).
    const QColor centre = shot.pixelColor(static_cast<int>(20 * dpr), static_cast<int>(10 * dpr));
    const QColor around = shot.pixelColor(static_cast<int>(17 * dpr), static_cast<int>(12 * dpr));
    EXPECT_GT(centre.red(), 200);   // the picture's own pixel
    EXPECT_LT(around.red(), 120);   // the face shows through the mask colour
    EXPECT_GT(around.blue(), 150);
}

TEST(ShapeOutline, RegionFollowsTheRoundedOutline)
{
    app();
    QWidget window;
    window.resize(400, 300);
    nkShapeOutline panel(&window);
    const double tpp = bw::controls::twipsPerPixel(&panel);
    // The radius is given in twips, so this makes it 20 pixels.
    panel.setCornerRadius(static_cast<int>(std::lround(20 * tpp)));
    panel.setGeometry(10, 5, 300, 200);
    const QRegion region = panel.outlineRegion();
    EXPECT_TRUE(region.contains(QPoint(150, 100)));
    EXPECT_TRUE(region.contains(QPoint(150, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 100)));
    EXPECT_TRUE(region.contains(QPoint(299, 100)));
    EXPECT_TRUE(region.contains(QPoint(20, 20)));
    // Corner pixels and (3, 3) lie outside the rounded corners, while (20, 20) lies inside.
    for (QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199), QPoint(3, 3)})
        EXPECT_FALSE(region.contains(corner)) << corner.x() << "," << corner.y();

    lTransparent_SetWindowShape(&window, &panel);
    // The window mask is the panel region moved to the panel's position (10, 5) within the window.
    EXPECT_EQ(window.mask(), region.translated(10, 5));
    // Shrinking and reshaping 50 times checks that each call replaces the mask rather than adding
    // to it.
    for (int i = 0; i < 50; ++i) { // reshaping again replaces the region
        panel.resize(300 - i, 200);
        lTransparent_SetWindowShape(&window, &panel);
    }
    EXPECT_EQ(window.mask(), panel.outlineRegion().translated(10, 5));

    panel.setCornerRadius(0);
    // With no radius the region is the full rectangle.
    EXPECT_EQ(panel.outlineRegion(), QRegion(panel.rect()));
}

TEST(ShapeOutline, PropertyRulesAndDefaults)
{
    app();
    nkShapeOutline panel;
    EXPECT_EQ(panel.Caption(), "Caption");
    EXPECT_EQ(panel.CornerRadius(), 300);
    EXPECT_EQ(panel.CaptionTextColour(), QColor(255, 255, 254));
    EXPECT_EQ(panel.CaptionMargin(), 0);
    panel.setCaptionStyle(-1);
    // A negative caption style becomes 1, a negative margin its magnitude, and a negative border
    // width 1.
    EXPECT_EQ(panel.CaptionStyle(), 1);
    panel.setCaptionStyle(2);
    EXPECT_EQ(panel.CaptionStyle(), 2);
    panel.setBorderWidth(-2);
    EXPECT_EQ(panel.BorderWidth(), 1);
    panel.setCaptionMargin(-40);
    EXPECT_EQ(panel.CaptionMargin(), 40);

    nkShapeOutline described;
    // ReadProperties gives other defaults than construction: radius 100, margin 100, a blue-grey
    // background and black caption text.
    described.ReadProperties({{"Caption", "Filter Settings"}, {"CaptionStyle", 0}});
    EXPECT_EQ(described.CornerRadius(), 100);
    EXPECT_EQ(described.CaptionMargin(), 100);
    EXPECT_EQ(described.BGColour(), QColor(100, 100, 150));
    EXPECT_EQ(described.CaptionTextColour(), QColor(0, 0, 0));
}

TEST(ShapeOutline, MouseSignalsInTwips)
{
    app();
    nkShapeOutline panel;
    panel.resize(200, 100);
    const double tpp = bw::controls::twipsPerPixel(&panel);
    std::vector<std::array<float, 4>> moves;
    int downs = 0, ups = 0, clicks = 0;
    QObject::connect(&panel, &nkShapeOutline::MouseMove,
                     [&](int button, int shift, float x, float y) { moves.push_back({float(button), float(shift), x, y}); });
    QObject::connect(&panel, &nkShapeOutline::MouseDown, [&] { ++downs; });
    QObject::connect(&panel, &nkShapeOutline::MouseUp, [&] { ++ups; });
    QObject::connect(&panel, &nkShapeOutline::Click, [&] { ++clicks; });
    QMouseEvent hover(QEvent::MouseMove, QPointF(10, 20), panel.mapToGlobal(QPointF(10, 20)), Qt::NoButton,
                      Qt::NoButton, Qt::ShiftModifier);
    // MouseMove is raised even with no button held, and reports button 0, shift 1 and the position
    // in twips.
    QApplication::sendEvent(&panel, &hover); // no button held: still reported
    mouse(panel, QEvent::MouseButtonPress, QPointF(30, 40));
    mouse(panel, QEvent::MouseMove, QPointF(50, 40));
    mouse(panel, QEvent::MouseButtonRelease, QPointF(50, 40));
    // The press and release send no MouseMove, so only the hover and the drag are recorded.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], (std::array<float, 4>{0, 1, float(10 * tpp), float(20 * tpp)}));
    EXPECT_EQ(moves[1][0], 1); // left button held
    EXPECT_FLOAT_EQ(moves[1][2], float(50 * tpp));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(ShapeOutline, CaptionPlateWiderThanThePanelStillDraws)
{
    app();
    nkShapeOutline panel;
    panel.resize(60, 60);
    panel.setCaption(QStringLiteral("A caption far wider than the panel"));
    panel.setCaptionBGColour(QColor(255, 0, 0));
    panel.setCaptionStyle(1);
    const QImage shot = panel.grab().toImage();
    bool plate = false;
    // Row 4, in device pixels, crosses the caption plate; finding one red pixel proves the plate
    // was drawn.
    for (int x = 0; x < shot.width(); ++x)
        plate = plate || shot.pixelColor(x, static_cast<int>(4 * shot.devicePixelRatio())) == QColor(255, 0, 0);
    EXPECT_TRUE(plate);
}

TEST(ToolWindow, ShapedAfterItsPanelAndHiddenByTheCloseButton)
{
    app();
    nkToolWindow window(QStringLiteral("Filter Settings"));
    window.setPanelSize(QSize(320, 240));
    window.show();
    // The window is 10 twips larger than its panel each way, rounded to whole pixels.
    const int extra = static_cast<int>(std::lround(10 / bw::controls::twipsPerPixel(&window)));
    EXPECT_EQ(window.size(), QSize(320 + extra, 240 + extra));
    EXPECT_EQ(window.Outline()->Caption(), "Filter Settings");
    EXPECT_EQ(window.mask(), window.Outline()->outlineRegion());
    // (1, 1) falls in a rounded corner, so the mask excludes it.
    EXPECT_FALSE(window.mask().contains(QPoint(1, 1)));

    nkGlowButton *close = window.CloseButton();
    int clicks = 0;
    QObject::connect(close, &nkGlowButton::Click, [&] { ++clicks; });
    close->performClick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(close->Value(), 0);
    EXPECT_EQ(clicks, 0); // the close handler cancels the toggle
}

} // namespace
