/*
 * Decodes a voltage capture of a telephone line into timed events: ringing bursts and the pauses
 * between them, call-progress tone pairs and their gaps, DTMF digits, and caller-ID FSK messages.
 * DecodeCapture decimates the input to a working rate near 10 kHz and runs each enabled decoder
 * whose minimum rate the working rate meets; each decoder appends to one shared event list. It
 * then drops incomplete caller-ID events that overlap a DTMF digit and sorts everything by start
 * time. The decoders share building blocks: biquad cascades run through NKDsp1's Filt_IIRResponse,
 * prefix sums for constant-time means, Goertzel amplitudes per block, runsOf to group labelled
 * blocks, and refineEdges to place a burst's edges where its envelope falls to half its plateau.
 * Event times are seconds from the start of the capture, and levels are in dBV.
 */
#include "LineDecoder.h"

#include "NKDsp1Signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>

namespace bw::decode {

namespace {

constexpr double kPi = std::numbers::pi;

// ---- filters ------------------------------------------------------------------------------------

// One second-order section, denominator 1 + a1 z^-1 + a2 z^-2 (NKDsp1's record order).
struct Biquad {
    // Coefficients are already divided by a0, so the denominator's leading term is 1 and is not
    // stored.
    double a1, a2, b0, b1, b2;
};

// w is the centre angle in radians per sample and alpha sets the resonance from q; every term is
// divided by a0 = 1 + alpha. At DC the numerator sums to 2(1 − c)/a0, the same as the denominator,
// so the gain there is exactly 1.
Biquad lowPass(double fc, double fs, double q)
{
    const double w = 2 * kPi * fc / fs, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    return {-2 * c / a0, (1 - alpha) / a0, (1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0};
}

// Same layout as lowPass with (1 + c) in place of (1 − c) and b1 negated. At DC the numerator
// terms cancel to 0, and at half the rate the gain is exactly 1.
Biquad highPass(double fc, double fs, double q)
{
    const double w = 2 * kPi * fc / fs, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    return {-2 * c / a0, (1 - alpha) / a0, (1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0};
}

// Fourth-order Butterworth as two sections.
constexpr double kQ1 = 0.54119610014619698, kQ2 = 1.3065629648763766;

// Runs x through the cascade with NKDsp1's Filt_IIRResponse (states start at 0).
std::vector<double> filter(const std::vector<double>& x, const std::vector<Biquad>& sections)
{
    // Each section gets an 8-double record whose first five slots take its coefficients; the other
    // slots, and all of record 0, stay zero. Two sections therefore need 24 doubles.
    std::vector<double> cascade(8 * (sections.size() + 1), 0.0); // record 0 is never used
    for (std::size_t i = 0; i < sections.size(); ++i) {
        double* r = &cascade[8 * (i + 1)];
        r[0] = sections[i].a1;
        r[1] = sections[i].a2;
        r[2] = sections[i].b0;
        r[3] = sections[i].b1;
        r[4] = sections[i].b2;
    }
    std::vector<double> y(x.size());
    // The call receives x.size() − 1 rather than the count, so an empty input would pass −1; an
    // empty x gives an empty y instead.
    if (!x.empty())
        nkdsp::Filt_IIRResponse(x.data(), y.data(), static_cast<int32_t>(x.size() - 1), cascade.data(),
                                static_cast<int32_t>(sections.size()));
    return y;
}

// Every d-th sample after a windowed-sinc low-pass that keeps what lies below
// half the new rate from folding into the band the decoders use (up to 3.6 kHz).
std::vector<double> decimate(const double* x, std::size_t n, int d, double fs)
{
    // A factor of 1 or less returns a plain copy, with no filtering.
    if (d <= 1)
        return std::vector<double>(x, x + n);
    // Worked example, fs = 48000 and d = 5: fw = 9600, transition = max(2400, 1920) = 2400, taps =
    // ceil(66) | 1 = 67, half = 33, fc = 0.1. The stop edge lies at fw − 3600 Hz, which folds onto
    // 3600 Hz after decimation.
    const double fw = fs / d;
    const double transition = std::max(fw - 7200.0, 0.2 * fw);
    // 3.3·fs/transition is the usual length estimate for a Hamming window. The | 1 forces an odd
    // count, so there is a centre tap at t = 0 and the filter is symmetric about half. The clamp
    // bounds are odd as well, so the count stays odd.
    int taps = static_cast<int>(std::ceil(3.3 * fs / transition)) | 1;
    taps = std::clamp(taps, 7, 255);
    const int half = taps / 2;
    const double fc = fw / 2 / fs; // cycles per input sample
    std::vector<double> h(static_cast<std::size_t>(taps));
    double sum = 0;
    for (int k = 0; k < taps; ++k) {
        const double t = k - half;
        // 2·fc is the limit of the sinc at t = 0, which avoids dividing by zero.
        const double sinc = t == 0 ? 2 * fc : std::sin(2 * kPi * fc * t) / (kPi * t);
        const double hamming = 0.54 - 0.46 * std::cos(2 * kPi * k / (taps - 1));
        h[static_cast<std::size_t>(k)] = sinc * hamming;
        sum += h[static_cast<std::size_t>(k)];
    }
    // Dividing by the tap sum gives the filter a DC gain of exactly 1.
    for (double& v : h)
        v /= sum;

    // m = ceil(n / d): n = 10 and d = 5 give outputs centred on inputs 0 and 5.
    const std::size_t m = (n + static_cast<std::size_t>(d) - 1) / static_cast<std::size_t>(d);
    std::vector<double> y(m);
    for (std::size_t j = 0; j < m; ++j) {
        const long c = static_cast<long>(j) * d;
        double acc = 0;
        // Fast path when the whole window lies inside the input. Near either end, taps that fall
        // outside are skipped without renormalising, so those outputs see only part of the window.
        if (c - half >= 0 && c + half < static_cast<long>(n)) {
            const double* p = x + (c - half);
            for (int k = 0; k < taps; ++k)
                acc += h[static_cast<std::size_t>(k)] * p[k];
        } else {
            for (int k = 0; k < taps; ++k) {
                const long i = c - half + k;
                if (i >= 0 && i < static_cast<long>(n))
                    acc += h[static_cast<std::size_t>(k)] * x[i];
            }
        }
        y[j] = acc;
    }
    return y;
}

// Running sums for means over any stretch in constant time.
struct PrefixSum {
    // Holds one more entry than the input, so the sum over [from, to) is s[to] − s[from].
    std::vector<double> s; // s[i] = sum of the first i values

    // f maps each value before it is summed; callers pass the identity, the absolute value or the
    // square.
    template <typename F> static PrefixSum of(const std::vector<double>& x, F f)
    {
        PrefixSum p;
        p.s.resize(x.size() + 1, 0.0);
        for (std::size_t i = 0; i < x.size(); ++i)
            p.s[i + 1] = p.s[i] + f(x[i]);
        return p;
    }
    double sum(long from, long to) const // [from, to), clamped
    {
        // Both ends are clamped into [0, n], so any stretch, even one wholly outside, is valid; an
        // empty stretch sums to 0.
        const long n = static_cast<long>(s.size()) - 1;
        from = std::clamp(from, 0L, n);
        to = std::clamp(to, 0L, n);
        return to > from ? s[static_cast<std::size_t>(to)] - s[static_cast<std::size_t>(from)] : 0.0;
    }
    // Mean over the `length` values centred on i (the part inside the signal).
    double centredMean(long i, long length) const
    {
        const long n = static_cast<long>(s.size()) - 1;
        // The window is [i − length/2, i − length/2 + length): length 5 at i = 10 covers 8..12. At
        // i = 0 it shrinks to 0..2, and the mean divides by 3, the count of values actually
        // inside.
        const long from = std::clamp(i - length / 2, 0L, n), to = std::clamp(i - length / 2 + length, 0L, n);
        return to > from ? (s[static_cast<std::size_t>(to)] - s[static_cast<std::size_t>(from)]) / (to - from) : 0.0;
    }
};

// Amplitude of a sine of `hz` in x[from, from + n), with `mean` taken off first.
double goertzelAmplitude(const double* x, long n, double hz, double rate, double mean = 0)
{
    // hz need not fall on a DFT bin. power equals the squared magnitude of that single frequency,
    // so a sine of amplitude A over whole cycles gives back about A. Taking the mean off stops a
    // DC offset from leaking into low tones.
    const double coeff = 2 * std::cos(2 * kPi * hz / rate);
    double s1 = 0, s2 = 0;
    for (long k = 0; k < n; ++k) {
        const double s = (x[k] - mean) + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

// Where a tone of `hz` appears in samples taken `rate` times a second.
double folded(double hz, double rate)
{
    // Distance to the nearest multiple of the rate: 620 Hz at 1000 samples/s gives |620 − 1000| =
    // 380 Hz.
    return std::abs(hz - rate * std::round(hz / rate));
}

double dbv(double amplitude)
{
    // Amplitude divided by √2 is the RMS of a sine: 0.02 V gives 20·log10(0.01414) ≈ −37 dBV. Zero
    // or negative input gives −250 instead of −∞.
    return amplitude > 0 ? 20 * std::log10(amplitude / std::sqrt(2.0)) : -250.0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// ---- edges of a burst ------------------------------------------------------------------------------

// The envelope of a burst (a centred mean of |x| over `length` samples) falls to half
// its plateau at the burst's edges. From the rough edges found by the block
// detectors, finds them within `radius` samples; an edge not found inside the
// signal lies at the capture's edge (cut).
struct Edges {
    // Positions are in samples of the analysed signal and become fractional after interpolation; a
    // cut end is set to m, one past the last sample.
    double start = 0, end = 0;
    bool cutStart = false, cutEnd = false;
};

// The caller must pass m ≥ 1. The rough edges are rounded and clamped into [0, m − 1], with b ≥ a.
Edges refineEdges(const PrefixSum& absSum, long length, long m, double roughStart, double roughEnd, long radius)
{
    const auto env = [&](long i) { return absSum.centredMean(i, length); };
    const long a = std::clamp(std::lround(roughStart), 0L, m - 1), b = std::clamp(std::lround(roughEnd), a, m - 1);
    const long mid = (a + b) / 2;
    // plateau: the envelope across the burst's middle
    std::vector<double> inside;
    // The plateau is sampled at most about 17 times, so a long burst costs no more than a short
    // one.
    const long step = std::max(1L, (b - a) / 16);
    for (long i = a; i <= b; i += step)
        inside.push_back(env(i));
    const double half = 0.5 * median(inside);

    Edges e;
    // start: walk left from inside the burst while the envelope holds
    long i = std::min(a + radius, mid);
    const long leftmost = std::max(0L, a - radius);
    while (i > leftmost && env(i - 1) >= half)
        --i;
    // Only reaching sample 0 counts as a cut start. Reaching leftmost above 0 is not a cut.
    if (i == 0) {
        e.cutStart = true;
    } else {
        const double below = env(i - 1), above = env(i);
        // The crossing is interpolated linearly. For example, with below = 0.2, above = 0.6 and
        // half = 0.4, start = i − 1 + 0.5.
        e.start = below < half && above > below ? (i - 1) + (half - below) / (above - below) : static_cast<double>(i);
    }
    // end: walk right likewise
    long j = std::max(b - radius, mid);
    const long rightmost = std::min(m - 1, b + radius);
    while (j < rightmost && env(j + 1) >= half)
        ++j;
    // Reaching the last sample marks the end as cut, and the end becomes m.
    if (j == m - 1) {
        e.end = static_cast<double>(m);
        e.cutEnd = true;
    } else {
        const double above = env(j), below = env(j + 1);
        // Mirror of the start: above = 0.6, below = 0.2 and half = 0.4 give end = j + 0.5.
        e.end = below < half && above > below ? j + (above - half) / (above - below) : static_cast<double>(j);
    }
    // Keeps the duration non-negative when the two walks cross on a very short burst.
    if (e.end < e.start)
        e.end = e.start;
    return e;
}

// Runs of equal non-negative labels in a block sequence; a single block of
// another label between two blocks of the same one is bridged.
struct Run {
    int label;
    // Inclusive block indices.
    long first, last; // blocks
};

// Negative labels are skipped, so a run resumes if its label returns within two blocks. For
// example, 3,3,−1,3 gives one run over blocks 0..3, and 3,−1,−1,3 gives two runs. A block with a
// different non-negative label starts its own run, and a block after it starts a new one.
std::vector<Run> runsOf(const std::vector<int>& labels)
{
    std::vector<Run> runs;
    const long n = static_cast<long>(labels.size());
    for (long b = 0; b < n; ++b) {
        const int l = labels[static_cast<std::size_t>(b)];
        if (l < 0)
            continue;
        if (!runs.empty() && runs.back().label == l && b - runs.back().last <= 2) {
            runs.back().last = b;
            continue;
        }
        runs.push_back({l, b, b});
    }
    return runs;
}

// ---- ringing -------------------------------------------------------------------------------------------

void decodeRinging(const std::vector<double>& w, double fw, std::vector<LineEvent>& events)
{
    const long m = static_cast<long>(w.size());
    // Keeps the ringing waveform and drops anything above 100 Hz, or above 0.3·fw at low rates.
    const double cutoff = std::min(100.0, 0.3 * fw);
    const std::vector<double> lp = filter(w, {lowPass(cutoff, fw, kQ1), lowPass(cutoff, fw, kQ2)});
    const PrefixSum absSum = PrefixSum::of(lp, [](double v) { return std::abs(v); });
    // The envelope box is 50 ms, and at least 2 samples.
    const long box = std::max(2L, std::lround(0.05 * fw));
    constexpr double kOnLevel = 0.5; // volts, mean of |v|: a ring of 0.8 V amplitude and more

    // rough on-stretches, sample by sample, short breaks bridged
    std::vector<std::pair<long, long>> on;
    const long bridge = std::lround(0.06 * fw);
    // Each sample is tested in constant time through the prefix sum. A stretch starting within 60
    // ms of the previous one's end extends that one, and i jumps to j so each stretch is scanned
    // once.
    for (long i = 0; i < m; ++i) {
        if (absSum.centredMean(i, box) < kOnLevel)
            continue;
        long j = i;
        while (j + 1 < m && absSum.centredMean(j + 1, box) >= kOnLevel)
            ++j;
        if (!on.empty() && i - on.back().second <= bridge)
            on.back().second = j;
        else
            on.push_back({i, j});
        i = j;
    }
    std::vector<LineEvent> bursts;
    for (const auto& [s, e] : on) {
        // Stretches shorter than 60 ms are dropped as too short to be a ring.
        if (e - s + 1 < std::lround(0.06 * fw))
            continue;
        const Edges edges = refineEdges(absSum, box, m, static_cast<double>(s), static_cast<double>(e), box);
        LineEvent ev;
        ev.kind = LineEvent::Ring;
        ev.start = edges.start / fw;
        ev.end = edges.end / fw;
        ev.cutStart = edges.cutStart;
        ev.cutEnd = edges.cutEnd;
        // frequency from the rising zero crossings, level over the inside
        const long a = static_cast<long>(edges.start) + box / 2, b = static_cast<long>(edges.end) - box / 2;
        double sq = 0;
        long count = 0;
        for (long i = std::max(a, 0L); i < std::min(b, m); ++i, ++count)
            sq += lp[static_cast<std::size_t>(i)] * lp[static_cast<std::size_t>(i)];
        ev.ringVrms = count > 0 ? std::sqrt(sq / count) : 0;
        // A crossing counts only after the signal has gone below −0.3·rms and then above +0.3·rms,
        // so noise near zero cannot add crossings.
        const double hysteresis = 0.3 * ev.ringVrms;
        bool low = false;
        double first = -1, last = -1;
        int crossings = 0;
        for (long i = std::max(a, 1L); i < std::min(b, m); ++i) {
            const double v = lp[static_cast<std::size_t>(i)];
            if (!low && v < -hysteresis) {
                low = true;
            } else if (low && v > hysteresis) {
                low = false;
                if (first < 0)
                    first = static_cast<double>(i);
                last = static_cast<double>(i);
                ++crossings;
            }
        }
        // crossings − 1 whole cycles lie between the first and last crossing. For example, 10
        // crossings over 4320 samples at fw = 9600 give 9·9600/4320 = 20 Hz.
        ev.ringHz = crossings >= 2 && last > first ? (crossings - 1) * fw / (last - first) : 0;
        bursts.push_back(ev);
    }
    // pauses between bursts, and before the first and after the last one when enough of them shows
    constexpr double kShortestPartialPause = 0.2;
    // A pause before the first burst is emitted only when that burst is not cut and starts at
    // least 0.2 s in; it runs from time 0, so it is marked cutStart. A pause after the last burst
    // runs to the end of the capture (m/fw seconds) and is marked cutEnd.
    for (std::size_t k = 0; k < bursts.size(); ++k) {
        const LineEvent& ring = bursts[k];
        const double before = k == 0 ? 0.0 : bursts[k - 1].end;
        if ((k > 0 || (!ring.cutStart && ring.start >= kShortestPartialPause))) {
            LineEvent pause;
            pause.kind = LineEvent::RingPause;
            pause.start = before;
            pause.end = ring.start;
            pause.cutStart = k == 0;
            events.push_back(pause);
        }
        events.push_back(ring);
        if (k + 1 == bursts.size() && !ring.cutEnd && m / fw - ring.end >= kShortestPartialPause) {
            LineEvent pause;
            pause.kind = LineEvent::RingPause;
            pause.start = ring.end;
            pause.end = m / fw;
            pause.cutEnd = true;
            events.push_back(pause);
        }
    }
}

// ---- call-progress tones ---------------------------------------------------------------------------------

constexpr std::array<double, 4> kProgressHz = {350, 440, 480, 620};
struct TonePair {
    int a, b; // indices into kProgressHz
};
constexpr std::array<TonePair, 3> kPairs = {{{0, 1}, {1, 2}, {2, 3}}}; // dial, ringback, busy/reorder

void decodeTones(const std::vector<double>& w, double fw, std::vector<LineEvent>& events,
                 std::vector<std::string>& notes)
{
    const long m = static_cast<long>(w.size());
    // Blocks are 50 ms long, with at least 8 samples, and overlap by half. A capture shorter than
    // one block yields no tones.
    const long n = std::max(8L, std::lround(0.05 * fw));
    const long hop = std::max(1L, n / 2);
    if (m < n)
        return;
    std::array<double, 4> at{};
    std::array<bool, 4> usable{};
    for (std::size_t i = 0; i < 4; ++i) {
        // A tone is usable only if its folded frequency sits more than 15 Hz away from both 0 and
        // half the rate.
        at[i] = folded(kProgressHz[i], fw);
        usable[i] = at[i] > 15 && at[i] < fw / 2 - 15;
    }
    // Two tones that fold to within 25 Hz of each other are both disabled. At 800 samples/s, for
    // example, 350 Hz stays at 350 Hz and 440 Hz folds to 360 Hz, so both are dropped.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            if (std::abs(at[i] - at[j]) < 25)
                usable[i] = usable[j] = false;
    if (std::count(usable.begin(), usable.end(), false) > 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Some call-progress tones fold onto each other at %.0f samples/s and are not told apart", fw);
        notes.push_back(text);
    }

    const PrefixSum sum = PrefixSum::of(w, [](double v) { return v; });
    const PrefixSum sq = PrefixSum::of(w, [](double v) { return v * v; });
    constexpr double kMinAmplitude = 0.02; // volts, about -37 dBV
    // For example, m = 9600, n = 480 and hop = 240 give 39 blocks, the last starting at sample
    // 9120.
    const long blocks = (m - n) / hop + 1;
    std::vector<int> labels(static_cast<std::size_t>(blocks), -1);
    std::vector<std::array<double, 4>> amps(static_cast<std::size_t>(blocks));
    for (long b = 0; b < blocks; ++b) {
        const long from = b * hop;
        const double mean = sum.sum(from, from + n) / n;
        // This is the block's energy about its mean, Σx² − n·mean², matching the mean taken off in
        // the Goertzel call.
        const double energy = sq.sum(from, from + n) - n * mean * mean;
        auto& a = amps[static_cast<std::size_t>(b)];
        for (std::size_t i = 0; i < 4; ++i)
            a[i] = usable[i] ? goertzelAmplitude(w.data() + from, n, at[i], fw, mean) : 0.0;
        double best = 0;
        for (std::size_t p = 0; p < kPairs.size(); ++p) {
            const double a1 = a[static_cast<std::size_t>(kPairs[p].a)], a2 = a[static_cast<std::size_t>(kPairs[p].b)];
            // n(a1² + a2²)/2 is the energy of two sines with those amplitudes over n samples. The
            // pair must carry at least 60% of the block's energy and its weaker tone must reach
            // 0.02 V. Among the pairs that qualify, the one whose weaker tone is strongest labels
            // the block.
            const double tones = n * (a1 * a1 + a2 * a2) / 2;
            const double weaker = std::min(a1, a2);
            if (weaker >= kMinAmplitude && tones >= 0.6 * energy && weaker > best) {
                best = weaker;
                labels[static_cast<std::size_t>(b)] = static_cast<int>(p);
            }
        }
    }

    struct Burst {
        int pair;
        Edges edges;
        double a1, a2;
    };
    std::vector<Burst> bursts;
    const PrefixSum absSum = PrefixSum::of(w, [](double v) { return std::abs(v); });
    for (const Run& r : runsOf(labels)) {
        const TonePair pair = kPairs[static_cast<std::size_t>(r.label)];
        const double beat = std::abs(at[static_cast<std::size_t>(pair.a)] - at[static_cast<std::size_t>(pair.b)]);
        // A box of one beat period smooths out the beat between the two tones: 350 and 440 Hz beat
        // at 90 Hz, giving about 107 samples at fw = 9600.
        const long box = std::max(2L, std::lround(fw / beat));
        // The rough edges lie inside the first and last blocks, and refineEdges may move them by
        // up to half a block plus one hop.
        const double roughStart = r.first * hop + 0.4 * n, roughEnd = r.last * hop + 0.6 * n;
        Burst burst{r.label, refineEdges(absSum, box, m, roughStart, roughEnd, n / 2 + hop), 0, 0};
        // The averages cover every block from first to last, including a bridged unlabelled one.
        for (long b = r.first; b <= r.last; ++b) {
            burst.a1 += amps[static_cast<std::size_t>(b)][static_cast<std::size_t>(pair.a)];
            burst.a2 += amps[static_cast<std::size_t>(b)][static_cast<std::size_t>(pair.b)];
        }
        burst.a1 /= static_cast<double>(r.last - r.first + 1);
        burst.a2 /= static_cast<double>(r.last - r.first + 1);
        bursts.push_back(burst);
    }

    // Busy and reorder share their pair: the cadence tells them apart (busy about
    // 0.5 s on and off, reorder about 0.25 s). A whole burst decides for the
    // capture, else a longer stretch seen of a burst or of a whole gap does.
    std::optional<ToneKind> busyKind;
    // wholeGap starts at −1 so that "no gap seen" fails both gap tests.
    double longest = 0, wholeGap = -1;
    for (std::size_t k = 0; k < bursts.size(); ++k) {
        const Burst& b = bursts[k];
        if (b.pair != 2)
            continue;
        const double on = (b.edges.end - b.edges.start) / fw;
        // The first uncut burst decides: 0.5 s on gives Busy and 0.25 s gives Reorder. A cut burst
        // of 0.35 s or more is at least that long, so it still points to Busy below.
        if (!b.edges.cutStart && !b.edges.cutEnd && !busyKind)
            busyKind = on >= 0.35 ? ToneKind::Busy : ToneKind::Reorder;
        longest = std::max(longest, on);
        if (k > 0 && bursts[k - 1].pair == 2)
            wholeGap = std::max(wholeGap, (b.edges.start - bursts[k - 1].edges.end) / fw);
    }
    // With no whole burst, a stretch of 0.35 s or more gives Busy, and a whole gap of 0.15 s or
    // more gives Reorder. Otherwise kindOf falls back to BusyOrReorder.
    if (!busyKind && (longest >= 0.35 || wholeGap >= 0.35))
        busyKind = ToneKind::Busy;
    else if (!busyKind && wholeGap >= 0.15)
        busyKind = ToneKind::Reorder;
    const auto kindOf = [&](const Burst& b) {
        switch (b.pair) {
        case 0: return ToneKind::Dial;
        case 1: return ToneKind::Ringback;
        default:
            return busyKind.value_or(ToneKind::BusyOrReorder);
        }
    };
    // Bursts follow run order, which is time order. A ToneGap is emitted only between consecutive
    // bursts of the same pair.
    for (std::size_t k = 0; k < bursts.size(); ++k) {
        const Burst& b = bursts[k];
        const TonePair pair = kPairs[static_cast<std::size_t>(b.pair)];
        if (k > 0 && bursts[k - 1].pair == b.pair) {
            LineEvent gap;
            gap.kind = LineEvent::ToneGap;
            gap.tone = kindOf(b);
            gap.start = bursts[k - 1].edges.end / fw;
            gap.end = b.edges.start / fw;
            gap.lowHz = kProgressHz[static_cast<std::size_t>(pair.a)];
            gap.highHz = kProgressHz[static_cast<std::size_t>(pair.b)];
            events.push_back(gap);
        }
        LineEvent ev;
        ev.kind = LineEvent::Tone;
        ev.tone = kindOf(b);
        ev.start = b.edges.start / fw;
        ev.end = b.edges.end / fw;
        ev.cutStart = b.edges.cutStart;
        ev.cutEnd = b.edges.cutEnd;
        ev.lowHz = kProgressHz[static_cast<std::size_t>(pair.a)];
        ev.highHz = kProgressHz[static_cast<std::size_t>(pair.b)];
        ev.lowDbv = dbv(b.a1);
        ev.highDbv = dbv(b.a2);
        events.push_back(ev);
    }
}

// ---- DTMF ---------------------------------------------------------------------------------------------------

constexpr std::array<double, 4> kDtmfLow = {697, 770, 852, 941};
constexpr std::array<double, 4> kDtmfHigh = {1209, 1336, 1477, 1633};
constexpr char kKeypad[4][5] = {"123A", "456B", "789C", "*0#D"};

void decodeDtmf(const std::vector<double>& w, double fw, std::vector<LineEvent>& events)
{
    // Attenuates everything below 500 Hz, under the lowest DTMF tone of 697 Hz, so ringing and low
    // call-progress tones do not swamp the block energy.
    const std::vector<double> x = filter(w, {highPass(500, fw, kQ1), highPass(500, fw, kQ2)});
    const long m = static_cast<long>(x.size());
    // Blocks are 25.6 ms with a quarter-block hop. At fw = 9600 this gives n = 246 and hop =
    // lround(61.5) = 62.
    const long n = std::max(16L, std::lround(0.0256 * fw));
    const long hop = std::max(1L, std::lround(n / 4.0));
    if (m < n)
        return;
    const PrefixSum sq = PrefixSum::of(x, [](double v) { return v * v; });
    constexpr double kMinAmplitude = 0.01; // volts, about -43 dBV per tone
    // Twist limits are converted from dB to amplitude ratios: a 6 dB limit becomes about 2.0.
    // maxReverse falls below 1 because it bounds a stronger low tone.
    const double maxForward = std::pow(10.0, kDtmfMaxForwardTwistDb / 20);
    const double maxReverse = std::pow(10.0, -kDtmfMaxReverseTwistDb / 20);

    const long blocks = (m - n) / hop + 1;
    std::vector<int> labels(static_cast<std::size_t>(blocks), -1);
    std::vector<std::pair<double, double>> levels(static_cast<std::size_t>(blocks));
    for (long b = 0; b < blocks; ++b) {
        const long from = b * hop;
        const double* p = x.data() + from;
        std::array<double, 4> lo{}, hi{};
        for (std::size_t i = 0; i < 4; ++i) {
            lo[i] = goertzelAmplitude(p, n, kDtmfLow[i], fw);
            hi[i] = goertzelAmplitude(p, n, kDtmfHigh[i], fw);
        }
        const auto strongest = [](const std::array<double, 4>& a, std::size_t& at) {
            // max_element returns the first of equal maxima. An all-zero group still passes here,
            // but then fails the amplitude test.
            at = static_cast<std::size_t>(std::max_element(a.begin(), a.end()) - a.begin());
            double second = 0;
            for (std::size_t i = 0; i < 4; ++i)
                if (i != at)
                    second = std::max(second, a[i]);
            return a[at] >= 2 * second; // the others at least 6 dB down
        };
        std::size_t l = 0, h = 0;
        if (!strongest(lo, l) || !strongest(hi, h))
            continue;
        const double aL = lo[l], aH = hi[h];
        if (aL < kMinAmplitude || aH < kMinAmplitude)
            continue;
        const double twist = aH / aL;
        if (twist > maxForward || twist < maxReverse)
            continue;
        const double energy = sq.sum(from, from + n);
        // No mean is taken off because the high-pass has already removed DC. The two tones must
        // hold 55% of the block's energy.
        if (n * (aL * aL + aH * aH) / 2 < 0.55 * energy)
            continue;
        // The label packs row and column: row 2 with column 1 gives 9, which decodes back to
        // kKeypad[2][1] = '8'.
        labels[static_cast<std::size_t>(b)] = static_cast<int>(4 * l + h);
        levels[static_cast<std::size_t>(b)] = {aL, aH};
    }

    const PrefixSum absSum = PrefixSum::of(x, [](double v) { return std::abs(v); });
    for (const Run& r : runsOf(labels)) {
        const std::size_t l = static_cast<std::size_t>(r.label / 4), h = static_cast<std::size_t>(r.label % 4);
        // One beat period between the two tones, for example 697 and 1209 Hz: fw/512 ≈ 19 samples
        // at 9600.
        const long box = std::max(2L, std::lround(fw / (kDtmfHigh[h] - kDtmfLow[l])));
        const Edges e = refineEdges(absSum, box, m, r.first * hop + 0.4 * n, r.last * hop + 0.6 * n, n / 2 + hop);
        const double duration = (e.end - e.start) / fw;
        const bool cut = e.cutStart || e.cutEnd;
        // A digit cut by the capture needs only half the minimum duration, since part of it lies
        // outside the capture.
        if (duration < (cut ? 0.5 * kDtmfMinDuration : kDtmfMinDuration))
            continue;
        LineEvent ev;
        ev.kind = LineEvent::Dtmf;
        ev.digit = kKeypad[l][h];
        ev.start = e.start / fw;
        ev.end = e.end / fw;
        ev.cutStart = e.cutStart;
        ev.cutEnd = e.cutEnd;
        ev.lowHz = kDtmfLow[l];
        ev.highHz = kDtmfHigh[h];
        double aL = 0, aH = 0;
        int count = 0;
        // Only blocks carrying exactly this label are averaged, so bridged blocks are left out.
        // The run's first block always qualifies, so count is at least 1.
        for (long b = r.first; b <= r.last; ++b)
            if (labels[static_cast<std::size_t>(b)] == r.label) {
                aL += levels[static_cast<std::size_t>(b)].first;
                aH += levels[static_cast<std::size_t>(b)].second;
                ++count;
            }
        ev.lowDbv = dbv(aL / count);
        ev.highDbv = dbv(aH / count);
        ev.twistDb = ev.highDbv - ev.lowDbv;
        events.push_back(ev);
    }
}

// ---- caller ID ------------------------------------------------------------------------------------------------

struct FskTones {
    FskStandard standard;
    double mark, space;
};
constexpr FskTones kBell202{FskStandard::Bell202, 1200, 2200};
constexpr FskTones kV23{FskStandard::V23, 1300, 2100};
constexpr double kBaud = 1200;
constexpr double kFskLevel = 0.005; // volts, mean of |v| in the band: about -49 dBV

struct UartByte {
    std::uint8_t value;
    double start; // sample of the start bit's leading edge
    bool framed;  // stop bit seen
};

// The position is linearly interpolated: 3.25 gives 0.75·d[3] + 0.25·d[4]. Positions outside the
// signal are clamped to the first or last value, so d must not be empty.
double sampleAt(const std::vector<double>& d, double pos)
{
    const long i = static_cast<long>(std::floor(pos));
    if (i < 0)
        return d.front();
    if (i + 1 >= static_cast<long>(d.size()))
        return d.back();
    const double f = pos - i;
    return d[static_cast<std::size_t>(i)] * (1 - f) + d[static_cast<std::size_t>(i + 1)] * f;
}

// Asynchronous characters (start bit, eight data bits least significant first,
// stop bit) from the discriminator's one-bit mean `d` (mark negative), where
// the band holds a signal. Each start bit resynchronises the bit clock.
std::vector<UartByte> uartBytes(const std::vector<double>& d, const std::vector<char>& present, double bit)
{
    std::vector<UartByte> bytes;
    const long m = static_cast<long>(d.size());
    long n = 1;
    // d is a trailing one-bit mean, so it crosses zero from mark to space half a bit after the
    // start bit's leading edge. For example, with bit = 8 and c = 100.3, the start bit is checked
    // at 104.3, data bit 1 at 112.3 and the stop bit at 176.3, and the scan resumes at sample 177.
    while (n < m) {
        if (!(present[static_cast<std::size_t>(n)] && d[static_cast<std::size_t>(n - 1)] < 0 &&
              d[static_cast<std::size_t>(n)] >= 0)) {
            ++n;
            continue;
        }
        const double before = d[static_cast<std::size_t>(n - 1)], after = d[static_cast<std::size_t>(n)];
        // The crossing is interpolated: before = −0.2 and after = 0.6 put c a quarter of the way
        // past n − 1.
        const double c = (n - 1) + (-before) / (after - before);
        if (c + 9.5 * bit >= m)
            break; // the character would run past the capture
        // At c + bit/2 the mean spans exactly the start bit, so a real start bit reads positive
        // (space) there.
        if (sampleAt(d, c + 0.5 * bit) <= 0) {
            ++n; // no start bit: a glitch
            continue;
        }
        std::uint8_t value = 0;
        // At c + (k + 0.5)·bit the mean spans exactly data bit k. A negative (mark) reading sets
        // bit k − 1 of the value.
        for (int k = 1; k <= 8; ++k)
            if (sampleAt(d, c + (k + 0.5) * bit) < 0)
                value |= static_cast<std::uint8_t>(1u << (k - 1));
        const bool framed = sampleAt(d, c + 9.5 * bit) < 0;
        bytes.push_back({value, c - bit / 2, framed});
        n = static_cast<long>(std::ceil(c + 9.5 * bit));
    }
    return bytes;
}

struct FskDecode {
    std::vector<LineEvent> events;
    // Ranks this standard's decode when the standard is chosen automatically.
    double score = 0;
    double markFrom = 0, markTo = 0; // samples of steady mark before the first message
};

FskDecode decodeFsk(const std::vector<double>& band, const std::vector<char>& present,
                    const std::vector<std::pair<long, long>>& bursts, double fw, const FskTones& tones)
{
    FskDecode out;
    const long m = static_cast<long>(band.size());
    const double bit = fw / kBaud;
    const long box = std::max(2L, std::lround(bit));
    // Each tone goes to FSKDemod as 2 − 2cos(2πf/fw): 1200 Hz at 9600 gives 2 − 2cos(π/4) ≈ 0.586.
    const double fa = 2 - 2 * std::cos(2 * kPi * tones.mark / fw);
    const double fb = 2 - 2 * std::cos(2 * kPi * tones.space / fw);
    std::vector<double> y(band.size());
    nkdsp::FSKDemod(band.data(), y.data(), fa, fb, static_cast<int32_t>(m - 1));
    // the mean over the last bit
    std::vector<double> d(band.size());
    double acc = 0;
    // A running sum over the last box samples. The first box − 1 outputs divide by the samples
    // seen so far, i + 1.
    for (long i = 0; i < m; ++i) {
        acc += y[static_cast<std::size_t>(i)];
        if (i >= box)
            acc -= y[static_cast<std::size_t>(i - box)];
        d[static_cast<std::size_t>(i)] = acc / static_cast<double>(std::min(i + 1, box));
    }
    const std::vector<UartByte> bytes = uartBytes(d, present, bit);

    // A character spans ten bits: start, eight data and stop.
    const auto ends = [&](const UartByte& b) { return b.start + 10 * bit; };
    const auto backToBack = [&](const UartByte& earlier, const UartByte& later) {
        // The next character starts within 1.5 bits of the previous one's end.
        return std::abs(later.start - ends(earlier)) < 1.5 * bit;
    };
    // 0x55 alternates bits, and only a framed character counts as a seizure character.
    const auto isSeizure = [](const UartByte& b) { return b.value == 0x55 && b.framed; };

    // Characters are gathered from one bit before the burst's start up to its end.
    for (const auto& [bs, be] : bursts) {
        std::vector<UartByte> in;
        for (const UartByte& b : bytes)
            if (b.start >= bs - bit && b.start < be)
                in.push_back(b);
        // A burst touching either end of the capture is treated as cut there.
        const bool cutStart = bs <= 1, cutEnd = be >= m - 1;
        std::size_t from = 0; // characters before this belong to an earlier message
        while (from < in.size()) {
            // the message: a known type byte after at least ten bits of mark
            std::size_t start = from;
            // The first character of a cut-start burst is accepted even without ten bits of mark
            // before it, because its mark lies outside the capture.
            for (; start < in.size(); ++start) {
                const double markFrom = start == 0 ? static_cast<double>(bs) : ends(in[start - 1]);
                if (in[start].framed && IsCallerIdMessageType(in[start].value) &&
                    ((in[start].start - markFrom) / bit >= 10 || (start == 0 && cutStart)))
                    break;
            }
            // the channel seizure: 0x55 characters back to back, ending before the message
            std::size_t seizureEnd = start, seizureStart = start;
            // With no message in the burst, the longest run of back-to-back seizure characters is
            // kept. For example, U U x U U U U keeps the last four.
            if (start == in.size()) {
                // no message: the longest seizure left in the burst, if any
                std::size_t bestLength = 0;
                for (std::size_t k = from; k < in.size();) {
                    std::size_t e = k;
                    while (e < in.size() && isSeizure(in[e]) && (e == k || backToBack(in[e - 1], in[e])))
                        ++e;
                    if (e - k > bestLength) {
                        bestLength = e - k;
                        seizureStart = k;
                        seizureEnd = e;
                    }
                    k = std::max(e, k + 1);
                }
            } else {
                seizureStart = seizureEnd = start;
                // The character just before the message need not be back to back with it, since
                // mark lies between them. The earlier seizure characters must be back to back with
                // each other.
                while (seizureStart > from && isSeizure(in[seizureStart - 1]) &&
                       (seizureStart == seizureEnd || backToBack(in[seizureStart - 1], in[seizureStart])))
                    --seizureStart;
            }
            // Runs of fewer than four seizure characters are discarded.
            if (seizureEnd - seizureStart < 4)
                seizureStart = seizureEnd; // a few U's are no seizure
            const std::size_t seizureBytes = seizureEnd - seizureStart;
            if (start == in.size() && seizureBytes == 0)
                break;

            LineEvent ev;
            ev.kind = LineEvent::CallerId;
            ev.standard = tones.standard;
            const std::size_t first = seizureBytes > 0 ? seizureStart : start;
            // The first character of a burst is easily missed: a seizure that
            // starts within a character of the burst started with it.
            const bool fromBurstStart = in[first].start - bs < 12 * bit;
            ev.start = (fromBurstStart ? static_cast<double>(bs) : in[first].start) / fw;
            ev.cutStart = cutStart; // the burst began before the capture: seizure and mark seen in part
            if (seizureBytes > 0)
                ev.seizureBits = static_cast<int>(
                    std::lround((ends(in[seizureEnd - 1]) - (fromBurstStart ? bs : in[seizureStart].start)) / bit));
            // A seizure without a message ends at its last character. It is cut only if the burst
            // reaches the capture's end within 20 bits. Its small score and the break end the work
            // on this burst.
            if (start == in.size()) {
                ev.end = ends(in[seizureEnd - 1]) / fw;
                ev.cutEnd = cutEnd && be - ends(in[seizureEnd - 1]) < 20 * bit;
                out.events.push_back(ev);
                out.score += 0.1 * static_cast<double>(seizureBytes);
                break;
            }
            const double markFrom = start == 0 ? static_cast<double>(bs) : ends(in[start - 1]);
            ev.markBits = static_cast<int>(std::lround((in[start].start - markFrom) / bit));
            // Only the first mark longer than 20 bits is recorded, trimmed by 2 bits at its start
            // and 1 at its end, so decodeCallerId can measure its tone.
            if (out.markTo <= out.markFrom && in[start].start - markFrom > 20 * bit) {
                out.markFrom = markFrom + 2 * bit;
                out.markTo = in[start].start - bit;
            }
            std::vector<std::uint8_t> received{in[start].value};
            std::size_t k = start + 1;
            for (; k < in.size(); ++k) {
                if (in[k].start - ends(in[k - 1]) > 20 * bit)
                    break; // more than twenty bits of mark: the message is over
                // Collection stops once the message holds received[1] + 3 bytes: with received[1]
                // = 10, it stops after 13 bytes.
                if (received.size() >= 2 && received.size() >= static_cast<std::size_t>(received[1]) + 3u)
                    break;
                received.push_back(in[k].value);
            }
            // Framing errors are counted only over the characters taken into the message.
            for (std::size_t c = start; c < k; ++c)
                if (!in[c].framed)
                    ++ev.framingErrors;
            ev.message = FrameCallerIdMessage(received);
            // The end is clipped to the burst's end.
            ev.end = std::min(static_cast<double>(be), ends(in[k - 1])) / fw;
            ev.cutEnd = !ev.message.complete && cutEnd;
            // A good checksum outweighs everything else, then a complete message, then byte count,
            // then seizure length.
            out.score += 1000.0 * ev.message.checksumOk + 100.0 * ev.message.complete +
                         static_cast<double>(ev.message.bytes.size()) + 0.1 * static_cast<double>(seizureBytes);
            out.events.push_back(ev);
            // Any characters left in the burst may hold another message.
            from = k;
        }
    }
    return out;
}

void decodeCallerId(const std::vector<double>& w, double fw, FskStandard standard, std::vector<LineEvent>& events)
{
    // A 900 Hz high-pass and a low-pass at min(2600 Hz, 0.45·fw), each of fourth order, keep both
    // standards' mark and space tones.
    const double top = std::min(2600.0, 0.45 * fw);
    const std::vector<double> band = filter(w, {highPass(900, fw, kQ1), highPass(900, fw, kQ2),
                                                lowPass(top, fw, kQ1), lowPass(top, fw, kQ2)});
    const long m = static_cast<long>(band.size());
    const double bit = fw / kBaud;
    const long box = std::max(2L, std::lround(bit));
    const PrefixSum absSum = PrefixSum::of(band, [](double v) { return std::abs(v); });

    // where the band carries a signal: stretches longer than twenty bits, short breaks bridged
    std::vector<char> present(band.size(), 0);
    std::vector<std::pair<long, long>> bursts;
    // Same stretch search as for ringing, with a one-bit box and breaks of up to two boxes
    // bridged. For example, at fw = 9600 a bit is 8 samples, and stretches shorter than 160
    // samples are then erased.
    for (long i = 0; i < m; ++i) {
        if (absSum.centredMean(i, box) < kFskLevel)
            continue;
        long j = i;
        while (j + 1 < m && absSum.centredMean(j + 1, box) >= kFskLevel)
            ++j;
        if (!bursts.empty() && i - bursts.back().second <= 2 * box)
            bursts.back().second = j;
        else
            bursts.push_back({i, j});
        i = j;
    }
    std::erase_if(bursts, [&](const auto& b) { return b.second - b.first < 20 * bit; });
    if (bursts.empty())
        return;
    // present is set only over kept bursts, so uartBytes ignores zero crossings of the
    // discriminator outside them.
    for (const auto& [s, e] : bursts)
        std::fill(present.begin() + s, present.begin() + e + 1, 1);

    if (standard != FskStandard::Auto) {
        const FskDecode d = decodeFsk(band, present, bursts, fw, standard == FskStandard::V23 ? kV23 : kBell202);
        events.insert(events.end(), d.events.begin(), d.events.end());
        return;
    }
    // Either discriminator may read the other standard's tones; the steady mark
    // before a message tells them apart (1200 Hz Bell 202, 1300 Hz V.23).
    FskDecode bell = decodeFsk(band, present, bursts, fw, kBell202);
    FskDecode v23 = decodeFsk(band, present, bursts, fw, kV23);
    // Uses Bell 202's mark stretch if it found one, otherwise V.23's. If neither found a mark, the
    // score comparison decides.
    const FskDecode& marked = bell.markTo > bell.markFrom ? bell : v23;
    bool useV23 = v23.score > bell.score;
    if (marked.markTo > marked.markFrom) {
        const long from = std::lround(marked.markFrom), n = std::lround(marked.markTo - marked.markFrom);
        // The mark tone is measured directly: the stronger of 1200 Hz and 1300 Hz overrides the
        // score.
        const double at1200 = goertzelAmplitude(band.data() + from, n, kBell202.mark, fw);
        const double at1300 = goertzelAmplitude(band.data() + from, n, kV23.mark, fw);
        useV23 = at1300 > at1200;
    }
    const FskDecode& best = useV23 ? v23 : bell;
    events.insert(events.end(), best.events.begin(), best.events.end());
}

} // namespace

// Any value other than Bell202 or V23, including Auto, reads as "automatic".
std::string FskStandardName(FskStandard standard)
{
    switch (standard) {
    case FskStandard::Bell202: return "Bell 202";
    case FskStandard::V23: return "V.23";
    default: return "automatic";
    }
}

// Any kind outside the four listed reads as "Busy or reorder".
std::string ToneKindName(ToneKind kind)
{
    switch (kind) {
    case ToneKind::Dial: return "Dial tone";
    case ToneKind::Ringback: return "Ringback";
    case ToneKind::Busy: return "Busy";
    case ToneKind::Reorder: return "Reorder";
    default: return "Busy or reorder";
    }
}

CaptureDecode DecodeCapture(const double* volts, std::size_t count, double sampleRate, const DecodeOptions& options)
{
    CaptureDecode out;
    out.sampleRate = sampleRate;
    // A non-positive or NaN rate, or fewer than 16 samples, returns an empty decode that keeps
    // only the rate.
    if (!(sampleRate > 0) || count < 16)
        return out;
    // Work at about 10 kHz: enough for every tone the decoders look for.
    const int d = sampleRate >= 19200 ? static_cast<int>(sampleRate / 9600) : 1;
    const double fw = sampleRate / d;
    const std::vector<double> w = decimate(volts, count, d, sampleRate);

    // The note reports the capture's own rate, while the test above it compares the working rate
    // fw.
    const auto tooSlow = [&](const char* what, double needed) {
        char text[160];
        std::snprintf(text, sizeof text, "%s needs %.0f samples/s or more (this capture: %.0f)", what, needed,
                      sampleRate);
        out.notes.push_back(text);
    };
    if (options.ringing) {
        if (fw >= kMinRateRinging)
            decodeRinging(w, fw, out.events);
        else
            tooSlow("Ringing", kMinRateRinging);
    }
    if (options.tones) {
        if (fw >= kMinRateTones)
            decodeTones(w, fw, out.events, out.notes);
        else
            tooSlow("Call-progress tones", kMinRateTones);
    }
    if (options.dtmf) {
        if (fw >= kMinRateDtmf)
            decodeDtmf(w, fw, out.events);
        else
            tooSlow("DTMF", kMinRateDtmf);
    }
    if (options.callerId) {
        if (fw >= kMinRateCallerId)
            decodeCallerId(w, fw, options.standard, out.events);
        else
            tooSlow("Caller ID", kMinRateCallerId);
    }
    // A DTMF digit's high tone lies in the caller-ID band, and its steady pair
    // can read as mark followed by a stray character: a burst that gives no whole
    // message where a digit sounds is that digit, not a caller-ID message.
    std::erase_if(out.events, [&](const LineEvent& e) {
        // Only incomplete caller-ID events are candidates. The event's span is extended back over
        // its seizure and mark bits, and any DTMF digit overlapping that span, with 10 ms of
        // slack, removes it.
        if (e.kind != LineEvent::CallerId || e.message.complete)
            return false;
        const double from = e.start - (e.seizureBits + e.markBits) / kBaud; // with its seizure and mark
        return std::any_of(out.events.begin(), out.events.end(), [&](const LineEvent& digit) {
            return digit.kind == LineEvent::Dtmf && digit.start < e.end + 0.01 && from < digit.end + 0.01;
        });
    });
    // A stable sort keeps events with equal starts in the order the decoders appended them.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const LineEvent& a, const LineEvent& b) { return a.start < b.start; });
    return out;
}

} // namespace bw::decode
