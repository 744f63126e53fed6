/*
 * Implements the fixture for the scope window tests. SetUp links the communication object to the
 * settings, scope and analyzer models, opens the private bus and shows the window, with the update
 * timer paused. connectUnit then starts a simulated unit and connects to it. After that, capture,
 * hop and setHop talk to the unit, and pumpUntil advances communication by calling its ticks
 * directly. The geometry helpers turn model time and voltage, or placement twips, into display
 * pixels for synthetic mouse events.
 */
#include "ScopeWindowFixture.h"

#include "UnitRig.h"

#include "ControlProperties.h"
#include "RunEvents.h"

#include <QElapsedTimer>

#include <cmath>

namespace scopetest {

void mouse(QWidget* w, QEvent::Type type, QPointF at)
{
    // Press and move report the left button held and release reports none, so a press, moves and a
    // release form a left-button drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void ScopeWindow::SetUp()
{
    scoped_ = std::make_unique<bw::ui::ScopedService>(ui_);
    // Any question without a queued answer is answered No.
    ui_.setFallbackAnswer(bw::ui::Answer::No);
    ASSERT_TRUE(bus_.open());
    bwtest::LinkToComm(comm_, settings_, dso_, analyzer_);
    dso_.LinkSettings(&settings_);
    comm_.PauseUpdateTimer(); // the test runs the ticks
    host_.commRunning = [this] { return comm_.IsConnected(); };

    window_ = std::make_unique<frmScope>(dso_, settings_, host_);
    window_->show();
    events(20);
}

void ScopeWindow::TearDown()
{
    window_.reset();
    comm_.TerminateCOMM();
    bus_.close();
    scoped_.reset();
}

void ScopeWindow::connectUnit(int scene)
{
    nksim::SimulatorOptions o = bus_.unitOptions("SN110042");
    o.unit.powerUpValues = {{"Sim.Scene", scene}};
    std::string error;
    ASSERT_TRUE(bus_.startUnit(o, error)) << error;
    QString err;
    ASSERT_TRUE(comm_.InitializeComm(err)) << err.toStdString();
    // Paused again after connecting, so ticks run only from pumpUntil.
    comm_.PauseUpdateTimer();
    events(20);
}

void ScopeWindow::events(int ms)
{
    bw::RunEventsFor(ms, {.eventsMs = 10, .sleepMs = 2});
}

bool ScopeWindow::pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The timeout is checked before each tick, so a condition that already holds returns true
        // without ticking.
        if (t.elapsed() > ms)
            return false;
        comm_.BackgroundTick();
        comm_.SystemUpdateTick();
        events(20);
    }
    return true;
}

bool ScopeWindow::setHop(const QString& name, double value)
{
    QVariantList values{value};
    QString err;
    return comm_.SendHOPGroup({name}, {true}, values, err);
}

double ScopeWindow::hop(const QString& name)
{
    // With the flag false the call reads the HOP, and its value is taken from values[0]
    // afterwards.
    QVariantList values{0};
    QString err;
    EXPECT_TRUE(comm_.SendHOPGroup({name}, {false}, values, err)) << err.toStdString();
    return values[0].toDouble();
}

void ScopeWindow::capture()
{
    const int before = dso_.PacketsRX();
    dso_.SetRunStop(true);
    // Waits for a packet newer than before that holds more than 100 samples, so an older or short
    // capture is not taken.
    ASSERT_TRUE(pumpUntil([&] { return dso_.PacketsRX() > before && dso_.ASignal().size() > 100; }));
    dso_.SetRunStop(false);
    paintNow();
}

nkGlowButton* ScopeWindow::button(const QString& name) const
{
    auto* b = window_->findChild<nkGlowButton*>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

nklKnob* ScopeWindow::knob(int index) const
{
    auto* k = window_->findChild<nklKnob*>(QStringLiteral("Knob(%1)").arg(index));
    EXPECT_NE(k, nullptr) << index;
    return k;
}

QLineEdit* ScopeWindow::box(const QString& name) const
{
    auto* b = window_->findChild<QLineEdit*>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

void ScopeWindow::turnKnob(int index, std::initializer_list<double> degrees, int holdMs)
{
    nklKnob* k = knob(index);
    // Points sit at three quarters of the face radius. Degrees become knob units through kFullTurn
    // / 360, so 90 degrees is a quarter of kFullTurn.
    const double q = 0.75 * k->faceRadiusTwips();
    constexpr double kDeg = nklKnob::kFullTurn / 360.0;
    bool first = true;
    QPointF at;
    for (double d : degrees) {
        at = k->pointAt(q, d * kDeg);
        mouse(k, first ? QEvent::MouseButtonPress : QEvent::MouseMove, at);
        first = false;
    }
    if (holdMs > 0)
        events(holdMs);
    mouse(k, QEvent::MouseButtonRelease, at);
}

QPointF ScopeWindow::pixelOf(double seconds, double volts) const
{
    const QRectF g = window_->Placement().main;
    const double span = dso_.HorizontalSpan();
    // VerticalSpan is called through a non-const reference.
    const double vSpan = const_cast<cls_DSO&>(dso_).VerticalSpan();
    const double bottom = dso_.YPos() - vSpan / 2;
    const double x = g.left() + (seconds - window_->WindowXPos()) / span * g.width();
    // The voltage axis spans 1.001 × vSpan from bottom. For example, with YPos 0 and vSpan 5,
    // bottom is -2.5, and 0 V lands 1 − 2.5/5.005 ≈ 0.5005 of the height below the top.
    const double y = g.top() + (1 - (volts - bottom) / (1.001 * vSpan)) * g.height();
    const double tpp = bw::controls::twipsPerPixel(window_->Display());
    return {x / tpp, y / tpp};
}

QPointF ScopeWindow::pixelCentre(const QRectF& twips) const
{
    return twips.center() / bw::controls::twipsPerPixel(window_->Display());
}

void ScopeWindow::paintNow()
{
    // Pending events run first, then repaint paints at once, so Placement matches this paint.
    events(10);
    window_->Display()->repaint();
}

} // namespace scopetest
