// The spectrum analyzer window with its model and the communication object on a
// simulated NK-4630 (private virtual USB bus): settings made in the window reach
// the unit and come back as read-back values, peak hold accumulates and clears,
// the cursors, maximum and band power read a 1 kHz sine, the peak search steps
// along the dial tone, and the live spectrum lands at its column on an image.

#include "PainterSurface.h"
#include "RecordingHost.h"
#include "PrivateBus.h"
#include "ScriptedUi.h"
#include "cls_SpectAna.h"
#include "frmSpectAna.h"
#include "lMisc.h"
#include "nkGlowButton.h"
#include "nklKnob.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace {

enum Scene { DialTone = 2, Sine = 7 };

class WindowOnSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_.setFallbackAnswer(bw::ui::Answer::No);
        ASSERT_TRUE(bus_.open());
        bwtest::LinkModels(comm_, settings_, dso_, ana_);
        comm_.PauseUpdateTimer(); // the test runs the ticks itself
    }

    void TearDown() override
    {
        w_.reset();
        comm_.TerminateCOMM();
        bus_.close();
    }

    // A unit on the line scene given, connected, and the window open on it.
    void start(Scene scene, bool clean = false)
    {
        nksim::SimulatorOptions o = bus_.unitOptions("SN110077");
        o.unit.powerUpValues = {{"Sim.Scene", scene}, {"Sim.Freq", 1000}, {"Sim.Ampl", 1}};
        if (clean) { // the tones alone: no noise, no mains hum
            o.unit.powerUpValues.emplace_back("Sim.Noise", 0);
            o.unit.powerUpValues.emplace_back("Sim.Hum", 0);
        }
        std::string error;
        ASSERT_TRUE(bus_.startUnit(o, error)) << error;
        QString err;
        ASSERT_TRUE(comm_.InitializeComm(err)) << err.toStdString();
        w_ = std::make_unique<frmSpectAna>(ana_, settings_, host_, &dso_);
        w_->show();
    }

    // Runs the ticks until `done` or a few seconds have passed.
    bool pumpUntil(const std::function<bool()>& done, int seconds = 8)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            comm_.BackgroundTick();
            comm_.SystemUpdateTick();
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return true;
    }
    // Waits for `n` more spectra than have arrived so far.
    bool waitForSpectra(int n)
    {
        const int target = ana_.PacketsRX() + n;
        return pumpUntil([&] { return ana_.PacketsRX() >= target; });
    }

    double unitValue(const QString& hop)
    {
        QVariantList values{QVariant()};
        QString err;
        EXPECT_TRUE(comm_.SendHOPGroup({hop}, {false}, values, err)) << err.toStdString();
        return values[0].toDouble();
    }

    void typeInto(int box, const QString& text)
    {
        const QPointF at = w_->ScreenLayout().settingText[static_cast<std::size_t>(box)].center() / tpp();
        QMouseEvent press(QEvent::MouseButtonDblClick, at, w_->pic_Scope()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w_->pic_Scope(), &press);
        QLineEdit* edit = w_->txt_Scale(box);
        ASSERT_TRUE(edit->isVisible());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void plotEvent(QEvent::Type type, QPointF twips, Qt::MouseButton button)
    {
        const QPointF at = twips / tpp();
        QMouseEvent e(type, at, w_->pic_Scope()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(), Qt::NoModifier);
        QApplication::sendEvent(w_->pic_Scope(), &e);
    }
    double tpp() const { return 1440.0 / w_->pic_Scope()->logicalDpiX(); }

    // Mean level of the bins inside the set band.
    double meanLevel()
    {
        const auto& s = ana_.Spectrum();
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (std::abs(s.x[i] - ana_.CenterFreq()) <= ana_.HSpan() / 2) {
                sum += s.y[i];
                ++n;
            }
        return n ? sum / n : 0;
    }

    bwtest::PrivateBus bus_;
    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scoped_{ui_};
    bwtest::RecordingHost host_;
    cls_DSO dso_;
    cls_SpectAna ana_;
    cls_GeneralSettings settings_;
    cls_KelmComm comm_;
    std::unique_ptr<frmSpectAna> w_;
};

} // namespace

