// The spectrum analyzer window.
//
// 1. The repaint the window does for every spectrum the unit sends, at 1200 x 800
//    device pixels, with the largest spectrum the unit sends: 1024 bins at
//    decimation rate 1, peak hold on (the unit holds the peaks; the spectrum it
//    sends is the held one), made by the simulator's own signal engine from the
//    dial-tone line; cursors, their readouts and the maximum marker on. The
//    window keeps the display's backdrop (border, graticule, axes, labels,
//    setting texts, logo) as an image while the settings stay as they are, and
//    the display as it stands (bw::SpectrumScreen); for a new spectrum it brings
//    that up to date where the spectrum changed and copies the changed part to
//    the screen in the paint event that follows. Two successive spectra of the
//    unit take turns (with peak hold, about a tenth of the bins differ).
//    Baseline: QPainter drawing the same 1024 points, mapped to the same pixels,
//    as one polyline on the same image. Prints repaint / polyline. Also printed:
//    the same repaint when every bin changes, the repaint that draws the backdrop
//    again (after a change of settings, size or colours), the whole display
//    drawn at once (as images and paper get it), the whole display's pixels
//    merely copied (the floor of any repaint of the whole display, an expose)
//    and the trace alone.
//
// 2. Streaming: this process hosts the window, the three models and the
//    communication object against an nk4630-sim started here, the analyzer
//    running with averaging on (N = 10) for 20 s of wall time, the communication
//    object's own timers driving it as in the program. Prints this process's CPU
//    time over the wall time (the simulator's own CPU is the unit's, not counted).
//    bench_scope_window measures the program itself streaming both instruments.
//
// Options: --no-stream (repaint only), --stream-seconds N.

#include "BenchPairs.h"
#include "Hwc.h"
#include "RecordingHost.h"
#include "RunEvents.h"
#include "KelmRecords.h"
#include "LineScene.h"
#include "PainterSurface.h"
#include "ScriptedUi.h"
#include "SpectrumAnalyzer.h"
#include "SpectrumPainter.h"
#include "SpectrumScreen.h"
#include "UnitRig.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"
#include "frmSpectAna.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr QSize kImage{1200, 800};


// The last two peak-held spectrum records of the simulator at decimation rate 1
// (1024 bins across 39 kHz), after a second of the dial-tone line with its hum and noise.
std::vector<QByteArray> simulatedSpectrumRecords()
{
    nksim::LineScene line;
    nksim::SpectrumAnalyzer analyzer;
    double accepted = 0;
    int error = 0;
    line.write("Sim.Scene", nksim::LineScene::DialTone, accepted, error);
    analyzer.write("Spect.CenterFreq", 17500, accepted, error);
    analyzer.write("Spect.PeakHold", 1, accepted, error);
    analyzer.write("Spect.Enable", 1, accepted, error);
    std::vector<double> volts(4096);
    std::vector<std::uint8_t> digital(4096);
    std::vector<nksim::Record> records;
    for (std::int64_t first = 0; first < 78125; first += 4096) {
        line.generate(first, volts.size(), volts.data(), digital.data());
        analyzer.process(first, volts.data(), volts.size(), records);
    }
    std::vector<QByteArray> payloads;
    for (std::size_t i = records.size() - 2; i < records.size(); ++i) {
        QByteArray payload;
        payload.append(char(1)).append(char(records[i].kind));
        payload.append(reinterpret_cast<const char*>(records[i].payload.data()),
                       static_cast<qsizetype>(records[i].payload.size()));
        payloads.push_back(payload);
    }
    return payloads;
}

// The window on the model holding that spectrum, cursors and maximum marker on.
struct Display {
    bwtest::RecordingHost host;
    cls_GeneralSettings settings;
    cls_SpectAna model;
    std::unique_ptr<frmSpectAna> window;
    std::vector<bw::SignalArray> spectra; // the two the unit sent last, in turn on the display

    Display()
    {
        fil_CfgFile none;
        model.InitSettings(&none, "SPECT_SETTINGS");
        model.SetCenterFreq(17500);
        model.SetVSpanIndex(4);
        model.SetPeakHoldOn(true);
        for (const QByteArray& record : simulatedSpectrumRecords()) {
            bw::SpectrumRecord r;
            if (bw::DecodeSpectrumRecord(record, r) != bw::RecordCheck::Ok)
                std::abort();
            model.NewWaveform(r.words, r.decrate, r.centerFreq, r.windowType, r.seqNum);
            spectra.push_back(model.Spectrum());
        }
        model.SetCursorsOn(true);
        model.SetMaxFindOn(true);
        model.SetCursorAFreq(350);
        model.SetCursorBFreq(440);
        window = std::make_unique<frmSpectAna>(model, settings, host);
    }

