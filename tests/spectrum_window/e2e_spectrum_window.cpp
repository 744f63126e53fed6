// End to end on a real X server: the nk4630-sim program on a private virtual USB
// bus playing a 1 kHz sine, the communication object with its own timers, the
// spectrum analyzer window shown on the screen and run through its buttons. The
// screen is grabbed into the build tree (BW_SCREENSHOT_DIR) and probed: the live
// spectrum's peak stands at the column of 1 kHz.
//
// Run under xvfb-run with QT_QPA_PLATFORM=xcb (CTest does).

#include "RecordingHost.h"
#include "ScriptedUi.h"
#include "UnitRig.h"
#include "cls_SpectAna.h"
#include "frmSpectAna.h"
#include "nkGlowButton.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr const char* kSerial = "SN110099";

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
        ASSERT_TRUE(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        ASSERT_TRUE(bwtest::StartHardwareLayer(runtime_.path()));

        sim_.setProgram(QCoreApplication::applicationDirPath() + "/nk4630-sim");
        sim_.setArguments({"--serial", kSerial, "--scene", "7", "--freq", "1000", "--ampl", "1"});
        sim_.setProcessChannelMode(QProcess::ForwardedChannels);
        sim_.start();
        ASSERT_TRUE(sim_.waitForStarted(5000));
        const QString socket = runtime_.path() + "/nk4630-usb/" + kSerial;
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
            QTest::qWait(50);
        ASSERT_TRUE(QFile::exists(socket)) << "the simulator did not come up";
    }

    void TearDown() override
    {
        comm_.TerminateCOMM();
        Hwc_Shutdown();
        sim_.terminate();
        sim_.waitForFinished(5000);
    }

    QTemporaryDir runtime_;
    QProcess sim_;
    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scoped_{ui_};
    bwtest::RecordingHost host_;
    cls_GeneralSettings settings_;
    cls_DSO dso_;
    cls_SpectAna ana_;
    cls_KelmComm comm_;
};

} // namespace

TEST_F(EndToEnd, LiveSpectrumOnTheScreen)
{
    bwtest::LinkModels(comm_, settings_, dso_, ana_);
    ana_.SetWindowPosition(0, 0, 15600, 7200);
    frmSpectAna window(ana_, settings_, host_, &dso_);
    QString err;
    ASSERT_TRUE(comm_.InitializeComm(err, kSerial)) << err.toStdString();
    ASSERT_TRUE(window.isVisible()); // the settings upload shows the window (AlwaysLaunchAna)
    window.move(20, 20);

    // 0..4 kHz, cursors on the tone's lobe, the maximum marker on, then run.
    ana_.SetDecIndex(9);
    ana_.SetCenterFreq(2000);
    ana_.SetVSpanIndex(4);
    window.btn_Options(1)->performClick();
    window.btn_PkOn()->performClick();
    ana_.SetCursorAFreq(960);
    ana_.SetCursorBFreq(1040);
    window.btn_RunStop(0)->performClick();
    ASSERT_TRUE(ana_.Enable());
    const int before = ana_.PacketsRX();
    QTest::qWait(3000); // the communication object's own timers deliver the spectra
    EXPECT_GE(ana_.PacketsRX() - before, 3);
    EXPECT_NEAR(ana_.MaxFreq(), 1000, ana_.BinWidth());
    EXPECT_NEAR(ana_.MaxLevel(), -3.01, 1.2);

    // What the X server shows of the window, as a user sees it.
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    const QImage shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    const QString folder = QStringLiteral(BW_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/spectrum_window.png"));

    const QPoint plotOrigin = window.pic_Scope()->mapTo(&window, QPoint(0, 0));
    const double tpp = 1440.0 / window.logicalDpiX();
    const QRectF plot = window.ScreenLayout().plot;
    const QRect plotPx(plotOrigin + (plot.topLeft() / tpp).toPoint(), (plot.size() / tpp).toSize());
    int peakX = -1, peakY = shot.height();
    for (int x = plotPx.left() + 1; x < plotPx.right(); ++x)
        for (int y = plotPx.top() + 1; y < peakY; ++y)
            if (shot.pixelColor(x, y) == QColor(0, 255, 0)) {
                peakX = x;
                peakY = y;
                break;
            }
    const double bandLeft = 2000 - ana_.HSpan() / 2;
    const double expected = plotOrigin.x() + (plot.left() + (1000 - bandLeft) / ana_.HSpan() * plot.width()) / tpp;
    EXPECT_NEAR(peakX, expected, 2.0);

    window.btn_RunStop(1)->performClick();
    EXPECT_FALSE(ana_.Enable());
}
