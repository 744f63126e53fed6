// Trace painting: clsGraph::PaintGraph against a plain QPainter polyline of
// every point, on a 1600 x 900 picture. Prints, for each trace length, the
// time ratio PaintGraph / polyline and how many pixels the two pictures differ in.

#include "PainterSurface.h"
#include "clsGraph.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1600, kHeight = 900;
constexpr double kTwips = 15.0; // paint units per pixel, as on screen
constexpr float kVpLeft = 0, kVpTop = 0, kVpWidth = kWidth * kTwips, kVpHeight = kHeight * kTwips;
const QColor kTraceColor(0, 255, 0);

// A noisy 5-cycle sine over 0..1 s, as a dense scope capture looks.
bw::SignalArray makeSignal(int n)
{
    bw::SignalArray s(static_cast<std::size_t>(n));
    std::uint32_t seed = 12345;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.4;
        const double t = static_cast<double>(i) / (n - 1);
        s.x[static_cast<std::size_t>(i)] = t;
        s.y[static_cast<std::size_t>(i)] = std::sin(2 * M_PI * 5 * t) + noise;
    }
    return s;
}

const bw::SignalArray &signal(int n)
{
    static std::map<int, bw::SignalArray> cache;
    auto it = cache.find(n);
    if (it == cache.end())
        it = cache.emplace(n, makeSignal(n)).first;
    return it->second;
}

void paintGraph(QImage &image, const bw::SignalArray &s)
{
    QPainter painter(&image);
    PainterSurface surface(painter, GraphSurface::Picture, kTwips);
    clsGraph graph;
    graph.SetPaintObject(&surface);
    graph.SetViewPort(kVpLeft, kVpTop, kVpWidth, kVpHeight, false);
    graph.SetGraphRange(0, 0, 1);
    graph.SetGraphRange(1, -1.5, 3);
    graph.SetColor(clsGraph::ElemTrace1Lines, bwFromQColor(kTraceColor));
    graph.SetColor(clsGraph::ElemFrame, 0, 1, 5);
    graph.PaintGraph(s, true);
}

// Every point mapped to pixels as the graph maps them, drawn as one polyline.
void paintPolyline(QImage &image, const bw::SignalArray &s)
{
    std::vector<QPointF> points(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float x = static_cast<float>(s.x[i] * kVpWidth + kVpLeft);
        const float y = static_cast<float>(kVpTop + kVpHeight - (s.y[i] + 1.5) / 3 * kVpHeight);
        points[i] = QPointF(x / kTwips, y / kTwips);
    }
    QPainter painter(&image);
    painter.setPen(QPen(kTraceColor, 1));
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

QImage blank()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

void BM_Polyline(benchmark::State &state)
{
    const bw::SignalArray &s = signal(static_cast<int>(state.range(0)));
    QImage image = blank();
    for (auto _ : state) {
        paintPolyline(image, s);
        benchmark::ClobberMemory();
    }
}

void BM_PaintGraph(benchmark::State &state)
{
    const bw::SignalArray &s = signal(static_cast<int>(state.range(0)));
    QImage image = blank();
    for (auto _ : state) {
        paintGraph(image, s);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Polyline)->Arg(400)->Arg(10000)->Arg(131000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintGraph)->Arg(400)->Arg(10000)->Arg(131000)->Unit(benchmark::kMicrosecond);

// Keeps the measured times per benchmark name while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

int differingPixels(int n)
{
    QImage a = blank(), b = blank();
    paintGraph(a, signal(n));
    paintPolyline(b, signal(n));
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            differ += la[x] != lb[x];
    }
    return differ;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%10s %14s %14s %8s %16s\n", "points", "polyline us", "PaintGraph us", "ratio",
                "pixels differing");
    for (int n : {400, 10000, 131000}) {
        const std::string arg = "/" + std::to_string(n);
        const auto base = reporter.times.find("BM_Polyline" + arg);
        const auto graph = reporter.times.find("BM_PaintGraph" + arg);
        if (base == reporter.times.end() || graph == reporter.times.end())
            continue;
        std::printf("%10d %14.1f %14.1f %8.3f %16d\n", n, base->second, graph->second,
                    graph->second / base->second, differingPixels(n));
    }
    benchmark::Shutdown();
    return 0;
}
