// The oscilloscope window's two performance targets, each against a baseline of
// the same run:
//
// 1. One full repaint of the display picture (pic_Scope, 1200 x 800 device
//    pixels, through the window's own paint event): the overview strip and the
//    main graph with the longest capture the unit sends at the full rate (8192
//    samples of the simulated unit's dial-tone line, 32761 points after the
//    interpolation by 4), grid, labels, markers, cursors, measurements and the
//    clipping warning; against QPainter drawing the capture's points as one
//    polyline on an image of that size. Target: at most 0.5.
//
// 2. Streaming: bw-scope-host (the window with the oscilloscope, spectrum and
//    general-settings models and the communication object) against nk4630-sim,
//    both started here, the scope running at its shortest span in Auto mode, the
//    unit's fastest record rate; processor time of the host over 20 s of wall
//    time. Target: at most 0.10. (--repaint-only leaves this part out.)

// The simulated unit first: its scope has a member named like Qt's emit keyword.
#include "SignalEngine.h"

#include "InstrumentHost.h"
#include "KelmRecords.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "frmScope.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1200, kHeight = 800;
constexpr int kCaptureSamples = 8192; // DSO.NumPts at its largest, undecimated

class QuietHost : public bw::InstrumentHost {
public:
    void MoveDockedWindows(QWidget*) override {}
    void UnloadInstrument(QWidget*) override {}
    bool IsCommRunning() const override { return false; }
    void PauseUpdateTimer() override {}
    void ResumeUpdateTimer() override {}
    void ShowFilterDialog() override {}
    void ShowColourDialog() override {}
};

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
    QuietHost host;
    std::unique_ptr<frmScope> window;

    Scene()
    {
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

void BM_Polyline(benchmark::State& state)
{
    const bw::SignalArray& s = scene().dso.Full_Signal();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The same time and volts ranges as the display's main graph.
    const double x0 = s.x.front(), xSpan = 0.2, y0 = -1.0, ySpan = 2.0;
    std::vector<QPointF> points(s.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < s.size(); ++i)
            points[i] = QPointF((s.x[i] - x0) / xSpan * kWidth, (1 - (s.y[i] - y0) / ySpan) * kHeight);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0, 255, 0), 1));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        benchmark::ClobberMemory();
    }
}

void BM_FullRepaint(benchmark::State& state)
{
    QWidget* display = scene().window->Display();
    if (display->size() != QSize(kWidth, kHeight)) {
        state.SkipWithError("the display is not 1200 x 800");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        display->render(&image);
        benchmark::ClobberMemory();
    }
}

// Repeated, and the fastest repetition of each counted: what other work on the
// machine adds to a run is not the painting's.
BENCHMARK(BM_Polyline)->Unit(benchmark::kMicrosecond)->Repetitions(8);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(8);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double t = run.GetAdjustedCPUTime(); // this thread's work
                const auto it = times.find(run.run_name.function_name);
                if (it == times.end() || t < it->second)
                    times[run.run_name.function_name] = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Runs the host against a simulator of its own for `seconds`; returns cpu/wall (-1 on failure).
double streamingLoad(double seconds)
{
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(bin + QStringLiteral("/nk4630-sim"), {QStringLiteral("--serial"), QStringLiteral("SN110088"),
                                                    QStringLiteral("--scene"), QStringLiteral("2")});
    if (!sim.waitForStarted())
        return -1;
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(bin + QStringLiteral("/bw-scope-host"), {QStringLiteral("--stream"), QString::number(seconds)});
    const bool finished = host.waitForFinished(static_cast<int>((seconds + 30) * 1000));
    const QString out = QString::fromLocal8Bit(host.readAllStandardOutput());
    sim.terminate();
    sim.waitForFinished(3000);
    std::printf("%s", qPrintable(out));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("cpu/wall ([0-9.]+)")).match(out);
    return finished && host.exitCode() == 0 && m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    scene(); // the capture and the window, before anything is timed
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto base = reporter.times.find("BM_Polyline");
    const auto repaint = reporter.times.find("BM_FullRepaint");
    if (base != reporter.times.end() && repaint != reporter.times.end()) {
        const double ratio = repaint->second / base->second;
        std::printf("\nfull repaint %d x %d, %zu points in each graph: %.1f us; polyline of them: %.1f us "
                    "(processor time); ratio %.3f (target 0.5)%s\n",
                    kWidth, kHeight, scene().dso.ASignal().size(), repaint->second, base->second, ratio,
                    ratio > 0.5 ? "  MISSED" : "");
    }

    if (app.arguments().contains(QStringLiteral("--repaint-only"))) {
        scene().window.reset();
        return 0;
    }
    const double load = streamingLoad(20);
    if (load < 0)
        std::printf("streaming: the host or the simulator failed\n");
    else
        std::printf("streaming at the shortest span: cpu/wall %.4f (target 0.10)%s\n", load,
                    load > 0.10 ? "  MISSED" : "");
    scene().window.reset();
    benchmark::Shutdown();
    return 0;
}
