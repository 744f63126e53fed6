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
// 2. Streaming: bw-scope-host (the window with the oscilloscope, spectrum and
//    general-settings models and the communication object) against nk4630-sim,
//    both started here, the scope running at its shortest span in Auto mode, the
//    unit's fastest record rate; processor time of the host over 20 s of wall
//    time. Bar: at most 0.10. (--repaint-only leaves this part out.)

// The simulated unit first: its scope has a member named like Qt's emit keyword.
#include "SignalEngine.h"

#include "BenchPairs.h"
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
#include <cstdlib>
#include <cstring>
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

    const double load = streamingLoad(20);
    const bwbench::Row row{"", "scope streaming: processor / wall time", bwbench::Ratio::TimeOverBaseline, 0.10};
    if (load < 0) {
        std::printf("streaming: the host or the simulator failed\n");
        return 0;
    }
    const char* verdict = bwbench::meets(row, load) ? "met" : "MISSED";
    std::printf("%-52s %10.4f %10s  %s\n", row.what.c_str(), load, bwbench::barText(row).c_str(), verdict);
    if (const char* path = std::getenv("BW_BENCH_RATIOS"); path && *path)
        if (FILE* shared = std::fopen(path, "a")) {
            std::fprintf(shared, "%s\t%s\t%.4f\t%s\t%s\n", "bench_scope_window", row.what.c_str(), load,
                         bwbench::barText(row).c_str(), verdict);
            std::fclose(shared);
        }
    return 0;
}
