// Memory over a long run: the whole program (Main(), its windows and models)
// connected to a simulated unit (nk4630-sim, a process of its own) with the
// oscilloscope and the spectrum analyzer streaming, for ten minutes. Prints the
// resident memory every half minute and how much it grew after the first
// minute (target: below 2 %).
//
//   soak_memory [--minutes N] [--scene N]

#include "BenchRun.h"
#include "BenchwareApplication.h"
#include "RunEvents.h"
#include "ScriptedUi.h"
#include "Startup.h"
#include "cls_DSO.h"
#include "cls_Main.h"
#include "cls_SpectAna.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchwareApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int minutes = 10;
    int scene = 2;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--minutes"))
            minutes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--scene"))
            scene = args[i + 1].toInt();
    }

    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    QProcess unit;
    unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    unit.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nk4630-sim"),
               {QStringLiteral("--scene"), QString::number(scene), QStringLiteral("--mode"), QStringLiteral("2")});
    if (!unit.waitForStarted(5000)) {
        std::fprintf(stderr, "nk4630-sim did not start\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(runtime + QStringLiteral("/nk4630-usb/SN110001")) && wait.elapsed() < 5000)
        usleep(20000);

    bw::ui::ScriptedUi ui; // a message box would stop the run; none is expected
    bw::ui::ScopedService uiScope(ui);
    Main();
    if (!g_Main || !g_Main->IsCommRunning()) {
        std::fprintf(stderr, "no connection to the simulated unit\n");
        return 1;
    }
    g_Main->DSO().SetTrigMode(0); // Auto: a capture follows the other
    g_Main->DSO().SetRunStop(true);
    g_Main->Analyzer().SetEnable(true);
    if (!g_Main->DSO().RunStop() || !g_Main->Analyzer().Enable()) {
        std::fprintf(stderr, "the instruments did not start\n");
        return 1;
    }

    std::printf("streaming both instruments for %d minutes (scene %d)\n", minutes, scene);
    std::printf("   time   resident  scope packets  spectrum packets\n");
    long afterFirstMinute = 0;
    long peak = 0;
    const int steps = minutes * 2;
    for (int step = 1; step <= steps; ++step) {
        bw::RunEventsFor(30000);
        const long rss = bwbench::residentKb();
        peak = std::max(peak, rss);
        if (step == 2)
            afterFirstMinute = rss;
        std::printf("%5.1f min  %6.1f MB  %13d  %16d\n", step / 2.0, rss / 1024.0, g_Main->DSO().PacketsRX(),
                    g_Main->Analyzer().PacketsRX());
        std::fflush(stdout);
    }
    const long last = bwbench::residentKb();
    const bool streamed = g_Main->DSO().PacketsRX() > 0 && g_Main->Analyzer().PacketsRX() > 0;
    std::printf("resident memory after the first minute %.1f MB, at the end %.1f MB (peak %.1f MB): growth %.2f %% "
                "(target < 2 %%)%s\n",
                afterFirstMinute / 1024.0, last / 1024.0, peak / 1024.0,
                afterFirstMinute > 0 ? 100.0 * static_cast<double>(last - afterFirstMinute) / afterFirstMinute : 0.0,
                streamed ? "" : "  -- NO DATA STREAMED");

    ReleaseApplication();
    unit.terminate();
    unit.waitForFinished(5000);
    return streamed ? 0 : 1;
}
