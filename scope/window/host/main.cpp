// bw-scope-host: the oscilloscope window with the oscilloscope, spectrum and
// general-settings models and the communication object, connected to the first
// NK-4630 on the bus, without the main window around it.
//
//   bw-scope-host [--sim PATH [--scene N]] [--screenshot FILE] [--stream SECONDS]
//
// --sim starts that simulator on a private bus first (and stops it at the end).
// --screenshot sets up a dial-tone view with cursors and measurements, waits for
// the trace and saves the window as a picture; the exit status is 0 only when a
// live trace was drawn. --stream runs the scope at its shortest span in Auto mode
// for the given seconds and prints the processor time this process used over that
// wall time.

#include "Hwc.h"
#include "InstrumentHost.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_SpectAna.h"
#include "frmScope.h"
#include "frmScopeOptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>

namespace {

// The program around the window, as far as a lone window needs one.
class LoneHost : public bw::InstrumentHost {
public:
    LoneHost(cls_KelmComm& comm, frmScopeOptions& colours) : comm_(comm), colours_(colours) {}
    void MoveDockedWindows(QWidget*) override {}
    void UnloadInstrument(QWidget*) override {}
    bool IsCommRunning() const override { return comm_.IsConnected(); }
    void PauseUpdateTimer() override { comm_.PauseUpdateTimer(); }
    void ResumeUpdateTimer() override { comm_.ResumeUpdateTimer(); }
    void ShowFilterDialog() override { std::fputs("bw-scope-host: no filter dialog here\n", stderr); }
    void ShowColourDialog() override { colours_.ShowDialog(); }

private:
    cls_KelmComm& comm_;
    frmScopeOptions& colours_;
};

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Runs the event loop for `ms` milliseconds or until `done`.
template <typename Done>
bool runUntil(int ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

bool setHop(cls_KelmComm& comm, const QString& hop, double value)
{
    QVariantList values{value};
    QString err;
    return comm.SendHOPGroup({hop}, {true}, values, err);
}

QString option(const QStringList& args, const QString& name)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString simPath = option(args, QStringLiteral("--sim"));
    const QString screenshot = option(args, QStringLiteral("--screenshot"));
    const double streamSeconds = option(args, QStringLiteral("--stream")).toDouble();
    const QString scene = option(args, QStringLiteral("--scene"));

    // A private bus and HOP folder when the host brings its own unit.
    QTemporaryDir scratch;
    QProcess sim;
    if (!simPath.isEmpty()) {
        qputenv("XDG_RUNTIME_DIR", scratch.path().toLocal8Bit());
        sim.setProcessChannelMode(QProcess::ForwardedChannels);
        sim.start(simPath, {QStringLiteral("--serial"), QStringLiteral("SN110077"), QStringLiteral("--scene"),
                            scene.isEmpty() ? QStringLiteral("2") : scene});
        const QString socket = scratch.path() + QStringLiteral("/nk4630-usb/SN110077");
        if (!sim.waitForStarted() || !runUntil(5000, [&] { return QFile::exists(socket); })) {
            std::fputs("bw-scope-host: the simulator did not start\n", stderr);
            return 2;
        }
    }
    const QString comData = scratch.path() + QStringLiteral("/ComData");
    QDir().mkpath(comData);
    for (const QString file : {QStringLiteral("A4630h0100m2.dat"), QStringLiteral("A4630h0200.dat")})
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ComData/") + file,
                    comData + QLatin1Char('/') + file);
    Hwc_SetComDataFolder(comData);
    Hwc_Initialize();

    int status = 0;
    {
        cls_GeneralSettings settings;
        cls_DSO dso;
        cls_SpectAna analyzer;
        cls_KelmComm comm;
        settings.LinkCommObject(&comm);
        dso.LinkCommObject(&comm);
        dso.LinkSettings(&settings);
        analyzer.LinkCommObject(&comm);
        comm.LinkClass(&settings);
        comm.LinkClass(&dso);
        comm.LinkClass(&analyzer);

        frmScopeOptions colours(settings);
        LoneHost host(comm, colours);
        frmScope scope(dso, settings, host);
        scope.show();

        QString err;
        if (!comm.InitializeComm(err)) {
            std::fprintf(stderr, "bw-scope-host: %s\n", qPrintable(err));
            status = 2;
        } else if (!screenshot.isEmpty()) {
            // A dial tone at 2 ms/div and 200 mV/div, triggered on its rising edges.
            dso.SetHSpanIndex(4);
            dso.SetVSpanIndex(3);
            dso.SetTrigMode(1);
            dso.SetTrigLevel(0.1);
            dso.SetCursorMode(1);
            dso.SetCursorTime(0, 0.004);
            dso.SetCursorTime(1, 0.0068);
            dso.SetMeasurementsOn(true);
            dso.SetRunStop(true);
            QDir().mkpath(QFileInfo(screenshot).absolutePath());
            const bool traced = runUntil(15000, [&] { return dso.PacketsRX() >= 3; });
            runUntil(600, [] { return false; }); // the next ticks: state text, repaints
            const QRect around = scope.frameGeometry().adjusted(-12, -12, 12, 12);
            const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
                                     ? scope.screen()->grabWindow(0, around.x(), around.y(), around.width(),
                                                                  around.height())
                                     : scope.grab();
            if (!shot.save(screenshot)) {
                std::fprintf(stderr, "bw-scope-host: cannot write %s\n", qPrintable(screenshot));
                status = 1;
            } else if (!traced || dso.ASignal().size() < 100) {
                std::fputs("bw-scope-host: no live trace arrived\n", stderr);
                status = 1;
            } else {
                std::printf("bw-scope-host: %d records drawn, screenshot %s\n", dso.PacketsRX(),
                            qPrintable(screenshot));
            }
        } else if (streamSeconds > 0) {
            dso.SetHSpanIndex(0);
            dso.SetTrigMode(0);
            dso.SetRunStop(true);
            runUntil(1000, [] { return false; }); // settle
            const int packets0 = dso.PacketsRX();
            const double cpu0 = processSeconds();
            QElapsedTimer wall;
            wall.start();
            runUntil(static_cast<int>(streamSeconds * 1000), [] { return false; });
            const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
            const double cpu = processSeconds() - cpu0;
            std::printf("stream: wall %.2f s, cpu %.3f s, cpu/wall %.4f, records %d\n", seconds, cpu, cpu / seconds,
                        dso.PacketsRX() - packets0);
            status = dso.PacketsRX() > packets0 ? 0 : 1;
        } else {
            app.exec();
        }
        scope.Unload();
        comm.TerminateCOMM();
    }
    Hwc_Shutdown();
    if (sim.state() != QProcess::NotRunning) {
        sim.terminate();
        sim.waitForFinished(3000);
    }
    return status;
}