    // What the window does for a new spectrum (the n-th): its scene, the frame
    // brought up to date, and the paint event that follows for the part that
    // changed, copying it into `image` (the backing store).
    void repaint(QImage& image, bw::SpectrumScreen& screen, clsGraph& graph, std::size_t n)
    {
        repaint(image, screen, graph, spectra[n % spectra.size()]);
    }
    void repaint(QImage& image, bw::SpectrumScreen& screen, clsGraph& graph, const bw::SignalArray& spectrum)
    {
        const QRectF area(0, 0, kImage.width() * 15.0, kImage.height() * 15.0);
        bw::SpectrumScene scene = window->Scene();
        scene.spectrum = &spectrum;
        const QRegion changed = screen.render(graph, kImage, 1.0, area, scene, 15);
        QPainter painter(&image);
        painter.setClipRegion(changed); // the paint event's
        bw::SpectrumScene again = window->Scene();
        again.spectrum = scene.spectrum;
        screen.paint(painter, changed, graph, area, again, 15);
    }

    // The whole display drawn at once into `image` (another spectrum when given).
    void paintWhole(QImage& image, clsGraph& graph, const bw::SignalArray* instead = nullptr)
    {
        QPainter painter(&image);
        PainterSurface surface(painter, GraphSurface::Picture, 15);
        bw::SpectrumScene scene = window->Scene();
        if (instead)
            scene.spectrum = instead;
        bw::PaintSpectrum(graph, surface, QRectF(0, 0, kImage.width() * 15.0, kImage.height() * 15.0),
                          bw::SpectrumTarget::Screen, scene, 15);
    }

    // The spectrum's points in the pixels the display maps them to.
    std::vector<QPointF> polylinePoints()
    {
        const bw::SpectrumScene s = window->Scene();
        const QRectF plot = bw::SpectrumPlotRect(QRectF(0, 0, kImage.width() * 15.0, kImage.height() * 15.0), true);
        const double left = s.displayCenter - s.hSpan / 2, bottom = s.vref - s.vSpan, height = s.vSpan * 1.001;
        std::vector<QPointF> points;
        for (std::size_t i = 0; i < s.spectrum->size(); ++i) {
            const double x = plot.left() + (s.spectrum->x[i] - left) / s.hSpan * plot.width();
            const double y = plot.bottom() - (s.spectrum->y[i] - bottom) / height * plot.height();
            points.emplace_back(x / 15, y / 15);
        }
        return points;
    }
};

Display& display()
{
    static Display d;
    return d;
}

QImage blankImage()
{
    QImage image(kImage, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// The baseline: QPainter drawing the spectrum's points as one polyline.
class Polyline {
public:
    Polyline() : points_(display().polylinePoints()), image_(blankImage()) {}
    void operator()()
    {
        QPainter painter(&image_);
        painter.setPen(QPen(QColor(0, 255, 0), 1));
        painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
        painter.end();
        benchmark::ClobberMemory();
    }

private:
    std::vector<QPointF> points_;
    QImage image_;
};

// The window's repaint of a new spectrum: the frame brought up to date where the
// spectrum changed, that part copied to the screen.
void BM_RepaintVsPolyline(benchmark::State& state)
{
    QImage image = blankImage();
    clsGraph graph;
    bw::SpectrumScreen screen;
    std::size_t n = 0;
    display().repaint(image, screen, graph, n++);
    Polyline polyline;
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline,
                       [&] {
                           display().repaint(image, screen, graph, n++);
                           benchmark::ClobberMemory();
                       },
                       polyline);
    if (screen.backdropsDrawn() != 1)
        state.SkipWithError("the backdrop was drawn again");
}

// The same when every bin changes (each spectrum raised or lowered by 1 dB in turn).
void BM_RepaintEveryBinVsPolyline(benchmark::State& state)
{
    QImage image = blankImage();
    clsGraph graph;
    bw::SpectrumScreen screen;
    bw::SignalArray spectra[2] = {display().spectra.back(), display().spectra.back()};
    for (double& y : spectra[1].y)
        y += 1;
    std::size_t n = 0;
    Polyline polyline;
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline,
                       [&] {
                           display().repaint(image, screen, graph, spectra[n++ % 2]);
                           benchmark::ClobberMemory();
                       },
                       polyline);
}

// The repaint after a change of settings or colours: the backdrop drawn again into its image.
void BM_RepaintNewBackdropVsPolyline(benchmark::State& state)
{
    QImage image = blankImage();
    clsGraph graph;
    bw::SpectrumScreen screen;
    std::size_t n = 0;
    Polyline polyline;
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline,
                       [&] {
                           screen.invalidate();
                           display().repaint(image, screen, graph, n++);
                           benchmark::ClobberMemory();
                       },
                       polyline);
}

