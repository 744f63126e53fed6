// End to end, the whole program in this process under a real X server: started
// as Benchware starts (Main) against a simulated unit running as a process of
// its own, the instrument windows are run from their buttons and what the X
// server shows is grabbed into the build tree and probed for the traces; started
// without a unit, a demonstration file's signals reach the screen.
#include "BenchwareApplication.h"
#include "FileChooser.h"
#include "HistoryBar.h"
#include "RunEvents.h"
#include "ScriptedUi.h"
#include "Startup.h"
#include "SystemPaths.h"
#include "cls_CaptureHistory.h"
#include "cls_DSO.h"
#include "cls_LineDecode.h"
#include "cls_Main.h"
#include "cls_SpectAna.h"
#include "frmDemoMode.h"
#include "frmLineDecode.h"
#include "frmMain.h"
#include "frmScope.h"
#include "frmSpectAna.h"
#include "nkGlowButton.h"

#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a QString in failure messages, such as the window-title checks, as quoted
// text instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The screen as the X server shows it, saved into the build tree.
QImage screenshot(const QString& name)
{
    // BW_SCREENSHOT_DIR comes from the build, so the folder is created on the first grab;
    // grabWindow(0) takes the root window, which is the whole screen, and not one widget.
    QDir().mkpath(QStringLiteral(BW_SCREENSHOT_DIR));
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(QStringLiteral(BW_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    return image;
}

// Pixels of the trace colour (the general settings' default, pure green) inside `area`.
int tracePixels(const QImage& image, const QRect& area)
{
    // Only exact pure-green pixels count, so blended edge pixels of a trace are not counted and a
    // threshold such as 100 must allow for that.
    int n = 0;
    // Clipping `area` to the image keeps a window that reaches past the screen edge from reading
    // pixels outside the picture.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixelColor(x, y) == QColor(0, 255, 0);
    return n;
}

// Where a window stands on the screen.
QRect onScreen(QWidget* window)
{
    // The widget's origin in global coordinates plus its size, which matches screenshot pixels
    // when the grab has the screen's geometry.
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// Each test gets its own temporary root: the XDG variables are set before Main runs, so the
// program's data and the unit's sockets are placed under it and never in the user's folders.
class LiveProgram : public ::testing::Test {
protected:
    LiveProgram()
    {
        runtime_ = root_.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime_);
        // The runtime folder is made owner-only, as the XDG runtime directory rules require.
        QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath(QStringLiteral("data"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_));
    }
    ~LiveProgram() override
    {
        // The application is released and pending events are run before the simulated unit is
        // stopped, so the program is no longer using the unit when its process ends.
        ReleaseApplication();
        bw::RunEventsFor(0);
        // Terminate and then wait up to 5 s; a unit that was never started is NotRunning and is
        // skipped.
        if (unit_.state() != QProcess::NotRunning) {
            unit_.terminate();
            unit_.waitForFinished(5000);
        }
    }

    // The simulator is taken from the test executable's own folder, so the binary built alongside
    // it is the one that runs.
    void startUnit(int scene)
    {
        // The unit's error output is forwarded to the test's output, so its diagnostics show up in
        // the test log.
        unit_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        unit_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nk4630-sim"),
                    {QStringLiteral("--scene"), QString::number(scene)});
        ASSERT_TRUE(unit_.waitForStarted(5000));
        // Main is called only after the unit's socket file exists under the runtime folder;
        // calling it sooner could send the program into demonstration mode.
        ASSERT_TRUE(bw::RunEventsUntil([&] { return QFile::exists(runtime_ + QStringLiteral("/nk4630-usb/SN110001")); }, 5000));
    }

    // root_ is declared first, so it exists when the constructor derives runtime_ and the XDG
    // paths from it.
    QTemporaryDir root_;
    QString runtime_;
    QProcess unit_;
    bw::ui::ScriptedUi ui_;
    // Declared after ui_, so it is built from a finished ScriptedUi and destroyed before it; while
    // it lives, the program's messages go to ui_ and none are shown on screen.
    bw::ui::ScopedService scoped_{ui_};
};

TEST_F(LiveProgram, ConnectedTheInstrumentWindowsShowLiveTraces)
{
    startUnit(2);
    Main();
    ASSERT_NE(g_Main, nullptr);
    ASSERT_TRUE(g_Main->IsCommRunning());
    // A message recorded by the scripted UI would mean Main reported a problem even though the
    // unit was present.
    EXPECT_TRUE(ui_.messages().empty());
    frmMain& main = *g_Main->MainForm();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("NK-4630 Instrument Suite"));

    auto* spectrum = qobject_cast<frmSpectAna*>(main.SpectrumWindow());
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(frmMain::FrameOf(spectrum)->isVisible());
    // The packet count is read before Run, so the wait below counts only packets that arrive after
    // the analyser is enabled.
    const int before = g_Main->Analyzer().PacketsRX();
    // The analyser runs from button 0 of btn_RunStop and stops from button 1, as the Enable checks
    // after each click confirm.
    spectrum->btn_RunStop(0)->performClick();
    ASSERT_TRUE(g_Main->Analyzer().Enable());
    // Three new packets, allowing up to 15 s; the 500 ms that follow give the display time to
    // repaint before the grab.
    EXPECT_TRUE(bw::RunEventsUntil([&] { return g_Main->Analyzer().PacketsRX() >= before + 3; }, 15000));
    bw::RunEventsFor(500);

    const QImage shot = screenshot(QStringLiteral("live-connected"));
    // More than 100 green pixels inside pic_Scope's on-screen rectangle count as a drawn trace.
    EXPECT_GT(tracePixels(shot, onScreen(spectrum->pic_Scope())), 100) << "the spectrum trace is on the screen";
    spectrum->btn_RunStop(1)->performClick();
    EXPECT_FALSE(g_Main->Analyzer().Enable());

    auto* scope = qobject_cast<frmScope*>(main.ScopeWindow());
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(frmMain::FrameOf(scope)->isVisible());
    // Loaded one below the other: neither hides the other's display.
    EXPECT_FALSE(frmMain::FrameOf(scope)->geometry().intersects(frmMain::FrameOf(spectrum)->geometry()));
    // The scope's Run button is found by its caption; if several buttons share that caption, the
    // last one found is used.
    nkGlowButton* run = nullptr;
    for (nkGlowButton* button : scope->findChildren<nkGlowButton*>())
        if (button->Caption() == QStringLiteral("Run"))
            run = button;
    ASSERT_NE(run, nullptr);
    const int scopeBefore = g_Main->DSO().PacketsRX();
    run->performClick();
    ASSERT_TRUE(g_Main->DSO().RunStop());
    EXPECT_TRUE(bw::RunEventsUntil([&] { return g_Main->DSO().PacketsRX() >= scopeBefore + 3; }, 15000));
    bw::RunEventsFor(500);
    const QImage scopeShot = screenshot(QStringLiteral("live-connected-scope"));
    EXPECT_GT(tracePixels(scopeShot, onScreen(scope->Display())), 100) << "the scope trace is on the screen";
}

