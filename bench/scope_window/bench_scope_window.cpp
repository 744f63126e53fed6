// The oscilloscope window's two performance targets, each against a baseline of
// the same run:
//
// 1. One full repaint of the display picture (pic_Scope, 1200 x 800 device
//    pixels, through the window's own paint event): the overview strip and the
//    main graph with the longest capture the unit sends at the full rate (8192
//    samples of the simulated unit's dial-tone line, 32761 points after the
//    interpolation by 4), grid, labels, markers, cursors, measurements and the
//    clipping warning; against QPainter drawing the capture's points (mapped to
//    the main graph's ranges) as one polyline on an image of that size, the two
//    timed side by side on the thread's processor clock. Bar: at most 0.5.
//
// 2. Streaming: the program (Benchware of this build) on an X server of its own
//    (Xvfb) against nk4630-sim, both started here, the scope running at its
//    shortest span in Auto mode, the unit's fastest record rate; processor time of
//    the program over 20 s of wall time. Bar: at most 0.10. Then the same with
//    both instruments running at once, the scope as before and the spectrum
//    analyzer below it with averaging on (N = 10). Bar: at most 0.15.
//    (--repaint-only leaves this part out.)

// The simulated unit first: its scope has a member named like Qt's emit keyword.
#include "SignalEngine.h"

#include "BenchPairs.h"
#include "RecordingHost.h"
#include "KelmRecords.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "frmScope.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 1200, kHeight = 800;
constexpr int kCaptureSamples = 8192; // DSO.NumPts at its largest, undecimated


// The longest full-rate capture of the simulated unit's dial-tone line, as the
// communication object decodes it.
bw::ScopeRecord unitCapture()
{
    nksim::SignalEngine unit;
    const auto set = [&](const char* hop, double value) {
        double accepted = 0;
        int error = 0;
        unit.write(hop, value, accepted, error);
    };
    set("Sim.Scene", 2);
    set("DSO.NumPts", kCaptureSamples);
    set("DSO.HSpan", kCaptureSamples / cls_DSO::kBaseRate); // one sample per point: no decimation
    set("DSO.TriggerMode", 0);
    set("DSO.RunStop", 1);
    std::vector<nksim::Record> records;
    bw::ScopeRecord record;
    for (std::uint64_t us = 10000; us < 2000000; us += 10000) {
        unit.run(us, records);
        for (const nksim::Record& r : records) {
            QByteArray payload;
            payload.append(char(1)).append(char(r.kind));
            payload.append(reinterpret_cast<const char*>(r.payload.data()), static_cast<qsizetype>(r.payload.size()));
            if (r.kind == 0 && bw::DecodeScopeRecord(payload, record) == bw::RecordCheck::Ok && record.isNewCapture)
                return record;
        }
        records.clear();
    }
    return record;
}

// The scope window with every overlay on, its display 1200 x 800 pixels.
struct Scene {
    cls_GeneralSettings settings;
    cls_DSO dso;
    bwtest::RecordingHost host; // no unit: the window's captures stay as set
    std::unique_ptr<frmScope> window;

    Scene()
    {
        host.commRunning = [] { return false; };
        const bw::ScopeRecord capture = unitCapture();
        dso.SetTrigMode(2);
        dso.SetHSpanIndex(5);
        dso.UpdateScopeSamples(capture.volts, capture.decrate, true, capture.trigIdx, capture.seqNum);
        dso.SetIsZoomWindowOn(true); // the overview strip shows the whole capture
        dso.SetHSpanIndex(7);        // 0.2 s: the whole capture in the main graph too
        dso.SetXPos(dso.FullSignalStart());
        dso.SetVSpanIndex(3);        // 0.2 V/div, as a dial tone is looked at
        dso.UpdateScopeSamples(capture.volts, capture.decrate, false, capture.trigIdx, capture.seqNum); // window data
        dso.SetCursorMode(1);
        dso.SetCursorTime(0, dso.XPos() + 0.02);
        dso.SetCursorTime(1, dso.XPos() + 0.05);
        dso.SetMeasurementsOn(true);
        dso.SetTrigLevel(0.1);
        // Display 1200 x 800: the window adds the control panel and margins.
        dso.SetWindowPosition(0, 0, (kWidth + 320) * 15, (kHeight + 44) * 15);
        window = std::make_unique<frmScope>(dso, settings, host);
        window->IsClipping(true);
        QImage warm(kWidth, kHeight, QImage::Format_RGB32); // fonts and icons loaded as on screen
        window->Display()->render(&warm);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// The capture's points mapped to the main graph's ranges and drawn as one polyline.
void drawPolyline(QImage& image, std::vector<QPointF>& points)
{
    const bw::SignalArray& s = scene().dso.Full_Signal();
    const double x0 = s.x.front(), xSpan = 0.2, y0 = -1.0, ySpan = 2.0;
    for (std::size_t i = 0; i < s.size(); ++i)
        points[i] = QPointF((s.x[i] - x0) / xSpan * kWidth, (1 - (s.y[i] - y0) / ySpan) * kHeight);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0, 255, 0), 1));
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void BM_RepaintVsPolyline(benchmark::State& state)
{
    QWidget* display = scene().window->Display();
    if (display->size() != QSize(kWidth, kHeight) || scene().dso.ASignal().size() < 4 * kCaptureSamples - 8) {
        state.SkipWithError("not a 1200 x 800 display of a full capture");
        return;
    }
    QImage repainted(kWidth, kHeight, QImage::Format_RGB32), drawn(kWidth, kHeight, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    std::vector<QPointF> points(scene().dso.Full_Signal().size());
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline, [&] { display->render(&repainted); },
                       [&] { drawPolyline(drawn, points); });
}
BENCHMARK(BM_RepaintVsPolyline)->Unit(benchmark::kMicrosecond);

