// The oscilloscope window driven as a user drives it, on a simulated unit: knobs,
// typed values, the zoom, pan and cursor tools, closing and showing again, and
// moving the window inside the main window's MDI area.

#include "ScopeWindowFixture.h"

#include "ControlProperties.h"
#include "nkShapeOutline.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

using namespace scopetest;

namespace {

void pressReturn(QLineEdit* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

double stepAngle(int step, int steps)
{
    return 45.0 + step * 270.0 / steps;
}

} // namespace

TEST_F(ScopeWindow, KnobTurnsReachTheUnitAndComeBackAsItsReadBack)
{
    connectUnit();

    // Trigger level: a quarter turn of a knob of 1 V per turn asks for 0.25 V; the
    // unit keeps whole input counts and the knob and the model take its value.
    turnKnob(4, {0, 20, 45, 70, 90});
    const double level = hop("DSO.TriggerLevel");
    EXPECT_NEAR(level, 0.25, 0.001);
    EXPECT_NE(level, 0.25);
    EXPECT_DOUBLE_EQ(dso_.TrigLevel(), level);
    EXPECT_NEAR(knob(4)->MultiTurnValue(), level, 1e-9);

    // Time base: follows the knob every 50 ms while it is held, not only on release.
    ASSERT_EQ(dso_.HSpanIndex(), 0);
    nklKnob* sDiv = knob(1);
    const double q = 0.75 * sDiv->faceRadiusTwips();
    constexpr double kDeg = nklKnob::kFullTurn / 360.0;
    mouse(sDiv, QEvent::MouseButtonPress, sDiv->pointAt(q, stepAngle(0, 11) * kDeg));
    for (int step = 1; step <= 6; ++step)
        mouse(sDiv, QEvent::MouseMove, sDiv->pointAt(q, stepAngle(step, 11) * kDeg));
    events(150);
    EXPECT_EQ(dso_.HSpanIndex(), 6);
    EXPECT_NEAR(hop("DSO.HSpan"), 0.12, 1e-6);
    mouse(sDiv, QEvent::MouseButtonRelease, sDiv->pointAt(q, stepAngle(6, 11) * kDeg));
    // A flick let go within the timer's period still sets the time base.
    turnKnob(1, {stepAngle(6, 11), stepAngle(7, 11), stepAngle(8, 11)});
    EXPECT_EQ(dso_.HSpanIndex(), 8);
    turnKnob(1, {stepAngle(8, 11), stepAngle(7, 11), stepAngle(6, 11)});
    EXPECT_EQ(dso_.HSpanIndex(), 6);
    EXPECT_EQ(window_->Overlays().scaleText[1], "10.0 ms/div");

    // Volts per division: a display setting, shown at once.
    turnKnob(0, {stepAngle(0, 7), 100, 160, 200, stepAngle(5, 7)});
    EXPECT_EQ(dso_.VSpanIndex(), 5);
    EXPECT_EQ(window_->Overlays().scaleText[0], "50.0 mV/div");

    // X position: the display runs ahead of the model while the knob turns; the
    // model and the unit's trigger position follow on release.
    const double span = dso_.HorizontalSpan();
    nklKnob* xKnob = knob(3);
    const double xq = 0.75 * xKnob->faceRadiusTwips();
    mouse(xKnob, QEvent::MouseButtonPress, xKnob->pointAt(xq, 0));
    for (double d : {350.0, 330.0, 300.0, 270.0})
        mouse(xKnob, QEvent::MouseMove, xKnob->pointAt(xq, d * kDeg));
    EXPECT_NEAR(window_->WindowXPos(), -0.025 * span, 1e-7);
    EXPECT_DOUBLE_EQ(dso_.XPos(), 0);
    mouse(xKnob, QEvent::MouseButtonRelease, xKnob->pointAt(xq, 270 * kDeg));
    EXPECT_DOUBLE_EQ(dso_.XPos(), window_->WindowXPos());
    EXPECT_NEAR(hop("DSO.TriggerPosition"), 0.025, 1e-6);

    // The trigger level marker dragged to 0.05 V: the unit takes it, the marker follows the read-back.
    paintNow();
    host_.calls.clear();
    const QPointF marker = pixelCentre(window_->Placement().trigLevel.rect);
    const QPointF target(marker.x(), pixelOf(0, 0.05).y());
    mouse(window_->Display(), QEvent::MouseButtonPress, marker);
    mouse(window_->Display(), QEvent::MouseMove, target);
    mouse(window_->Display(), QEvent::MouseButtonRelease, target);
    const double onePixelVolts = dso_.VerticalSpan() * 1.001 / window_->Placement().main.height() * 15;
    EXPECT_NEAR(hop("DSO.TriggerLevel"), 0.05, onePixelVolts);
    EXPECT_DOUBLE_EQ(dso_.TrigLevel(), hop("DSO.TriggerLevel"));
    EXPECT_EQ(host_.calls, QStringList({"PauseUpdateTimer", "ResumeUpdateTimer"}));
    paintNow();
    EXPECT_NEAR(pixelCentre(window_->Placement().trigLevel.rect).y(), pixelOf(0, dso_.TrigLevel()).y(), 0.01);
}

TEST_F(ScopeWindow, KeyboardMovesTheViewAndRunsTheScope)
{
    connectUnit();
    dso_.SetHSpanIndex(3); // 1 ms per division
    dso_.SetVSpanIndex(2); // 0.5 V per division
    const auto key = [&](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(window_.get(), &press);
    };
    key(Qt::Key_Left);
    EXPECT_NEAR(dso_.XPos(), -0.001, 1e-9);
    EXPECT_DOUBLE_EQ(window_->WindowXPos(), dso_.XPos());
    key(Qt::Key_Up);
    EXPECT_NEAR(dso_.YPos(), -0.5, 1e-9);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(dso_.HSpanIndex(), 4);
    EXPECT_NEAR(hop("DSO.HSpan"), 0.024, 1e-6);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(dso_.VSpanIndex(), 3);
    EXPECT_EQ(window_->Overlays().scaleText[0], "200.0 mV/div");
    key(Qt::Key_Space);
    EXPECT_TRUE(dso_.RunStop());
    key(Qt::Key_Space);
    EXPECT_FALSE(dso_.RunStop());
    EXPECT_FALSE(hop("DSO.RunStop"));
}

TEST_F(ScopeWindow, TypedScalesAndCursorTimes)
{
    connectUnit();
    paintNow();
    struct Case {
        int box;
        const char* typed;
        int index; // vertical index for box 0, horizontal for box 1
    };
    // 0.2 V/div asks for 2 V (index 3); 0.0007 s/div for 7 ms, nearest 5 ms (index 2);
    // a text that is not a number reads as 0: the smallest spans.
    const Case cases[] = {{0, "0.2", 3}, {1, "0.0007", 2}, {0, "abc", 7}, {1, "", 0}, {0, " 1.5 ", 0},
                          {1, "0.05", 8}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        paintNow();
        const QPointF label = pixelCentre(window_->Placement().scaleText[static_cast<std::size_t>(c.box)]);
        mouse(window_->Display(), QEvent::MouseButtonPress, label);
        mouse(window_->Display(), QEvent::MouseButtonRelease, label);
        mouse(window_->Display(), QEvent::MouseButtonDblClick, label);
        QLineEdit* entry = box(QStringLiteral("txt_Scale(%1)").arg(c.box));
        ASSERT_TRUE(entry->isVisible());
        if (first) // the current division, 15 V / 10
            EXPECT_EQ(entry->text(), "1.500");
        first = false;
        EXPECT_EQ(entry->selectedText(), entry->text());
        entry->setText(QString::fromUtf8(c.typed));
        pressReturn(entry);
        EXPECT_FALSE(entry->isVisible());
        EXPECT_EQ(c.box == 0 ? dso_.VSpanIndex() : dso_.HSpanIndex(), c.index);
    }
    EXPECT_TRUE(ui_.messages().empty());

    // Cursor times: a double click on a handle opens its box with the time in seconds.
    button("btn_Cursor(0)")->performClick();
    ASSERT_EQ(dso_.CursorMode(), 1);
    dso_.SetHSpanIndex(3);
    dso_.SetCursorTime(0, 0.0015);
    paintNow();
    const QPointF handle = pixelCentre(window_->Placement().cursor[0].rect);
    mouse(window_->Display(), QEvent::MouseButtonPress, handle);
    mouse(window_->Display(), QEvent::MouseButtonRelease, handle);
    mouse(window_->Display(), QEvent::MouseButtonDblClick, handle);
    QLineEdit* time = box("txt_Time(0)");
    ASSERT_TRUE(time->isVisible());
    EXPECT_EQ(time->text(), "0.00150");
    time->setText("0.0025");
    pressReturn(time);
    EXPECT_FALSE(time->isVisible());
    EXPECT_EQ(dso_.CursorTime(0), static_cast<double>(0.0025f)); // single precision
    EXPECT_TRUE(window_->Overlays().cursorText[0].endsWith("@ 2.5 msec"));

    paintNow();
    mouse(window_->Display(), QEvent::MouseButtonDblClick, pixelCentre(window_->Placement().cursor[0].rect));
    ASSERT_TRUE(time->isVisible());
    time->setText("2 ms");
    pressReturn(time);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, "Please enter a numeric value");
    EXPECT_TRUE(time->isVisible()); // open again with the text selected
    EXPECT_EQ(time->selectedText(), "2 ms");
    EXPECT_EQ(dso_.CursorTime(0), static_cast<double>(0.0025f));
}

