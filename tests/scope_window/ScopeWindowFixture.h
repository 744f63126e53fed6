#pragma once
// The oscilloscope window as the program runs it: the three models and the
// communication object connected to a simulated NK-4630 on a private virtual
// bus, the window linked to them, and a recording host in place of the main
// window. The test drives the communication ticks itself.

#include "PrivateBus.h"
#include "RecordingHost.h"
#include "ScriptedUi.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_SpectAna.h"
#include "frmScope.h"
#include "nkGlowButton.h"
#include "nklKnob.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

namespace scopetest {

using bwtest::RecordingHost;

// Sends a mouse event to `w` at `at` (widget pixels) with the left button.
void mouse(QWidget* w, QEvent::Type type, QPointF at);

class ScopeWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a unit on the bus (scene at power-up) and connects to it: the models
    // upload their settings, which leaves the scope stopped.
    void connectUnit(int scene = 7);
    // Runs the packet and poll ticks and the window's events until `done`.
    bool pumpUntil(const std::function<bool()>& done, int ms = 8000);
    // Lets the window's own events run for `ms` milliseconds.
    static void events(int ms);
    bool setHop(const QString& hop, double value);
    double hop(const QString& name);
    // Runs the scope until a new capture has arrived; then stops it.
    void capture();

    nkGlowButton* button(const QString& name) const;
    nklKnob* knob(int index) const;
    QLineEdit* box(const QString& name) const;
    // Drags knob `index` along the given angles (degrees, 0 pointing down, clockwise),
    // holding the button `holdMs` at the last angle before letting go.
    void turnKnob(int index, std::initializer_list<double> degrees, int holdMs = 0);
    // The display pixel of a time and voltage in the main graph as shown now.
    QPointF pixelOf(double seconds, double volts) const;
    // The centre of a rectangle of the last placement (twips) in display pixels.
    QPointF pixelCentre(const QRectF& twips) const;
    // Paints the display (a fresh on-screen paint) so that its placement is current.
    void paintNow();

    bwtest::PrivateBus bus_;
    bw::ui::ScriptedUi ui_;
    std::unique_ptr<bw::ui::ScopedService> scoped_;

    cls_GeneralSettings settings_;
    cls_DSO dso_;
    cls_SpectAna analyzer_;
    cls_KelmComm comm_;
    RecordingHost host_;
    std::unique_ptr<frmScope> window_;
};

} // namespace scopetest
