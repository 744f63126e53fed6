#pragma once
// The unit's spectrum analyzer: the input mixed down around Spect.CenterFreq,
// low-pass filtered and decimated by Spect.DecRate, a 2048-point windowed
// transform every 512 decimated samples (at most ten a second: each one is
// sent), averaging, peak hold, and a spectrum record of the 1024 bins that span
// the band.

#include "Fft.h"
#include "Instrument.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nksim {

class SpectrumAnalyzer {
public:
    static constexpr std::size_t kTransformSize = 2048;
    static constexpr std::size_t kNumBins = 1024;
    static constexpr std::size_t kHop = 512;

    enum Window { Rectangular = 0, Blackman = 1, Hanning = 2 };

    SpectrumAnalyzer();

    bool write(std::string_view hop, double value, double& accepted, int& error);
    bool read(std::string_view hop, double& value) const;

    // The next block of the filtered input (volts); `first` is the sample number
    // of its first sample.
    void process(std::int64_t first, const double* volts, std::size_t count, std::vector<Record>& out);

    bool enabled() const { return enabled_; }

private:
    void restart();
    void clearAverage();
    void designDecimator();
    void designWindow();
    void emitSpectrum(std::vector<Record>& out);

    // Settings.
    bool enabled_ = false;
    std::int64_t centerHundredths_ = 1700000; // 17000 Hz
    int decRate_ = 1;
    int window_ = Blackman;
    int averageN_ = 1;
    bool peakHold_ = false;

    // Mixing and decimation.
    std::vector<double> taps_;                    // low-pass before decimation, empty at rate 1
    std::vector<std::complex<double>> history_;   // mixed input: the last taps - 1 samples, then the block
    std::int64_t phaseCount_ = 0;                 // input samples since the last decimated output
    std::vector<std::complex<double>> ring_;      // the last kTransformSize decimated samples
    std::size_t ringPos_ = 0;
    std::size_t filled_ = 0;                      // decimated samples since the last restart (capped)
    std::int64_t sinceLast_ = 0;                  // input samples since the last spectrum

    // Transform, averaging and peak hold.
    Fft fft_;
    std::vector<double> windowShape_;
    std::vector<std::complex<double>> work_;
    std::vector<double> average_;
    std::vector<double> peak_;
    int averaged_ = 0;
    bool peakValid_ = false;
    std::uint32_t scanCount_ = 0;
};

} // namespace nksim