TEST_F(LiveProgram, WithoutAUnitADemonstrationFileReachesTheScreen)
{
    // No unit is started, so no socket exists; the title check confirms the program fell back to
    // demonstration mode.
    Main();
    ASSERT_NE(g_Main, nullptr);
    frmMain& main = *g_Main->MainForm();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("NK-4630 Instrument Suite  (Demonstration Mode)"));
    frmDemoMode* demo = main.DemoForm();
    ASSERT_NE(demo, nullptr);
    nkGlowButton* dialTone = nullptr;
    for (nkGlowButton* button : demo->SignalButtons())
        if (button->Caption() == QStringLiteral("Dial Tone"))
            dialTone = button;
    ASSERT_NE(dialTone, nullptr);
    dialTone->performClick();
    bw::RunEventsFor(500);

    auto* spectrum = qobject_cast<frmSpectAna*>(main.SpectrumWindow());
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(frmMain::FrameOf(spectrum)->isVisible());
    // After hiding, the 300 ms run gives the spectrum window time to repaint before the grab.
    demo->hide(); // out of the way of the picture
    bw::RunEventsFor(300);
    const QImage shot = screenshot(QStringLiteral("live-demo-dial-tone"));
    EXPECT_GT(tracePixels(shot, onScreen(spectrum->pic_Scope())), 100) << "the file's spectrum is on the screen";
}