TEST_F(ScopeWindow, ZoomOutAndInOnASingleCapture)
{
    connectUnit();
    button("btn_Trig(2)")->performClick();
    ASSERT_EQ(dso_.TrigMode(), 2);
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(button(QStringLiteral("btn_MouseMode(%1)").arg(i))->isVisible());
    dso_.SetHSpanIndex(4);
    capture();
    button("btn_MouseMode(4)")->performClick();
    ASSERT_TRUE(dso_.IsZoomWindowOn());
    paintNow();
    EXPECT_FALSE(window_->Placement().overview.isEmpty());
    EXPECT_EQ(button("btn_MouseMode(4)")->Value(), 1);

    // Zoom out: one span longer and one vertical step larger, centred on the click.
    button("btn_MouseMode(3)")->performClick();
    EXPECT_EQ(window_->ToolMode(), 3);
    const int h0 = dso_.HSpanIndex();
    const int v0 = dso_.VSpanIndex();
    const double t0 = window_->WindowXPos() + 0.5 * dso_.HorizontalSpan();
    QPointF at = pixelOf(t0, dso_.YPos());
    mouse(window_->Display(), QEvent::MouseButtonPress, at);
    mouse(window_->Display(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(dso_.HSpanIndex(), h0 + 1);
    EXPECT_EQ(dso_.VSpanIndex(), std::max(0, v0 - 1));
    const double onePixel = dso_.HorizontalSpan() / window_->Placement().main.width() * 15;
    EXPECT_NEAR(dso_.XPos() + dso_.HorizontalSpan() / 2, t0, 2 * onePixel);
    EXPECT_DOUBLE_EQ(window_->WindowXPos(), dso_.XPos());
    paintNow();

    // Zoom in: the rectangle's width picks the smallest span holding it, centred on it.
    button("btn_MouseMode(2)")->performClick();
    const double x0 = window_->WindowXPos(), span = dso_.HorizontalSpan(), y0 = dso_.YPos();
    const double vSpan = dso_.VerticalSpan();
    const QPointF from = pixelOf(x0 + 0.1 * span, dso_.YPos() + 0.3 * vSpan);
    const QPointF to = pixelOf(x0 + 0.4 * span, dso_.YPos() - 0.15 * vSpan);
    mouse(window_->Display(), QEvent::MouseButtonPress, from);
    mouse(window_->Display(), QEvent::MouseMove, (from + to) / 2);
    mouse(window_->Display(), QEvent::MouseMove, to);
    mouse(window_->Display(), QEvent::MouseButtonRelease, to);
    const double width = 0.3 * span;
    int expected = 0;
    while (cls_DSO::HSpanTable(expected) <= width)
        ++expected;
    EXPECT_EQ(dso_.HSpanIndex(), expected);
    EXPECT_NEAR(dso_.XPos() + dso_.HorizontalSpan() / 2, x0 + 0.25 * span, 2 * onePixel);
    EXPECT_NEAR(dso_.YPos(), y0 + 0.075 * vSpan, 0.01 * vSpan);

    // Leaving Single: the zoom window closes, the zoom tool becomes the pan tool.
    button("btn_Trig(1)")->performClick();
    EXPECT_FALSE(dso_.IsZoomWindowOn());
    EXPECT_EQ(window_->ToolMode(), 1);
    for (int i = 2; i <= 4; ++i)
        EXPECT_FALSE(button(QStringLiteral("btn_MouseMode(%1)").arg(i))->isVisible());
}

TEST_F(ScopeWindow, DraggingCursorsUpdatesTheirTexts)
{
    connectUnit();
    dso_.SetTrigMode(1); // rising through 0 V at the trigger instant
    dso_.SetHSpanIndex(3); // 10 ms
    dso_.SetVSpanIndex(2); // 0.5 V/div
    capture();
    button("btn_Cursor(0)")->performClick();
    paintNow();
    const QString before = window_->Overlays().cursorText[0];

    // Cursor A onto the crest of the 1 kHz sine at 2.25 ms.
    host_.calls.clear();
    QPointF at = pixelCentre(window_->Placement().cursor[0].rect);
    mouse(window_->Display(), QEvent::MouseButtonPress, at);
    const QPointF crest = pixelOf(0.00225, 0);
    mouse(window_->Display(), QEvent::MouseMove, QPointF(crest.x(), at.y() + 3));
    mouse(window_->Display(), QEvent::MouseButtonRelease, QPointF(crest.x(), at.y() + 3));
    const double onePixel = dso_.HorizontalSpan() / window_->Placement().main.width() * 15;
    EXPECT_NEAR(dso_.CursorTime(0), 0.00225, onePixel);
    EXPECT_NEAR(dso_.CursorVoltage(0), 1.0, 0.03);
    EXPECT_NE(window_->Overlays().cursorText[0], before);
    EXPECT_EQ(window_->Overlays().cursorText[0], dso_.GetCursorTexts().first);
    EXPECT_EQ(window_->Overlays().cursorText[2], dso_.GetCursorTexts().difference);
    EXPECT_EQ(host_.calls, QStringList({"PauseUpdateTimer", "ResumeUpdateTimer"}));

    // Cursor B dragged past the right edge stops there.
    paintNow();
    at = pixelCentre(window_->Placement().cursor[1].rect);
    mouse(window_->Display(), QEvent::MouseButtonPress, at);
    mouse(window_->Display(), QEvent::MouseMove, at + QPointF(2000, 0));
    mouse(window_->Display(), QEvent::MouseButtonRelease, at + QPointF(2000, 0));
    EXPECT_NEAR(dso_.CursorTime(1), window_->WindowXPos() + dso_.HorizontalSpan(), 1e-12);

    // A level cursor dragged above the graph stops with its centre on the top edge.
    button("btn_Cursor(1)")->performClick();
    ASSERT_EQ(dso_.CursorMode(), 2);
    paintNow();
    at = pixelCentre(window_->Placement().cursor[0].rect);
    mouse(window_->Display(), QEvent::MouseButtonPress, at);
    mouse(window_->Display(), QEvent::MouseMove, at - QPointF(0, 2000));
    mouse(window_->Display(), QEvent::MouseButtonRelease, at - QPointF(0, 2000));
    const double top = dso_.YPos() - dso_.VerticalSpan() / 2 + 1.001 * dso_.VerticalSpan();
    EXPECT_NEAR(dso_.CursorVoltage(0), top, 1e-9);
    EXPECT_EQ(window_->Overlays().cursorText[0], dso_.GetCursorTexts().first);
    EXPECT_TRUE(window_->Overlays().cursorText[0].startsWith("A: 2.5"));
    paintNow();
    EXPECT_NEAR(window_->Placement().cursor[0].rect.center().y(), window_->Placement().main.top(), 1e-6);
}

TEST_F(ScopeWindow, PanningRunsAheadOfTheModelAndRecordsDoNotMoveIt)
{
    connectUnit();
    dso_.SetTrigMode(0);
    dso_.SetHSpanIndex(3);
    dso_.SetRunStop(true);
    ASSERT_TRUE(pumpUntil([&] { return dso_.PacketsRX() > 0; }));
    button("btn_MouseMode(1)")->performClick();
    paintNow();

    host_.calls.clear();
    const QPointF start = pixelCentre(window_->Placement().main);
    mouse(window_->Display(), QEvent::MouseButtonPress, start);
    mouse(window_->Display(), QEvent::MouseMove, start + QPointF(-60, 20));
    const double span = dso_.HorizontalSpan();
    const double expectedX = span * 60 * 15 / window_->Placement().main.width();
    EXPECT_NEAR(window_->WindowXPos(), expectedX, 1e-9);
    EXPECT_DOUBLE_EQ(dso_.XPos(), 0); // the model follows on release
    const double y = dso_.YPos();
    EXPECT_GT(y, 0); // dragged down: the trace follows down

    // Records keep arriving during the drag: the view stays where the hand put it.
    const int packets = dso_.PacketsRX();
    ASSERT_TRUE(pumpUntil([&] { return dso_.PacketsRX() > packets; }));
    EXPECT_NEAR(window_->WindowXPos(), expectedX, 1e-9);
    EXPECT_DOUBLE_EQ(dso_.YPos(), y);

    mouse(window_->Display(), QEvent::MouseButtonRelease, start + QPointF(-60, 20));
    EXPECT_NEAR(dso_.XPos(), expectedX, 1e-9);
    EXPECT_NEAR(knob(3)->MultiTurnValue(), expectedX, 1e-9);
    EXPECT_EQ(host_.calls, QStringList({"PauseUpdateTimer", "ResumeUpdateTimer"}));
}

TEST_F(ScopeWindow, ClosingAsksStopsAndHidesShowingKeepsTheState)
{
    connectUnit();
    dso_.SetTrigMode(0);
    dso_.SetRunStop(true);
    button("btn_MouseMode(1)")->performClick();
    button("btn_Cursor(0)")->performClick();
    button("btn_Options(1)")->performClick();
    dso_.SetHSpanIndex(5);
    const auto overlays = window_->Overlays();
    const QRect geometry = window_->geometry();

    ui_.queueAnswer(bw::ui::Answer::No);
    button("btn_WindowCtrl(0)")->performClick();
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, "Are you sure you want to close the Oscilloscope?");
    EXPECT_EQ(ui_.messages()[0].title, "Confirm closing NK-4630 Scope");
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(dso_.RunStop());
    EXPECT_EQ(button("btn_WindowCtrl(0)")->Value(), 0);

    ui_.queueAnswer(bw::ui::Answer::Yes);
    button("btn_WindowCtrl(0)")->performClick();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(dso_.RunStop());
    EXPECT_FALSE(hop("DSO.RunStop"));
    EXPECT_FALSE(dso_.Visible());

    dso_.SetVisible(true); // "Show Osciloscope"
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(window_->ToolMode(), 1);
    EXPECT_EQ(window_->geometry(), geometry);
    EXPECT_EQ(window_->Overlays().cursorText, overlays.cursorText);
    EXPECT_EQ(window_->Overlays().scaleText, overlays.scaleText);
    EXPECT_EQ(knob(1)->Step(), 5);
    EXPECT_EQ(button("btn_Options(1)")->Value(), 1);
    EXPECT_EQ(button("btn_Cursor(0)")->Value(), 1);
}

// Inside the main window's MDI area: the sub-window takes the model's place, a drag
// on the outline moves the sub-window, and its new place goes back to the model.
TEST_F(ScopeWindow, DraggingTheOutlineMovesTheMdiSubWindow)
{
    dso_.SetWindowPosition(1500, 750, 15000, 5400);
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    window_ = std::make_unique<frmScope>(dso_, settings_, host_);
    QMdiSubWindow* sub = area.addSubWindow(window_.get(), Qt::FramelessWindowHint);
    sub->show();
    events(20);
    EXPECT_EQ(sub->geometry(), QRect(100, 50, 1000, 360));
    EXPECT_EQ(window_->OuterWindow(), sub);

    auto* outline = window_->findChild<nkShapeOutline*>("ScopeOutline");
    ASSERT_NE(outline, nullptr);
    // Events in the outline's own pixels; it moves with the window under the mouse.
    const auto send = [&](QEvent::Type type, QPoint global) {
        const QPointF local = outline->mapFromGlobal(QPointF(global));
        QMouseEvent e(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                      Qt::NoModifier);
        QApplication::sendEvent(outline, &e);
    };
    const QPoint grip = outline->mapToGlobal(QPoint(520, 8));
    host_.calls.clear();
    send(QEvent::MouseButtonPress, grip);
    send(QEvent::MouseMove, grip + QPoint(20, 10));
    send(QEvent::MouseMove, grip + QPoint(40, 30));
    send(QEvent::MouseButtonRelease, grip + QPoint(40, 30));
    EXPECT_EQ(sub->pos(), QPoint(140, 80));
    EXPECT_EQ(host_.calls.count("MoveDockedWindows"), 2);
    int left = 0, top = 0, width = 0, height = 0;
    dso_.GetWindowPosition(left, top, width, height);
    EXPECT_EQ(QRect(left, top, width, height), QRect(2100, 1200, 15000, 5400));

    // The bottom right corner resizes to where the mouse is; the display takes the
    // room, the control panel keeps its size.
    const QWidget* panel = window_->findChild<QWidget*>("ControlPanel");
    const QSize panelSize = panel->size();
    const QPoint corner = outline->mapToGlobal(QPoint(outline->width() - 5, outline->height() - 5));
    send(QEvent::MouseButtonPress, corner);
    send(QEvent::MouseMove, corner + QPoint(100, 60));
    send(QEvent::MouseButtonRelease, corner + QPoint(100, 60));
    EXPECT_EQ(sub->size(), QSize(1095, 415));
    EXPECT_EQ(panel->size(), panelSize);
    EXPECT_EQ(panel->geometry().right(), 1095 - 11);
    dso_.GetWindowPosition(left, top, width, height);
    EXPECT_EQ(QSize(width, height), QSize(16425, 6225));

    window_->Unload();
    EXPECT_EQ(host_.calls.count("UnloadInstrument"), 1);
    window_.reset();
}
