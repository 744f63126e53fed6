// frmSpectAna on a scripted unit: its buttons, knobs, entry boxes, cursor handles
// and arrows, moving, resizing and closing, the debug window, and its painting
// procedure on an image and a print document.

#include "Fakes.h"
#include "PainterSurface.h"
#include "RecordingHost.h"
#include "ScriptedUi.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"
#include "frmSpectAna.h"
#include "frmSpectDebug.h"
#include "Artwork.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"
#include "nklKnob.h"
#include "nkdsp_convert.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

using bwtest::FakeUnit;
using bwtest::RecordingHost;

namespace {

struct SpectWindow : ::testing::Test {
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    FakeUnit unit;
    RecordingHost host;
    cls_GeneralSettings settings;
    cls_DSO dso;
    cls_SpectAna ana;
    std::unique_ptr<frmSpectAna> w;

    // The analyzer as a settings file without its section leaves it, pushed to the unit.
    void SetUp() override
    {
        fil_CfgFile none;
        ana.InitSettings(&none, "SPECT_SETTINGS");
        ana.LinkCommObject(&unit);
        dso.LinkCommObject(&unit);
        ana.UpdateKelmWithSettings(true);
        ana.SetWindowPosition(0, 0, 15000, 6000);
    }

    void open(bool show = true)
    {
        w = std::make_unique<frmSpectAna>(ana, settings, host, &dso);
        if (show)
            w->show();
    }

    double tpp() const { return 1440.0 / w->pic_Scope()->logicalDpiX(); }
    QPoint pixel(QPointF twips) const { return (twips / tpp()).toPoint(); }