// The whole display drawn at once (images and paper), and the trace alone (drawn
// over a painted display, as the graph draws it).
void BM_WholeDisplayVsPolyline(benchmark::State& state)
{
    QImage image = blankImage();
    clsGraph graph;
    Polyline polyline;
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline,
                       [&] {
                           display().paintWhole(image, graph);
                           benchmark::ClobberMemory();
                       },
                       polyline);
}
// The floor of any repaint of the whole display: its pixels copied from one image
// into another, and nothing drawn.
void BM_WholeCopyVsPolyline(benchmark::State& state)
{
    const QImage from = blankImage();
    QImage to = blankImage();
    Polyline polyline;
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline,
                       [&] {
                           std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
                           benchmark::ClobberMemory();
                       },
                       polyline);
}
void BM_TraceAloneVsPolyline(benchmark::State& state)
{
    QImage image = blankImage();
    clsGraph graph;
    display().paintWhole(image, graph);
    Polyline polyline;
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline,
                       [&] {
                           QPainter painter(&image);
                           PainterSurface surface(painter, GraphSurface::Picture, 15);
                           graph.SetPaintObject(&surface);
                           graph.PaintGraph(display().model.Spectrum(), true);
                           graph.SetPaintObject(nullptr);
                           benchmark::ClobberMemory();
                       },
                       polyline);
}
BENCHMARK(BM_RepaintVsPolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintEveryBinVsPolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintNewBackdropVsPolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDisplayVsPolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeCopyVsPolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceAloneVsPolyline)->Unit(benchmark::kMicrosecond);

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// How the streaming run waits: events for up to 50 ms, then a short sleep.
constexpr bw::EventPass kPass{.eventsMs = 50, .sleepMs = 5};

// Runs the analyzer against a simulated unit for `seconds`; returns false when no
// unit could be brought up.
bool stream(int seconds)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (!bwtest::StartHardwareLayer(runtime.path()))
        return false;

    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + "/nk4630-sim",
              {"--serial", "SN110123", "--scene", "2", "--mode", "2"});
    if (!sim.waitForStarted(5000))
        return false;
    for (int i = 0; i < 100 && !QFile::exists(runtime.path() + "/nk4630-usb/SN110123"); ++i)
        bw::RunEventsFor(50, kPass);

    bool ok = false;
    {
        bw::ui::ScriptedUi ui;
        bw::ui::ScopedService scoped(ui);
        bwtest::RecordingHost host;
        cls_GeneralSettings settings;
        cls_DSO dso;
        cls_SpectAna analyzer;
        cls_KelmComm comm;
        bwtest::LinkModels(comm, settings, dso, analyzer);
        analyzer.SetWindowPosition(0, 0, 19500, 12000); // a large window: a plot of about 1000 x 760 pixels
        frmSpectAna window(analyzer, settings, host, &dso);
        PaintCounter counter;
        window.pic_Scope()->installEventFilter(&counter);
        QString err;
        if (comm.InitializeComm(err, QStringLiteral("SN110123"))) {
            analyzer.SetAverageEnable(true);
            analyzer.SetAverageN(10);
            analyzer.SetEnable(true);
            bw::RunEventsFor(1000, kPass); // settle
            const int packets = analyzer.PacketsRX();
            const int paints = counter.paints;
            const double cpu = cpuSeconds();
            QElapsedTimer wall;
            wall.start();
            bw::RunEventsFor(seconds * 1000, kPass);
            const double cpuUsed = cpuSeconds() - cpu;
            const double wallUsed = wall.elapsed() / 1000.0;
            analyzer.SetEnable(false);
            std::printf("\nstreaming %d s, averaging N=10: %d spectra, %d repaints of %dx%d px\n", seconds,
                        analyzer.PacketsRX() - packets, counter.paints - paints, window.TraceAreaPixels().width(),
                        window.TraceAreaPixels().height());
            std::printf("%10s %10s %8s\n", "cpu s", "wall s", "ratio");
            std::printf("%10.3f %10.3f %8.4f   (target <= 0.10)\n", cpuUsed, wallUsed, cpuUsed / wallUsed);
            ok = true;
            comm.TerminateCOMM();
        } else {
            std::printf("no simulated unit: %s\n", qPrintable(err));
        }
    }
    Hwc_Shutdown();
    sim.terminate();
    sim.waitForFinished(5000);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool streaming = true;
    int seconds = 20;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-stream") == 0)
            streaming = false;
        else if (std::strcmp(argv[i], "--stream-seconds") == 0 && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else
            args.push_back(argv[i]);
    }
    display(); // the spectra and the window, before anything is timed
    const double none = std::numeric_limits<double>::quiet_NaN();
    bwbench::runMain(static_cast<int>(args.size()), args.data(), "bench_spectrum",
                     {{"BM_RepaintVsPolyline", "spectrum repaint for a new spectrum / polyline",
                       bwbench::Ratio::TimeOverBaseline, 0.5},
                      {"BM_RepaintEveryBinVsPolyline", "the same, every bin changed / polyline",
                       bwbench::Ratio::TimeOverBaseline, none},
                      {"BM_RepaintNewBackdropVsPolyline", "the same, backdrop drawn again / polyline",
                       bwbench::Ratio::TimeOverBaseline, none},
                      {"BM_WholeDisplayVsPolyline", "whole display (images, paper) / polyline",
                       bwbench::Ratio::TimeOverBaseline, none},
                      {"BM_WholeCopyVsPolyline", "the whole display's pixels copied / polyline",
                       bwbench::Ratio::TimeOverBaseline, none},
                      {"BM_TraceAloneVsPolyline", "the trace alone / polyline", bwbench::Ratio::TimeOverBaseline,
                       none}});
    if (streaming && !stream(seconds))
        return 1;
    return 0;
}
