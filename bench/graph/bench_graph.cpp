// Trace painting: clsGraph::PaintGraph against the min/max-per-column polyline of the same
// trace, side by side, on a 1600 x 900 picture, after checking that both draw the same pixels.
// The ratio is PaintGraph's time / the polyline's time.

#include "BenchPairs.h"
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

// What a skilled engineer would draw instead: every point mapped to pixels as the graph maps
// them, reduced per pixel column to its first, lowest, highest and last point in their order
// (a line through them covers the pixels of the line through every point), drawn as one
// polyline.
void paintMinMaxPolyline(QImage &image, const bw::SignalArray &s)
{
    // Paint units as single-precision values, as the graph keeps them, in one pass over the
    // trace, then pixels.
    static std::vector<float> xs, ys;
    static std::vector<QPointF> points;
    const std::size_t n = s.size();
    xs.resize(n);
    ys.resize(n);
    const double xScale = kVpWidth, yScale = kVpHeight / 3.0, bottom = kVpTop + kVpHeight;
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = static_cast<float>(s.x[i] * xScale + kVpLeft);
        ys[i] = static_cast<float>(bottom - (s.y[i] + 1.5) * yScale);
    }
    points.clear();
    long column = 0, count = 0, minAt = 0, maxAt = 0;
    QPointF first, last, low, high;
    auto emitColumn = [&] {
        if (count == 0)
            return;
        points.push_back(first);
        const bool lowFirst = minAt < maxAt;
        const QPointF a = lowFirst ? low : high, b = lowFirst ? high : low;
        const long aAt = lowFirst ? minAt : maxAt, bAt = lowFirst ? maxAt : minAt;
        if (aAt != 0 && aAt != count - 1)
            points.push_back(a);
        if (bAt != 0 && bAt != count - 1 && bAt != aAt)
            points.push_back(b);
        if (count > 1)
            points.push_back(last);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF p(xs[i] / kTwips, ys[i] / kTwips);
        const long c = static_cast<long>(std::floor(p.x()));
        if (count == 0 || c != column) {
            emitColumn();
            column = c;
            first = last = low = high = p;
            minAt = maxAt = 0;
            count = 1;
            continue;
        }
        if (p.y() < low.y()) {
            low = p;
            minAt = count;
        }
        if (p.y() > high.y()) {
            high = p;
            maxAt = count;
        }
        last = p;
        ++count;
    }
    emitColumn();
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

// Pixels in which the two pictures of a trace differ (a benchmark whose pictures differ
// compares different jobs and reports an error instead of a ratio).
int differingPixels(int n)
{
    QImage a = blank(), b = blank();
    paintGraph(a, signal(n));
    paintMinMaxPolyline(b, signal(n));
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            differ += la[x] != lb[x];
    }
    return differ;
}

void BM_PaintGraph_vs_minmax(benchmark::State &state, int n)
{
    const bw::SignalArray &s = signal(n);
    if (const int differ = differingPixels(n); differ != 0) {
        state.SkipWithError(("pictures differ in " + std::to_string(differ) + " pixels").c_str());
        for (auto _ : state) {
        }
        return;
    }
    QImage ours = blank(), theirs = blank();
    bwbench::runPaired(
        state, bwbench::Ratio::TimeOverBaseline,
        [&] {
            paintGraph(ours, s);
            benchmark::ClobberMemory();
        },
        [&] {
            paintMinMaxPolyline(theirs, s);
            benchmark::ClobberMemory();
        });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // pictures only: no screen needed
    QGuiApplication app(argc, argv);
    std::vector<bwbench::Row> rows;
    for (int n : {400, 10000, 131000}) {
        const std::string name = "PaintGraph_vs_minmax_polyline/" + std::to_string(n);
        benchmark::RegisterBenchmark(name.c_str(), BM_PaintGraph_vs_minmax, n)->Unit(benchmark::kMicrosecond);
        rows.push_back({name, "PaintGraph / min-max polyline, " + std::to_string(n) + " points",
                        bwbench::Ratio::TimeOverBaseline, n == 131000 ? 1.0 : std::nan("")});
    }
    return bwbench::runMain(argc, argv, "bench_graph", rows);
}