    void mouse(QEvent::Type type, QPointF twips, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPointF at = twips / tpp();
        QMouseEvent e(type, at, w->pic_Scope()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w->pic_Scope(), &e);
    }
    void hover(QPointF twips) { mouse(QEvent::MouseMove, twips, Qt::NoButton, Qt::NoButton); }
    void doubleClick(QPointF twips)
    {
        mouse(QEvent::MouseButtonPress, twips, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, twips, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, twips, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, twips, Qt::LeftButton, Qt::NoButton);
    }
    void type(QLineEdit* box, const QString& text)
    {
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void click(nkGlowButton* b) { b->performClick(); }
};

} // namespace

// Loading sets every control from the model, and the model's changes reach them.
TEST_F(SpectWindow, ControlsFollowTheModel)
{
    open();
    EXPECT_EQ(w->Knob(2)->Step(), 14);
    EXPECT_EQ(w->Knob(0)->Step(), 5);
    EXPECT_EQ(w->btn_Windowing()->Caption(), "Blackman");
    EXPECT_DOUBLE_EQ(w->Knob(3)->MultiTurnValue(), 17500);
    EXPECT_DOUBLE_EQ(w->Knob(3)->MultiTurnScale(), 35000 * 0.005);
    EXPECT_DOUBLE_EQ(w->Knob(1)->MultiTurnScale(), 200 * 0.01);

    ana.SetDecIndex(9);
    EXPECT_EQ(w->Knob(2)->Step(), 9);
    EXPECT_DOUBLE_EQ(w->Knob(3)->MultiTurnScale(), 3906.25 * 0.005);
    EXPECT_DOUBLE_EQ(w->Knob(3)->MultiTurnValue(), 17500); // the value kept
    ana.SetVSpanIndex(2);
    EXPECT_EQ(w->Knob(0)->Step(), 2);
    ana.SetVref(-20);
    EXPECT_NEAR(w->Knob(1)->MultiTurnValue(), -20, 1e-9);
    ana.SetCenterFreq(3000);
    EXPECT_EQ(w->DisplayCenter(), 3000);
    EXPECT_NEAR(w->Knob(3)->MultiTurnValue(), 3000, 1e-9);

    settings.SetFilt_50_Enabled(true);
    EXPECT_EQ(w->btn_Options(0)->Value(), 1);
    ana.SetPeakHoldOn(true);
    ana.SetAverageEnable(true);
    ana.SetMaxFindOn(true);
    EXPECT_EQ(w->btn_Advanced(0)->Value(), 1);
    EXPECT_EQ(w->btn_Advanced(2)->Value(), 1);
    EXPECT_EQ(w->btn_PkOn()->Value(), 1);
    ana.SetCursorsOn(true);
    EXPECT_EQ(w->btn_Options(1)->Value(), 1);
    EXPECT_TRUE(w->btn_PkOn()->isVisible());
    ana.SetCursorsOn(false);
    EXPECT_FALSE(w->btn_PkOn()->isVisible());
}

// Pressed three times from Blackman, the windowing button shows Hanning,
// Rectangular, Blackman, each after the unit accepted the type.
TEST_F(SpectWindow, WindowingButtonCyclesThroughTheUnit)
{
    open();
    for (const auto& [type, name] : {std::pair{2, "Hanning"}, std::pair{0, "Rectangular"}, std::pair{1, "Blackman"}}) {
        unit.log.clear();
        click(w->btn_Windowing());
        EXPECT_EQ(unit.log, QStringList({QString("Spect.WindowType=%1").arg(type), "?Spect.WindowType"}));
        EXPECT_EQ(w->btn_Windowing()->Caption(), name);
        EXPECT_EQ(w->btn_Windowing()->Value(), 0); // the click is the window's, not a toggle
    }
    unit.adjust["Spect.WindowType"] = [](double) { return 0.0; }; // a unit that keeps rectangular
    click(w->btn_Windowing());
    EXPECT_EQ(w->btn_Windowing()->Caption(), "Rectangular");
}

TEST_F(SpectWindow, ButtonsForwardToTheModelAndTheHost)
{
    open();
    click(w->btn_Advanced(0));
    EXPECT_TRUE(ana.PeakHoldOn());
    EXPECT_EQ(w->btn_Advanced(0)->Value(), 1);
    click(w->btn_Advanced(2));
    EXPECT_TRUE(ana.AverageEnable());
    click(w->btn_Options(1));
    EXPECT_TRUE(ana.CursorsOn());
    click(w->btn_PkOn());
    EXPECT_TRUE(ana.MaxFindOn());
    click(w->btn_Options(0));
    EXPECT_EQ(host.calls, QStringList({"ShowFilterDialog"}));

    // Clear Pk. and Colors light and go dark on the second update tick.
    unit.log.clear();
    click(w->btn_Advanced(1));
    click(w->btn_Options(2));
    EXPECT_EQ(unit.log, QStringList({"Spect.ClearPeak=1"}));
    EXPECT_EQ(host.calls.last(), "ShowColourDialog");
    for (nkGlowButton* b : {w->btn_Advanced(1), w->btn_Options(2)})
        EXPECT_EQ(b->Value(), 1);
    ana.UpdateTick();
    EXPECT_EQ(w->btn_Advanced(1)->Value(), 1);
    ana.UpdateTick();
    EXPECT_EQ(w->btn_Advanced(1)->Value(), 0);
    EXPECT_EQ(w->btn_Options(2)->Value(), 0);
}

// While stopped, Print and Save are enabled; Run greys both.
TEST_F(SpectWindow, RunGreysPrintAndSave)
{
    open();
    EXPECT_TRUE(w->btn_Print()->isEnabled());
    EXPECT_TRUE(w->btn_Save()->isEnabled());
    EXPECT_EQ(w->btn_RunStop(1)->Value() + w->btn_RunStop(1)->Blink(), 2); // Stop lit and blinking
    click(w->btn_RunStop(0));
    EXPECT_EQ(unit.log.mid(unit.log.size() - 2), QStringList({"Spect.Enable=1", "?Spect.Enable"}));
    EXPECT_TRUE(ana.Enable());
    EXPECT_EQ(w->btn_RunStop(0)->Value(), 1);
    EXPECT_FALSE(w->btn_RunStop(1)->Blink());
    EXPECT_EQ(w->btn_RunStop(1)->Value(), 0);
    EXPECT_FALSE(w->btn_Print()->isEnabled());
    EXPECT_FALSE(w->btn_Save()->isEnabled());
    EXPECT_EQ(w->btn_Print()->Picture(), bw::art::instIcon("PrintGray", w->devicePixelRatioF()).toImage());
    click(w->btn_RunStop(1));
    EXPECT_FALSE(ana.Enable());
    EXPECT_TRUE(w->btn_Print()->isEnabled());
    EXPECT_EQ(w->btn_Save()->Picture(), bw::art::instIcon("Save", w->devicePixelRatioF()).toImage());
}

// Turning the centre knob below half the span snaps it to half the span, above
// 35000 less half the span to there; the model then holds what the unit took.
TEST_F(SpectWindow, CentreKnobSnapsIntoTheRange)
{
    ana.SetDecIndex(9); // 3906.25 Hz
    open();
    for (const auto& [turned, expected] : {std::pair{10.0, 1953.125}, std::pair{34900.0, 33046.875},
                                           std::pair{12000.0, 12000.0}}) {
        w->Knob(3)->setMultiTurnValue(turned);
        emit w->Knob(3)->Change();
        EXPECT_NEAR(ana.CenterFreq(), expected, 1e-6) << turned;
        EXPECT_NEAR(w->Knob(3)->MultiTurnValue(), expected, 1e-6);
        EXPECT_EQ(w->DisplayCenter(), ana.CenterFreq());
    }
    unit.adjust["Spect.CenterFreq"] = [](double v) { return std::round(v); }; // the unit keeps whole hertz
    w->Knob(3)->setMultiTurnValue(5000.4);
    emit w->Knob(3)->Change();
    EXPECT_EQ(ana.CenterFreq(), 5000);
    EXPECT_EQ(w->DisplayCenter(), 5000);

    w->Knob(2)->setStep(4);
    emit w->Knob(2)->Change();
    EXPECT_EQ(ana.DecIndex(), 4);
    w->Knob(0)->setStep(1);
    emit w->Knob(0)->Change();
    EXPECT_EQ(ana.VSpan(), 10);
}

// Double-clicking a setting text opens its entry box over it; Enter sets the
// model, a lost focus sets nothing.
TEST_F(SpectWindow, SettingTextsOpenEntryBoxes)
{
    open();
    const auto text = [&](int i) { return w->ScreenLayout().settingText[static_cast<std::size_t>(i)].center(); };
    doubleClick(text(1));
    QLineEdit* box = w->txt_Scale(1);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "20.0");
    EXPECT_EQ(box->selectedText(), "20.0");
    type(box, "10");
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ana.VSpanIndex(), 4); // 100 dB, 10 dB per division

    doubleClick(text(3));
    type(w->txt_Scale(3), "50");
    EXPECT_EQ(ana.DecIndex(), 0); // nearest span: 62.5 Hz

    doubleClick(text(2));
    type(w->txt_Scale(2), "not a number");
    EXPECT_EQ(ana.CenterFreq(), 31.25);
    EXPECT_EQ(w->DisplayCenter(), 31.25);

    doubleClick(text(0));
    ASSERT_TRUE(w->txt_Scale(0)->isVisible());
    QTest::keyClicks(w->txt_Scale(0), "-50");
    QFocusEvent focusLost(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(w->txt_Scale(0), &focusLost);
    EXPECT_FALSE(w->txt_Scale(0)->isVisible());
    EXPECT_EQ(ana.Vref(), 0);

    // The averaging count opens only while averaging is on; a click on the plot closes the box.
    doubleClick(text(4) + QPointF(200, 0));
    EXPECT_FALSE(w->txt_Scale(5)->isVisible());
    ana.SetAverageEnable(true);
    doubleClick(text(5));
    ASSERT_TRUE(w->txt_Scale(5)->isVisible());
    mouse(QEvent::MouseButtonPress, w->ScreenLayout().plot.center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(w->txt_Scale(5)->isVisible());
}

// Dragging cursor A past the plot's right edge keeps its handle centred on the
// edge and its frequency at the right end of the X range. While the scope runs
// the update timer pauses for the drag.
TEST_F(SpectWindow, DraggingACursorHandle)
{
    ana.SetCursorsOn(true);
    ana.SetCursorAFreq(10000);
    open();
    for (const bool scopeRunning : {false, true}) {
        dso.SetRunStop(scopeRunning);
        host.calls.clear();
        ana.SetCursorAFreq(10000);
        const QRectF plot = w->ScreenLayout().plot;
        const QPointF grip = w->ScreenLayout().handle[0].center();
        mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, {plot.center().x(), grip.y()}, Qt::NoButton, Qt::LeftButton);
        EXPECT_NEAR(ana.CursorAFreq(), 17500, 35000.0 / plot.width() * tpp());
        mouse(QEvent::MouseMove, {plot.right() + 3000, grip.y()}, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {plot.right() + 3000, grip.y()}, Qt::LeftButton, Qt::NoButton);
        EXPECT_DOUBLE_EQ(ana.CursorAFreq(), 35000);
        EXPECT_NEAR(w->ScreenLayout().handle[0].center().x(), plot.right(), 1e-3);
        EXPECT_EQ(w->ScreenLayout().handleKey[0], "VCursorA");
        EXPECT_EQ(host.calls, scopeRunning ? QStringList({"PauseUpdateTimer", "ResumeUpdateTimer"}) : QStringList());
    }
    // A move after the release drags nothing.
    mouse(QEvent::MouseMove, w->ScreenLayout().plot.center(), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ana.CursorAFreq(), 35000);
}

