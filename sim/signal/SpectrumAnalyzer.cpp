#include "SpectrumAnalyzer.h"

#include "C31.h"
#include "UnitConstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nksim {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The centre frequency is kept in hundredths of a hertz; the clock rate in the same unit.
constexpr std::int64_t kRateHundredths = kSampleRateInt * 100;
constexpr double kMinCenter = 31.25;
constexpr double kMaxCenter = 34968.75;
constexpr int kMaxDecRate = 625;
constexpr int kMaxAverage = 256;

// Spectra follow each other no faster than this.
constexpr double kMinSpectrumInterval = 0.1;

// Length of the decimation low-pass in output sample periods: with a Blackman
// window it passes the displayed band (a quarter of the decimated rate either
// side of the centre) and stops what would alias into it.
constexpr int kTapsPerRate = 12;

void putLittleEndian(std::vector<std::uint8_t>& p, std::uint32_t v, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        p.push_back(static_cast<std::uint8_t>((v >> (8 * b)) & 0xFF));
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
    : ring_(kTransformSize), fft_(kTransformSize), work_(kTransformSize), average_(kNumBins), peak_(kNumBins)
{
    designDecimator();
    designWindow();
    restart();
}

void SpectrumAnalyzer::designDecimator()
{
    taps_.clear();
    if (decRate_ > 1) {
        const int length = kTapsPerRate * decRate_ + 1;
        const double mid = (length - 1) / 2.0;
        const double cutoff = 0.5 / decRate_; // cycles per input sample
        double sum = 0;
        for (int k = 0; k < length; ++k) {
            const double x = k - mid;
            const double sinc = x == 0 ? 2 * cutoff : std::sin(kTwoPi * cutoff * x) / (std::numbers::pi * x);
            const double w = 0.42 - 0.5 * std::cos(kTwoPi * k / (length - 1)) + 0.08 * std::cos(2 * kTwoPi * k / (length - 1));
            taps_.push_back(sinc * w);
            sum += taps_.back();
        }
        for (double& t : taps_)
            t /= sum; // unity gain at the centre frequency
    }
}

void SpectrumAnalyzer::designWindow()
{
    windowShape_.resize(kTransformSize);
    for (std::size_t i = 0; i < kTransformSize; ++i) {
        const double a = kTwoPi * double(i) / double(kTransformSize);
        switch (window_) {
        case Blackman: windowShape_[i] = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a); break;
        case Hanning: windowShape_[i] = 0.5 - 0.5 * std::cos(a); break;
        default: windowShape_[i] = 1.0; break;
        }
    }
}

void SpectrumAnalyzer::clearAverage()
{
    averaged_ = 0;
    peakValid_ = false;
}

void SpectrumAnalyzer::restart()
{
    std::fill(ring_.begin(), ring_.end(), std::complex<double>{});
    ringPos_ = 0;
    filled_ = 0;
    sinceLast_ = 0;
    phaseCount_ = 0;
    history_.assign(taps_.empty() ? 0 : taps_.size() - 1, std::complex<double>{});
    clearAverage();
}

bool SpectrumAnalyzer::write(std::string_view hop, double value, double& accepted, int& error)
{
    error = 0;
    if (sameHop(hop, "Spect.Enable")) {
        const bool on = value != 0.0;
        if (on && !enabled_)
            restart();
        enabled_ = on;
        accepted = on ? 1 : 0;
    } else if (sameHop(hop, "Spect.CenterFreq")) {
        centerHundredths_ = std::llround(std::clamp(value, kMinCenter, kMaxCenter) * 100.0);
        accepted = static_cast<double>(centerHundredths_) / 100.0;
        restart();
    } else if (sameHop(hop, "Spect.DecRate")) {
        decRate_ = static_cast<int>(std::clamp<long>(std::lround(value), 1, kMaxDecRate));
        accepted = decRate_;
        designDecimator();
        restart();
    } else if (sameHop(hop, "Spect.WindowType")) {
        window_ = static_cast<int>(std::clamp<long>(std::lround(value), Rectangular, Hanning));
        accepted = window_;
        designWindow();
        clearAverage();
    } else if (sameHop(hop, "Spect.AverageN")) {
        averageN_ = static_cast<int>(std::clamp<long>(std::lround(value), 1, kMaxAverage));
        accepted = averageN_;
        clearAverage();
    } else if (sameHop(hop, "Spect.PeakHold")) {
        const bool on = value != 0.0;
        if (on != peakHold_)
            peakValid_ = false;
        peakHold_ = on;
        accepted = on ? 1 : 0;
    } else if (sameHop(hop, "Spect.ClearPeak")) {
        peakValid_ = false;
        accepted = value;
    } else if (sameHop(hop, "Spect.NumBins") || sameHop(hop, "Spect.ScanCount")) {
        error = kErrorRefused;
    } else {
        return false;
    }
    return true;
}

