// The line decoder against the line's own pace: an hour of simulated line
// signal, cut into the captures the oscilloscope delivers for live decoding
// (100 ms/div with long records: 8192 samples at 6510 samples/s, 1.26 s each),
// decoded through the line decoding model as the program decodes live captures
// (counts to volts, every decoder on, caller ID in automatic mode, the events
// described and listed). The hour is one minute of line activity sixty times
// over: ringing with a caller-ID burst between the first two rings, a dialled
// number, dial tone, ringback, busy and quiet line, in noise. The decoder keeps
// no state between captures, so the hour costs sixty times the minute.
//
// Prints the ratio of signal time to the processor time the decoding took on
// this thread (the baseline is real time: the line delivers a second a second);
// the bar is 100. BW_BENCH_RATIOS appends the row for scripts/bench.sh.
//
//   bench_decode [--minutes N]   (60 unless told)
//   BW_DECODE_LIST=1 bench_decode --minutes 1   also prints the first minute's list

#include "BenchRun.h"
#include "LineSynth.h"
#include "cls_DSO.h"
#include "cls_LineDecode.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

constexpr int kDecimation = 12;
constexpr double kRate = bw::ScopeCapture::kBaseRate / kDecimation;
constexpr std::size_t kCapture = 8192;

// One minute of line activity at the unit's full rate, then decimated as the
// unit decimates.
linesynth::Signal lineMinute()
{
    linesynth::Signal s(60, bw::ScopeCapture::kBaseRate);
    // Ringing 2 s on, 4 s off, twice, the caller-ID burst in the first pause.
    s.tone(0.5, 2.0, 20, 5.0);
    s.fsk(3.0, linesynth::callerIdBits(linesynth::sampleMdmf()), 1200, 2200, 0.25);
    s.tone(6.5, 2.0, 20, 5.0);
    // Off hook: dial tone, then a number dialled (100 ms on, 100 ms off).
    s.tone(10, 3, 350, 0.25);
    s.tone(10, 3, 440, 0.25);
    static const double rows[] = {697, 770, 852, 941}, columns[] = {1209, 1336, 1477, 1633};
    for (int d = 0; d < 10; ++d) {
        const double t = 13.5 + 0.2 * d;
        s.tone(t, 0.1, rows[d % 4], 0.2);
        s.tone(t, 0.1, columns[(d / 4) % 4], 0.25);
    }
    // Ringback (2 s on, 4 s off), then busy (0.5 s on, 0.5 s off).
    for (double t = 16; t < 28; t += 6) {
        s.tone(t, 2, 440, 0.25);
        s.tone(t, 2, 480, 0.25);
    }
    for (double t = 30; t < 45; t += 1) {
        s.tone(t, 0.5, 480, 0.25);
        s.tone(t, 0.5, 620, 0.25);
    }
    s.noise(0.003, 3); // the rest is a quiet line (about -50 dBV of noise)
    return s.decimated(kDecimation);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int minutes = bwbench::minutesOption(argc, argv, 60, 1);

    const linesynth::Signal minute = lineMinute();
    std::vector<bw::ScopeCapture> captures;
    for (std::size_t at = 0; at + kCapture <= minute.v.size(); at += kCapture) {
        bw::ScopeCapture c;
        c.decimation = kDecimation;
        c.counts.resize(kCapture);
        for (std::size_t i = 0; i < kCapture; ++i)
            c.counts[i] = bw::ScopeCapture::CountOf(minute.v[at + i]);
        captures.push_back(std::move(c));
    }
    const double captureSeconds = static_cast<double>(kCapture) / kRate;

    cls_DSO dso;
    bw::decode::cls_LineDecode decoder(dso);
    decoder.Decode(captures.front(), QStringLiteral("live"), 1); // binds NKDsp1 before the clock starts
    decoder.Clear();

    qint64 now = 1'700'000'000'000;
    int events = 0, decoded = 0;
    int byKind[6] = {};
    const double t0 = threadSeconds();
    for (int m = 0; m < minutes; ++m) {
        for (const bw::ScopeCapture& c : captures) {
            decoder.Decode(c, QStringLiteral("live"), now += static_cast<qint64>(captureSeconds * 1000));
            ++decoded;
        }
        if (m == 0 && std::getenv("BW_DECODE_LIST"))
            std::printf("%s\n", qPrintable(decoder.Text()));
        events += decoder.Count();
        for (int i = 0; i < decoder.Count(); ++i)
            ++byKind[decoder.Entry(i).event.kind];
        decoder.Clear();
    }
    const double cpu = threadSeconds() - t0;
    const double signal = decoded * captureSeconds;
    const double ratio = signal / cpu;

    std::printf("decoded %d captures (%.0f s of line signal, %d events) in %.2f s of processor time: %.2f ms a capture\n",
                decoded, signal, events, cpu, 1000 * cpu / decoded);
    std::printf("events: %d caller ID, %d DTMF, %d tone bursts, %d tone gaps, %d rings, %d ring pauses\n",
                byKind[bw::decode::LineEvent::CallerId], byKind[bw::decode::LineEvent::Dtmf],
                byKind[bw::decode::LineEvent::Tone], byKind[bw::decode::LineEvent::ToneGap],
                byKind[bw::decode::LineEvent::Ring], byKind[bw::decode::LineEvent::RingPause]);
    std::printf("\n%-52s %10s %10s  %s\n", "ratio", "measured", "bar", "");
    const char* what = "line signal time / decoding time (real time = 1)";
    const char* verdict = ratio >= 100 ? "met" : "MISSED";
    std::printf("%-52s %10.1f %10s  %s\n", what, ratio, ">= 100.00", verdict);
    bwbench::appendRatioRow("bench_decode", what, ratio, ">= 100.00", verdict);
    return 0;
}