// Hovering a handle shows its arrows for five update ticks; clicking an arrow
// searches the next peak; a handle's double click opens its frequency box.
TEST_F(SpectWindow, PeakArrowsAndCursorFrequencyBox)
{
    // Three peaks above a flat floor: bins 20, 40 and 60 of 100 (rectangular, 1.0 = -3 dBV).
    std::vector<std::int32_t> words(100, static_cast<std::int32_t>(0xF0000000)); // 2^-16
    for (int k : {20, 40, 60})
        words[static_cast<std::size_t>(k)] = 0;
    ana.SetDecIndex(9);
    ana.SetCenterFreq(17000);
    ana.NewWaveform(words, 10, 17000, 0, 1);
    const auto bin = [&](int k) { return ana.Spectrum().x[static_cast<std::size_t>(k)]; };
    ana.SetCursorsOn(true);
    ana.SetCursorAFreq(bin(40));
    ana.SetCursorBFreq(bin(90));
    open();

    hover(w->ScreenLayout().handle[0].center());
    EXPECT_EQ(w->PeakArrowsShown(), 0);
    for (int tick = 0; tick < 4; ++tick)
        ana.UpdateTick();
    hover(w->ScreenLayout().arrow[1].center()); // over an arrow: the countdown starts again
    for (int tick = 0; tick < 4; ++tick)
        ana.UpdateTick();
    EXPECT_EQ(w->PeakArrowsShown(), 0);
    ana.UpdateTick();
    EXPECT_EQ(w->PeakArrowsShown(), -1);

    hover(w->ScreenLayout().handle[0].center());
    mouse(QEvent::MouseButtonPress, w->ScreenLayout().arrow[1].center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ana.CursorAFreq(), bin(60));
    mouse(QEvent::MouseButtonPress, w->ScreenLayout().arrow[0].center(), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, w->ScreenLayout().arrow[0].center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(ana.CursorAFreq(), bin(20));

    doubleClick(w->ScreenLayout().handle[1].center());
    QLineEdit* box = w->txt_Freq(1);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(w->PeakArrowsShown(), -1);
    EXPECT_EQ(box->text(), QString::number(std::lround(bin(90))));
    hover(w->ScreenLayout().handle[1].center()); // no arrows while its box is open
    EXPECT_EQ(w->PeakArrowsShown(), -1);
    type(box, "16000");
    EXPECT_EQ(ana.CursorBFreq(), 16000);
    EXPECT_FALSE(box->isVisible());
    doubleClick(w->ScreenLayout().handle[1].center()); // a click on the plot closes it, setting nothing
    QTest::keyClicks(box, "123");
    mouse(QEvent::MouseButtonPress, w->ScreenLayout().plot.center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ana.CursorBFreq(), 16000);
}

// "x" asks first: No leaves everything; Yes stops the analyzer and hides the window.
TEST_F(SpectWindow, CloseAsksThenStopsAndHides)
{
    open();
    ana.SetEnable(true);
    ui.queueAnswer(bw::ui::Answer::No);
    click(w->btn_WindowCtrl());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Are you sure you want to close the Spectrum Analyzer?");
    EXPECT_EQ(ui.messages()[0].title, "Confirm closing NK-4630 Spectrum Analyzer");
    EXPECT_EQ(ui.messages()[0].buttons, bw::ui::Buttons::YesNo);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ana.Enable());
    EXPECT_EQ(w->btn_WindowCtrl()->Value(), 0);

    ui.queueAnswer(bw::ui::Answer::Yes);
    click(w->btn_WindowCtrl());
    EXPECT_FALSE(ana.Enable());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(ana.Visible());
    ana.SetVisible(true); // shown again through the model
    EXPECT_TRUE(w->isVisible());
}