// A centre typed in the window and a span set with the knob reach the unit; the
// model keeps what the unit read back (hundredths of a hertz), and the spectra
// the unit then sends carry them.
TEST_F(WindowOnSimulator, CentreAndSpanComeBackFromTheUnit)
{
    start(Sine);
    w_->Knob(2)->setStep(9);
    emit w_->Knob(2)->Change();
    EXPECT_EQ(unitValue("Spect.DecRate"), 10);
    EXPECT_EQ(ana_.Decrate(), 10);
    typeInto(2, "5000.567");
    // The unit keeps hundredths of a hertz; the model keeps what it read back.
    const double readBack = unitValue("Spect.CenterFreq");
    EXPECT_NEAR(readBack, 5000.57, 1e-3);
    EXPECT_EQ(ana_.CenterFreq(), readBack);
    EXPECT_EQ(w_->DisplayCenter(), readBack);
    EXPECT_EQ(w_->Knob(3)->MultiTurnValue(), readBack);
    EXPECT_EQ(ana_.GetScaleTexts().center, "Center: 5.001 kHz");
    EXPECT_EQ(ana_.GetScaleTexts().span, "Span: 3.906 kHz");

    w_->btn_RunStop(0)->performClick();
    ASSERT_TRUE(ana_.Enable());
    ASSERT_TRUE(waitForSpectra(2));
    EXPECT_NEAR(ana_.SignalCenter(), 5000.57, 1e-9); // the record's centre, in hundredths
    EXPECT_DOUBLE_EQ(ana_.BinWidth(), 78125.0 / (2048 * 10));
    w_->btn_RunStop(1)->performClick();
    EXPECT_EQ(unitValue("Spect.Enable"), 0);
}