// What streams in a run.
enum class Instruments { Scope, ScopeAndAnalyzer };

// The X server's screen and the windows on it, in pixels at 96 dots per inch.
struct Screen {
    int width, height;
};
constexpr Screen kScopeScreen{1600, 1000}, kBothScreen{1920, 1200};
// Both instruments: the scope 1400 x 520 at the top of the main window's work
// area, the analyzer of the same size below it (the program puts a second
// instrument window below the first).
constexpr int kBothWindowWidth = 1400, kBothWindowHeight = 520;
// The analyzer's Run button in the main window: the menu bar (20 pixels) and the
// scope above it; in the analyzer, its control column 8 pixels from the right
// edge, 264 wide, 30 from the top, Run at (0, 120) in it, 60 x 26.
constexpr int kAnalyzerRunX = kBothWindowWidth - 8 - 264 + 30, kAnalyzerRunY = 20 + kBothWindowHeight + 30 + 120 + 13;

// The program's settings for the streaming run: the oscilloscope shown at its
// shortest span in Auto mode (a capture follows the other at the unit's fastest
// record rate). Alone: 1400 x 840 pixels, nearly the whole main window, the
// analyzer closed. With the analyzer: both 1400 x 520, averaging on (N = 10).
bool writeStreamingSettings(const QString& dataHome, Instruments which)
{
    const QString folder = dataHome + QStringLiteral("/Nardek/InstrumentSuite");
    QFile file(folder + QStringLiteral("/settings.dat"));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly))
        return false;
    file.write("[PROGRAM]\n\"NK-4630 Instrument Suite\",1.0\n"
               "[DSO_SETTINGS]\n2 TriggerMode=0\n2 HSpanIndex=0\n2 VSpanIndex=3\n2 WindowLeft=0\n2 WindowTop=0\n");
    if (which == Instruments::Scope) {
        file.write("2 WindowWidth=21000\n2 WindowHeight=12600\n2 WindowLoaded=1\n"
                   "[SPECT_SETTINGS]\n2 WindowLoaded=0\n"
                   "[GEN_SETTINGS]\n2 LaunchDSO=1\n2 LaunchAna=0\n2 Docked=1\n");
    } else {
        const QByteArray size = QStringLiteral("2 WindowWidth=%1\n2 WindowHeight=%2\n")
                                    .arg(kBothWindowWidth * 15)
                                    .arg(kBothWindowHeight * 15)
                                    .toLatin1();
        file.write(size + "2 WindowLoaded=1\n[SPECT_SETTINGS]\n2 WindowLeft=0\n2 WindowTop=" +
                   QByteArray::number(kBothWindowHeight * 15) + "\n" + size +
                   "2 WindowLoaded=1\n2 AverageEnable=1\n2 AverageN=10\n"
                   "[GEN_SETTINGS]\n2 LaunchDSO=1\n2 LaunchAna=1\n2 Docked=1\n");
    }
    return file.error() == QFileDevice::NoError;
}