TEST_F(LiveProgram, LineDecoderFromTheMenuShowsTheDigitsOfTheLineAndTheHistoryStepsBack)
{
    startUnit(5); // the DTMF scene: the keypad, 100 ms a digit
    Main();
    ASSERT_NE(g_Main, nullptr);
    ASSERT_TRUE(g_Main->IsCommRunning());
    frmMain& main = *g_Main->MainForm();
    auto* scope = qobject_cast<frmScope*>(main.ScopeWindow());
    ASSERT_NE(scope, nullptr);

    // The decoder is opened from its menu entry, the way a user would open it, instead of building
    // the panel directly.
    QAction* entry = main.Action(QStringLiteral("Line Decoder"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    auto* panel = qobject_cast<frmLineDecode*>(main.LineDecoderWindow());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());

    // 100 ms/div with long records: captures of 1.2 s, fast enough for DTMF.
    cls_DSO& dso = g_Main->DSO();
    QCheckBox* longRecords = nullptr;
    for (QCheckBox* box : panel->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Long records (8192 points)"))
            longRecords = box;
    ASSERT_NE(longRecords, nullptr);
    // Clicking the check box, rather than setting the state directly, also tests that the panel
    // passes the change on to the decoder, as the LongRecords check shows.
    longRecords->click();
    EXPECT_TRUE(g_Main->LineDecoder().LongRecords());
    dso.SetTrigMode(1);
    dso.SetTrigSource(0);
    dso.SetTrigSlope(1);
    dso.SetTrigLevel(0.1);
    dso.SetHSpanIndex(9);
    nkGlowButton* run = nullptr;
    for (nkGlowButton* button : scope->findChildren<nkGlowButton*>())
        if (button->Caption() == QStringLiteral("Run"))
            run = button;
    ASSERT_NE(run, nullptr);
    run->performClick();
    ASSERT_TRUE(dso.RunStop());

    // Collects the DTMF digits of the decoder's entries in entry order and skips events of other
    // kinds; it is called again on each poll, so it always reads the current list.
    const auto digits = [] {
        QString keys;
        const bw::decode::cls_LineDecode& decoder = g_Main->LineDecoder();
        for (int i = 0; i < decoder.Count(); ++i)
            if (decoder.Entry(i).event.kind == bw::decode::LineEvent::Dtmf)
                keys += QLatin1Char(decoder.Entry(i).event.digit);
        return keys;
    };
    // Allows up to 60 s for six digits; on failure, the digits that did arrive are printed.
    ASSERT_TRUE(bw::RunEventsUntil([&] { return digits().size() >= 6; }, 60000)) << "digits: " << digits().toStdString();
    // Each decoded character must be one of the sixteen DTMF keypad symbols.
    for (QChar key : digits())
        EXPECT_TRUE(QStringLiteral("123A456B789C*0#D").contains(key)) << key.toLatin1();
    QTreeWidget* list = panel->List();
    // The panel shows one row for each decoder entry, with the event description in column 2.
    EXPECT_EQ(list->topLevelItemCount(), g_Main->LineDecoder().Count());
    EXPECT_TRUE(list->topLevelItem(0)->text(2).startsWith(QStringLiteral("DTMF")))
        << list->topLevelItem(0)->text(2).toStdString();

    // The history bar on the scope: one back stops the scope and lights the history state.
    auto* bar = qobject_cast<HistoryBar*>(scope->Accessory());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const int kept = g_Main->History().Size(bw::capture::Instrument::Scope);
    // At least two kept captures are needed for two steps back.
    ASSERT_GE(kept, 2);
    // Two steps back are expected to show "History kept-1/…"; for example, with 5 kept captures
    // the label starts "History 4/".
    bar->Older()->click();
    bar->Older()->click();
    EXPECT_FALSE(dso.RunStop());
    EXPECT_TRUE(dso.IsShowingHistory());
    EXPECT_TRUE(bar->State()->text().startsWith(QStringLiteral("History %1/").arg(kept - 1)))
        << bar->State()->text().toStdString();
    bw::RunEventsFor(500);
    panel->move(main.mapToGlobal(QPoint(40, main.height() / 2)));
    bw::RunEventsFor(500);
    const QImage shot = screenshot(QStringLiteral("live-line-decoder"));
    EXPECT_GT(tracePixels(shot, onScreen(scope->Display())), 100) << "the kept capture is on the screen";

    // Live leaves the history view and, with the unit connected, runs the scope again.
    bar->Live()->click();
    EXPECT_FALSE(dso.IsShowingHistory());
    EXPECT_TRUE(dso.RunStop()) << "with the unit connected, live runs the scope again";

    // Recording: the status line at the bottom says how long and how much.
    const QString file = root_.filePath(QStringLiteral("line.nkrec"));
    bw::app::setFileChooser([&](QWidget*, const bw::app::FileRequest&) { return file; });
    // The signal is emitted by hand, as opening the menu would emit it, before its entries are
    // triggered.
    emit main.Menu(QStringLiteral("Instrument"))->aboutToShow();
    main.Action(QStringLiteral("Start Recording..."))->trigger();
    bw::app::setFileChooser({});
    ASSERT_TRUE(g_Main->History().IsRecording());
    ASSERT_TRUE(bw::RunEventsUntil([] { return g_Main->History().RecordedCaptures() >= 3; }, 30000));
    // Waits a little over a second after the third capture before the status text is read.
    bw::RunEventsFor(1200);
    auto* status = main.findChild<QLabel*>(QStringLiteral("RecordingStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    // "00:00:0" holds only while the elapsed time is under ten seconds.
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Recording line.nkrec  00:00:0"))) << status->text().toStdString();
    panel->move(main.mapToGlobal(QPoint(main.width() - panel->width(), 40))); // the status line in sight
    bw::RunEventsFor(300);
    screenshot(QStringLiteral("live-recording"));
    emit main.Menu(QStringLiteral("Instrument"))->aboutToShow();
    main.Action(QStringLiteral("Stop Recording"))->trigger();
    // Once recording has stopped, the file must hold at least as many bytes as the history reports
    // recording.
    EXPECT_GE(QFileInfo(file).size(), g_Main->History().RecordedBytes());
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before any widget or test runs; the last-window quit is
    // turned off, so closing the program's windows in one test does not end the application for
    // the next.
    BenchwareApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