// With peak hold on, every bin only rises from spectrum to spectrum and the noise
// floor climbs; "Clear Pk." starts the hold afresh, and the floor falls back.
TEST_F(WindowOnSimulator, PeakHoldAccumulatesAndClears)
{
    start(DialTone);
    ana_.SetDecIndex(9);
    ana_.SetCenterFreq(2000);
    w_->btn_Advanced(0)->performClick();
    ASSERT_EQ(unitValue("Spect.PeakHold"), 1);
    w_->btn_RunStop(0)->performClick();
    ASSERT_TRUE(waitForSpectra(2));
    const bw::SignalArray first = ana_.Spectrum();
    const double firstFloor = meanLevel();
    ASSERT_TRUE(waitForSpectra(15));
    const bw::SignalArray held = ana_.Spectrum();
    ASSERT_EQ(held.size(), first.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        ASSERT_GE(held.y[i], first.y[i] - 1e-3) << "bin " << i;
    const double heldFloor = meanLevel();
    EXPECT_GT(heldFloor, firstFloor + 1.0);

    w_->btn_Advanced(1)->performClick();
    EXPECT_EQ(w_->btn_Advanced(1)->Value(), 1);
    ASSERT_TRUE(waitForSpectra(2));
    EXPECT_LT(meanLevel(), heldFloor - 1.0);
    w_->btn_RunStop(1)->performClick();
}

// The 1 kHz sine of 1 V: the maximum within one bin of 1 kHz near -3 dBV, the
// cursor on its bin reading it, the band power of the lobe between the cursors
// near -3 dBV too; on an image the peak stands at the column of 1 kHz.
TEST_F(WindowOnSimulator, CursorsAndBandPowerReadTheSine)
{
    start(Sine);
    ana_.SetDecIndex(9); // bins of 3.8 Hz
    ana_.SetCenterFreq(2000);
    w_->btn_Options(1)->performClick();
    w_->btn_PkOn()->performClick();
    ASSERT_TRUE(ana_.CursorsOn() && ana_.MaxFindOn());
    ana_.SetCursorAFreq(960);
    ana_.SetCursorBFreq(1040);
    w_->btn_RunStop(0)->performClick();
    ASSERT_TRUE(waitForSpectra(3));
    w_->btn_RunStop(1)->performClick();

    const double bin = ana_.BinWidth();
    EXPECT_NEAR(ana_.MaxFreq(), 1000, bin);
    EXPECT_NEAR(ana_.MaxLevel(), -3.01, 1.2); // within the Blackman window's scalloping
    const auto texts = ana_.GetCursorTexts();
    EXPECT_EQ(texts.maximum, "Max: " + lMisc_FormatInvariant(ana_.MaxLevel(), "0.0") + " dBV @" +
                                 lMisc_FormatInvariant(ana_.MaxFreq(), "0") + " Hz");
    // The linear table's scale (a bin value v gives sqrt(v/8), its level sqrt(v/2))
    // puts the band power of a lone tone 6 dB below the tone's level: -9.03 dBV.
    ASSERT_TRUE(texts.bandPower.startsWith("Vab= ")) << texts.bandPower.toStdString();
    EXPECT_NEAR(texts.bandPower.mid(5).section(' ', 0, 0).toDouble(), -9.03, 0.5) << texts.bandPower.toStdString();
    EXPECT_EQ(texts.frequencyDifference, "F = 80 Hz");

    ana_.SetCursorAFreq(ana_.MaxFreq());
    EXPECT_TRUE(ana_.CursorValid(0));
    EXPECT_EQ(ana_.CursorALevel(), ana_.MaxLevel());
    EXPECT_EQ(ana_.GetCursorTexts().cursorA, "A: " + lMisc_FormatInvariant(ana_.MaxLevel(), "0.0") + " dBV  @ " +
                                                 lMisc_FormatInvariant(ana_.MaxFreq(), "0") + " Hz");

    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        PainterSurface surface(painter, GraphSurface::Picture, 15);
        w_->PaintSignal(surface, QRectF(0, 0, 1200 * 15, 800 * 15), false);
    }
    const QRectF plot = bw::SpectrumPlotRect(QRectF(0, 0, 1200 * 15, 800 * 15), true);
    int peakX = -1, peakY = image.height();
    for (int x = static_cast<int>(plot.left() / 15) + 1; x < plot.right() / 15; ++x)
        for (int y = static_cast<int>(plot.top() / 15) + 1; y < peakY; ++y)
            if (image.pixelColor(x, y) == QColor(0, 255, 0)) {
                peakX = x;
                peakY = y;
                break;
            }
    const double expected = (plot.left() + (1000 - (2000 - ana_.HSpan() / 2)) / ana_.HSpan() * plot.width()) / 15;
    EXPECT_NEAR(peakX, expected, 1.5);
}

// On a clean dial tone (350 and 440 Hz without noise or hum) through the
// rectangular window, whose skirts fall away smoothly from both tones, the
// arrows step cursor A from tone to tone.
TEST_F(WindowOnSimulator, PeakSearchStepsToTheNextPeak)
{
    start(DialTone, true);
    ana_.SetFFTWindowType(0);
    ana_.SetDecIndex(9);
    ana_.SetCenterFreq(2000);
    ana_.SetCursorsOn(true);
    ana_.SetCursorAFreq(330);
    w_->btn_RunStop(0)->performClick();
    ASSERT_TRUE(waitForSpectra(3));
    w_->btn_RunStop(1)->performClick();
    const double bin = ana_.BinWidth();

    const auto arrow = [&](int which) {
        plotEvent(QEvent::MouseMove, w_->ScreenLayout().handle[0].center(), Qt::NoButton);
        ASSERT_EQ(w_->PeakArrowsShown(), 0);
        const QPointF at = w_->ScreenLayout().arrow[static_cast<std::size_t>(which)].center();
        plotEvent(QEvent::MouseButtonPress, at, Qt::LeftButton);
        plotEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    };
    for (const auto& [which, hz] : {std::pair{1, 350.0}, std::pair{1, 440.0}, std::pair{0, 350.0}, std::pair{1, 440.0}}) {
        arrow(which);
        EXPECT_NEAR(ana_.CursorAFreq(), hz, bin) << (which ? "right to " : "left to ") << hz;
    }
}