// Processor time (user and system) of a process, in seconds.
double processSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name (which may hold blanks), from the third on.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(15000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The program itself (Benchware of this build) on an X server of its own against
// nk4630-sim, as a user runs it: started with the oscilloscope at its shortest
// span in Auto mode, Run pressed (a click on the display gives the window the
// keyboard, the space bar runs it), with the analyzer its Run button clicked,
// then its processor time over `seconds` of wall time. Returns cpu/wall, or -1
// with the reason printed.
double streamingLoad(double seconds, Instruments which)
{
    const Screen screen = which == Instruments::Scope ? kScopeScreen : kBothScreen;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty()) {
        std::printf("streaming: needs Xvfb and xdotool\n");
        return -1;
    }
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!writeStreamingSettings(home.filePath(QStringLiteral("data")), which)) {
        std::printf("streaming: cannot write the settings\n");
        return -1;
    }

    // The X server tells the display it took on its standard output.
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width).arg(screen.height), QStringLiteral("-dpi"), QStringLiteral("96"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    waitUntil([&] {
        server.waitForReadyRead(50);
        display += server.readAllStandardOutput();
        return display.contains('\n') || server.state() == QProcess::NotRunning;
    }, 10000);
    if (!display.contains('\n')) {
        std::printf("streaming: the X server did not start\n");
        stop(server);
        return -1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    QProcess unit;
    unit.setProcessEnvironment(env);
    unit.setProcessChannelMode(QProcess::MergedChannels);
    unit.start(bin + QStringLiteral("/nk4630-sim"), {QStringLiteral("--scene"), QStringLiteral("2"),
                                                    QStringLiteral("--trace")});
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString unitLog;
    const auto readUnit = [&] {
        unit.waitForReadyRead(50);
        unitLog += QString::fromLocal8Bit(unit.readAll());
    };
    double load = -1;
    QString failure;
    if (!unit.waitForStarted(5000)
        || !waitUntil([&] { return QFile::exists(runtime + QStringLiteral("/nk4630-usb/SN110001")); }, 5000)) {
        failure = QStringLiteral("the simulator did not start");
    } else {
        program.start(bin + QStringLiteral("/Benchware"), {});
        program.waitForStarted(5000);
        // Connected once the unit is told to send its records (Xfer.Enable).
        if (!waitUntil([&] { readUnit(); return unitLog.contains(QStringLiteral(">HN31=1")); }, 30000)) {
            failure = QStringLiteral("the program did not connect");
        } else {
            waitUntil([&] { readUnit(); return false; }, 1500); // the window settles
            const QString window = run(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), QStringLiteral("^NK-4630 Instrument Suite$")},
                                       env).section(u'\n', 0, 0);
            run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("200"),
                          QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("3")}, env);
            run(xdotool, {QStringLiteral("key"), QStringLiteral("space")}, env);
            if (which == Instruments::ScopeAndAnalyzer)
                run(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                              QString::number(kAnalyzerRunX), QString::number(kAnalyzerRunY), QStringLiteral("click"),
                              QStringLiteral("1")}, env);
            waitUntil([&] { readUnit(); return false; }, 1000); // running
            // The analyzer started: Spect.Enable (HOP 69) set to 1.
            if (which == Instruments::ScopeAndAnalyzer && !unitLog.contains(QStringLiteral(">HN69=1")))
                failure = QStringLiteral("the analyzer did not start");
        }
        if (failure.isEmpty()) {
            const double cpu0 = processSeconds(program.processId());
            QElapsedTimer wall;
            wall.start();
            waitUntil([&] { readUnit(); return false; }, static_cast<int>(seconds * 1000));
            const double cpu1 = processSeconds(program.processId());
            load = (cpu1 - cpu0) / (static_cast<double>(wall.nsecsElapsed()) * 1e-9);
            if (cpu0 < 0 || cpu1 < 0)
                failure = QStringLiteral("the program ended");
        }
    }
    stop(program);
    stop(unit);
    unitLog += QString::fromLocal8Bit(unit.readAll());
    stop(server);
    // The unit's last words: how many records it sent.
    const QRegularExpressionMatch sent = QRegularExpression(QStringLiteral("(\\d+) records sent")).match(unitLog);
    const int records = sent.hasMatch() ? sent.captured(1).toInt() : 0;
    if (failure.isEmpty() && records < seconds) // the unit sends about two and a half a second
        failure = QStringLiteral("the scope did not run (%1 records)").arg(records);
    if (!failure.isEmpty()) {
        std::printf("streaming: %s\n", qPrintable(failure));
        return -1;
    }
    std::printf("\nstreaming: Benchware, the scope at the shortest span in Auto mode%s, %.0f s, %d records from the "
                "unit\n",
                which == Instruments::Scope ? "" : ", the analyzer running below it with averaging on (N = 10)", seconds,
                records);
    return load;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool streaming = !app.arguments().contains(QStringLiteral("--repaint-only"));
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--repaint-only") != 0)
            args.push_back(argv[i]);
    scene(); // the capture and the window, before anything is timed
    bwbench::runMain(static_cast<int>(args.size()), args.data(), "bench_scope_window",
                     {{"BM_RepaintVsPolyline", "scope full repaint / polyline of the capture",
                       bwbench::Ratio::TimeOverBaseline, 0.5}});
    scene().window.reset();
    if (!streaming)
        return 0;

    const bwbench::Row rows[] = {
        {"", "scope streaming: processor / wall time", bwbench::Ratio::TimeOverBaseline, 0.10},
        {"", "scope + analyzer (avg 10) streaming: processor / wall", bwbench::Ratio::TimeOverBaseline, 0.15}};
    for (const Instruments which : {Instruments::Scope, Instruments::ScopeAndAnalyzer}) {
        const bwbench::Row& row = rows[which == Instruments::Scope ? 0 : 1];
        const double load = streamingLoad(20, which);
        if (load < 0) {
            std::printf("streaming: the host or the simulator failed\n");
            continue;
        }
        const char* verdict = bwbench::meets(row, load) ? "met" : "MISSED";
        std::printf("%-52s %10.4f %10s  %s\n", row.what.c_str(), load, bwbench::barText(row).c_str(), verdict);
        bwbench::appendRatioRow("bench_scope_window", row.what, load, bwbench::barText(row), verdict, 4);
    }
    return 0;
}