// In the main window's MDI area the sub-window takes the stored place; a drag on
// the outline moves the sub-window and re-stacks the docked windows; the release
// stores the place in the model. A drag in the corner resizes, not below the
// controls' needs.
TEST_F(SpectWindow, DraggingTheOutlineMovesTheOuterWindow)
{
    QMdiArea area;
    area.resize(1600, 1000);
    ana.SetWindowPosition(150, 300, 15000, 6000);
    open(false);
    QMdiSubWindow* sub = area.addSubWindow(w.get(), Qt::FramelessWindowHint);
    area.show();
    sub->show();
    EXPECT_EQ(w->OuterWindow(), sub);
    EXPECT_EQ(sub->pos(), QPoint(std::lround(150 / tpp()), std::lround(300 / tpp())));
    EXPECT_EQ(sub->size(), QSize(std::lround(15000 / tpp()), std::lround(6000 / tpp())));
    int left = 0, top = 0, width = 0, height = 0;
    ana.GetWindowPosition(left, top, width, height);
    EXPECT_EQ(std::vector<int>({left, top, width, height}), std::vector<int>({150, 300, 15000, 6000}));
    sub->move(10, 20);

    const auto outline = [&](QEvent::Type t, QPointF px, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, px, w->ScopeOutline()->mapToGlobal(px), b, bs, Qt::NoModifier);
        QApplication::sendEvent(w->ScopeOutline(), &e);
    };
    outline(QEvent::MouseButtonPress, {300, 10}, Qt::LeftButton, Qt::LeftButton);
    outline(QEvent::MouseMove, {340, 35}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(sub->pos(), QPoint(50, 45));
    EXPECT_EQ(host.calls, QStringList({"MoveDockedWindows"}));
    outline(QEvent::MouseButtonRelease, {340, 35}, Qt::LeftButton, Qt::NoButton);
    ana.GetWindowPosition(left, top, width, height);
    EXPECT_EQ(left, std::lround(50 * tpp()));
    EXPECT_EQ(top, std::lround(45 * tpp()));

    const QSize before = sub->size();
    const QPointF corner(before.width() - 5, before.height() - 5);
    outline(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    outline(QEvent::MouseMove, corner + QPointF(60, 40), Qt::NoButton, Qt::LeftButton);
    outline(QEvent::MouseButtonRelease, corner + QPointF(60, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(sub->size(), QSize(before.width() + 55, before.height() + 35));
    EXPECT_EQ(sub->pos(), QPoint(50, 45));
    ana.GetWindowPosition(left, top, width, height);
    EXPECT_EQ(width, std::lround(sub->width() * tpp()));

    // Not narrower than 3.7 container widths + 200 twips, nor lower than 200 twips below the controls.
    outline(QEvent::MouseButtonPress, {double(sub->width() - 5), double(sub->height() - 5)}, Qt::LeftButton,
            Qt::LeftButton);
    outline(QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton);
    const QWidget* controls = w->ControlsContainer();
    EXPECT_GE(sub->width() * tpp(), 3.7 * controls->width() * tpp() + 200 - tpp());
    EXPECT_GE(sub->height() * tpp(), (controls->y() + controls->height()) * tpp() + 200 - tpp());
    EXPECT_LT(sub->width(), before.width());
    w.release(); // the MDI area owns the window now
}

// A main window that docks the window places it after RestorePlacement; the
// first show keeps that place, and the model learns it.
TEST_F(SpectWindow, DockingPlacementSurvivesTheFirstShow)
{
    QMdiArea area;
    area.resize(1600, 1000);
    ana.SetWindowPosition(150, 300, 15000, 6000);
    open(false);
    QMdiSubWindow* sub = area.addSubWindow(w.get(), Qt::FramelessWindowHint);
    w->RestorePlacement();
    sub->move(300, 40);
    area.show();
    sub->show();
    EXPECT_EQ(sub->pos(), QPoint(300, 40));
    int left = 0, top = 0, width = 0, height = 0;
    ana.GetWindowPosition(left, top, width, height);
    EXPECT_EQ(left, std::lround(300 * tpp()));
    EXPECT_EQ(top, std::lround(40 * tpp()));
    w.release(); // the MDI area owns the window now
}

TEST_F(SpectWindow, DebugWindowShowsTheModel)
{
    ana.SetCenterFreq(2000);
    ana.NewWaveform(std::vector<std::int32_t>(64, 0), 10, 2000, 0, 42);
    frmSpectDebug debug(ana);
    EXPECT_EQ(debug.windowTitle(), "Spectrum Analyzer Debug");
    EXPECT_EQ(debug.ValueOf("CenterFreq"), "2000");
    EXPECT_EQ(debug.ValueOf("HSpan"), "3906.25"); // narrowed to fit 2000 Hz
    EXPECT_EQ(debug.ValueOf("Run"), "False");
    EXPECT_EQ(debug.ValueOf("Last SeqNum"), "42");
    EXPECT_EQ(debug.ValueOf("Last Packet Size (Bytes)"), "256");
    ana.NewWaveform(std::vector<std::int32_t>(64, 0), 10, 2000, 0, 43);
    EXPECT_EQ(debug.ValueOf("Packets RX'd"), "1"); // until the timer refreshes
    QTest::qWait(frmSpectDebug::kRefreshMs + 200);
    EXPECT_EQ(debug.ValueOf("Packets RX'd"), "2");
    EXPECT_EQ(debug.ValueOf("Total Bytes XFered"), "512");
}

// The painting procedure as image export and printing call it: an image gets the
// setting texts only with the controls; paper is centred on the spectrum as
// received (1000 Hz) although the setting has moved on to 2000 Hz.
// The plot's repaint keeps its backdrop between spectra. Through the paint event
// (on images of both 32-bit formats) it gives the pixels of the whole display
// painted at once: for a new spectrum over the kept backdrop, and after each
// change of what the backdrop shows, which draws it again.
TEST_F(SpectWindow, RepaintOverTheKeptBackdropGivesTheWholeDisplaysPixels)
{
    std::mt19937 random(7);
    int seq = 0;
    // Noise about -80 dBV, a peak near 1 kHz, a few silent bins (minus infinity dB) at the top end.
    const auto newSpectrum = [&] {
        std::normal_distribution<float> noise(0, 1e-4f);
        std::vector<std::int32_t> words(1024);
        for (std::size_t k = 0; k < words.size(); ++k) {
            const float v = k > 1000 ? 0.0f : std::abs(noise(random)) + (k >= 28 && k <= 30 ? 0.5f : 0.0f);
            words[k] = nkdsp::ConvIEEEtoC31(v);
        }
        ana.NewWaveform(words, 1, 17500, 1, ++seq);
    };
    ana.SetCursorsOn(true);
    ana.SetMaxFindOn(true);
    ana.SetCursorAFreq(350);
    ana.SetCursorBFreq(1000);
    ana.SetWindowPosition(0, 0, 18000, 9000);
    newSpectrum();
    open();
    QWidget* plot = w->pic_Scope();

    // Differing pixels of the repaint and of the whole display painted at once.
    const auto differences = [&] {
        int n = 0;
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage repainted(plot->size(), format), whole(plot->size(), format);
            repainted.fill(Qt::red);
            whole.fill(Qt::blue);
            plot->render(&repainted, {}, {}, QWidget::DrawWindowBackground);
            QPainter painter(&whole);
            clsGraph graph;
            PainterSurface surface(painter, GraphSurface::Picture, tpp());
            bw::PaintSpectrum(graph, surface, QRectF(QPointF(), QSizeF(plot->size()) * tpp()),
                              bw::SpectrumTarget::Screen, w->Scene(), tpp());
            painter.end();
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    n += repainted.pixel(x, y) != whole.pixel(x, y);
        }
        return n;
    };
    ASSERT_EQ(differences(), 0);
    const int first = w->ScreenPainter().backdropsDrawn();
    ASSERT_GE(first, 1) << "the repaint keeps a backdrop";

    const QFont applicationFont = QApplication::font();
    const struct {
        const char* change;
        std::function<void()> make;
        bool newBackdrop;
    } steps[] = {
        {"a new spectrum", newSpectrum, false},
        {"another spectrum", newSpectrum, false},
        {"the reference level (a scale text)", [&] { ana.SetVref(-20); }, true},
        {"the vertical scale", [&] { ana.SetVSpanIndex(3); }, true},
        {"the centre frequency", [&] { ana.SetCenterFreq(12000); }, true},
        {"the size", [&] { w->ScopeOutline()->resize(w->ScopeOutline()->size() + QSize(90, -60)); }, true},
        {"the glass colour", [&] { settings.SetGlassColour(0x204020); }, true},
        {"the scale text colour", [&] { settings.SetScaleTextColour(0x00FFFF); }, true},
        {"the window type (a caption)", [&] { ana.SetFFTWindowType(2); }, false},
        {"peak hold (a caption)", [&] { ana.SetPeakHoldOn(true); }, false},
        {"a cursor", [&] { ana.SetCursorAFreq(2000); }, false},
        {"clipping", [&] { w->IsClipping(true); }, false},
        {"the cursors off (the plot grows)", [&] { ana.SetCursorsOn(false); }, true},
        {"a spectrum without cursors", newSpectrum, false},
        {"the application's font", [&] { QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"))); }, true},
    };
    int drawn = first;
    const QSize firstSize = plot->size();
    for (const auto& step : steps) {
        step.make();
        EXPECT_EQ(differences(), 0) << "after " << step.change;
        EXPECT_EQ(w->ScreenPainter().backdropsDrawn() - drawn, step.newBackdrop ? 1 : 0) << "after " << step.change;
        drawn = w->ScreenPainter().backdropsDrawn();
    }
    QApplication::setFont(applicationFont);
    EXPECT_NE(plot->size(), firstSize);

    // On the screen (the window's backing store) the repaint keeps its backdrop too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    drawn = w->ScreenPainter().backdropsDrawn();
    ana.SetVref(-30);
    plot->repaint();
    newSpectrum();
    plot->repaint();
    EXPECT_EQ(w->ScreenPainter().backdropsDrawn(), drawn + 1);
}

TEST_F(SpectWindow, PaintSignalOnImagesAndPaper)
{
    ana.SetDecIndex(6); // 1562.5 Hz, divisions of 200 Hz on the screen, 312.5 Hz on paper
    ana.NewWaveform(std::vector<std::int32_t>(512, 0), 25, 1000, 0, 1);
    ana.SetCenterFreq(2000);
    open();

    const auto image = [&](bool printControls) {
        QImage picture(800, 500, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        PainterSurface surface(painter, GraphSurface::Picture, 15);
        w->PaintSignal(surface, QRectF(0, 0, 800 * 15, 500 * 15), printControls);
        return picture;
    };
    // Light pixels on the bottom line of centre, sweep and span texts (anti-aliased, in the scale text colour).
    const auto textPixels = [](const QImage& picture) {
        int n = 0;
        for (int y = 500 - 340 / 15; y < 500 - 150 / 15; ++y)
            for (int x = 800 / 15; x < 800; ++x)
                n += picture.pixelColor(x, y).lightness() > 150;
        return n;
    };
    EXPECT_EQ(textPixels(image(false)), 0);
    EXPECT_GT(textPixels(image(true)), 50);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("trace.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        QPainter painter(&writer);
        PainterSurface surface(painter, GraphSurface::PrinterDocument, 1440.0 / 600);
        const QRectF page(0, 0, writer.width() * 1440.0 / 600, writer.height() * 1440.0 / 600);
        w->PaintSignal(surface, QRectF(page.left() + 720, page.top() + 720, page.width() - 1440, 7000), true);
    }
    QProcess reader;
    reader.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(20000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Center: 2.000 kHz")) << text.toStdString();
    EXPECT_TRUE(text.contains("Span: 1.563 kHz"));
    EXPECT_TRUE(text.contains("Blackman"));
    for (const char* label : {"313 Hz", "625 Hz", "938 Hz", "1250 Hz", "1563 Hz"})
        EXPECT_TRUE(text.contains(label)) << label;
    EXPECT_FALSE(text.contains("1800 Hz"));
}