bool SpectrumAnalyzer::read(std::string_view hop, double& value) const
{
    if (sameHop(hop, "Spect.Enable")) value = enabled_ ? 1 : 0;
    else if (sameHop(hop, "Spect.CenterFreq")) value = static_cast<double>(centerHundredths_) / 100.0;
    else if (sameHop(hop, "Spect.DecRate")) value = decRate_;
    else if (sameHop(hop, "Spect.WindowType")) value = window_;
    else if (sameHop(hop, "Spect.AverageN")) value = averageN_;
    else if (sameHop(hop, "Spect.PeakHold")) value = peakHold_ ? 1 : 0;
    else if (sameHop(hop, "Spect.ClearPeak")) value = 0;
    else if (sameHop(hop, "Spect.NumBins")) value = kNumBins;
    else if (sameHop(hop, "Spect.ScanCount")) value = scanCount_;
    else return false;
    return true;
}

void SpectrumAnalyzer::process(std::int64_t first, const double* volts, std::size_t count, std::vector<Record>& out)
{
    if (!enabled_)
        return;

    // Mix down: multiply by exp(-2 pi i fc n / fs), the phase taken exactly from the sample number.
    const std::int64_t c = centerHundredths_ % kRateHundredths;
    const std::int64_t turns = (c * (first % kRateHundredths)) % kRateHundredths;
    std::complex<double> osc = std::polar(1.0, -kTwoPi * double(turns) / double(kRateHundredths));
    const std::complex<double> step = std::polar(1.0, -kTwoPi * double(c) / double(kRateHundredths));

    auto store = [this](std::complex<double> v) {
        ring_[ringPos_] = v;
        ringPos_ = (ringPos_ + 1) % kTransformSize;
        filled_ = std::min(filled_ + 1, kTransformSize);
    };

    if (taps_.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            store(volts[i] * osc);
            osc *= step;
        }
    } else {
        const std::size_t keep = taps_.size() - 1;
        for (std::size_t i = 0; i < count; ++i) {
            history_.push_back(volts[i] * osc);
            osc *= step;
            if (++phaseCount_ < decRate_)
                continue;
            phaseCount_ = 0;
            // The last taps.size() mixed samples against the (symmetric) taps.
            const std::complex<double>* x = history_.data() + history_.size() - taps_.size();
            double re = 0, im = 0;
            for (std::size_t k = 0; k < taps_.size(); ++k) {
                re += taps_[k] * x[k].real();
                im += taps_[k] * x[k].imag();
            }
            store({re, im});
        }
        history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
    }

    sinceLast_ += static_cast<std::int64_t>(count);
    const std::int64_t interval =
        std::max<std::int64_t>(std::int64_t(kHop) * decRate_, secondsToSamples(kMinSpectrumInterval));
    if (filled_ == kTransformSize && sinceLast_ >= interval) {
        sinceLast_ = 0;
        emitSpectrum(out);
    }
}

// One spectrum record: window type, decimation rate (little-endian), centre in
// hundredths of a hertz (little-endian), then one C31 word per bin (little-endian),
// lowest frequency first. A bin's value is the square of the amplitude the
// windowed transform shows for a sine on that bin (before the window's amplitude
// correction, which the program applies by window type).
void SpectrumAnalyzer::emitSpectrum(std::vector<Record>& out)
{
    for (std::size_t i = 0; i < kTransformSize; ++i)
        work_[i] = ring_[(ringPos_ + i) % kTransformSize] * windowShape_[i];
    fft_.forward(work_.data());

    const double scale = 2.0 / double(kTransformSize);
    const std::size_t firstBin = kTransformSize - kNumBins / 2; // the band's lowest bin, below the centre
    if (averaged_ < averageN_)
        ++averaged_;
    for (std::size_t b = 0; b < kNumBins; ++b) {
        const double p = std::norm(work_[(firstBin + b) % kTransformSize] * scale);
        average_[b] = averaged_ == 1 ? p : average_[b] + (p - average_[b]) / averaged_;
        peak_[b] = peakValid_ ? std::max(peak_[b], average_[b]) : average_[b];
    }
    peakValid_ = true;
    ++scanCount_;

    Record r;
    r.kind = 1;
    std::vector<std::uint8_t>& p = r.payload;
    p.reserve(7 + 4 * kNumBins);
    p.push_back(static_cast<std::uint8_t>(window_));
    putLittleEndian(p, static_cast<std::uint32_t>(decRate_), 2);
    putLittleEndian(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(centerHundredths_)), 4);
    const std::vector<double>& values = peakHold_ ? peak_ : average_;
    for (double v : values)
        putLittleEndian(p, toC31(v), 4);
    out.push_back(std::move(r));
}

} // namespace nksim
