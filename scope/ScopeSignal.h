#pragma once
// The oscilloscope's signal routines: Lagrange interpolation, the 4x resampling
// of undecimated captures and the automatic measurements (frequency,
// peak-to-peak, mean and AC RMS, also over whole periods).

#include <QString>

#include <vector>

namespace bw::scope {

// Value at the fractional position x by Lagrange interpolation over up to five
// neighbouring samples (fewer near the ends). Whole positions return the sample.
double InterpolateSample(const std::vector<double>& samples, double x, int numPoints = 5);

// Resamples `in` by newRate / oldRate with InterpolateSample. False for a rate of 0
// or less (with errString set) and when the output would have no samples (errString
// untouched). An input of N samples and ratio 4 gives 4N - 7 samples.
bool ConvertWAVSampleRate(const std::vector<double>& in, double oldRate, double newRate,
                          std::vector<double>& out, QString& errString);

// Rising zero crossings (hysteresis +/-0.0001 V) as fractional sample positions.
// Entry 0 is a placeholder; crossings start at index 1.
std::vector<double> FindZeroCrossings(const std::vector<double>& samples);

struct Peaks {
    double max = 0;
    double min = 0;
    double peakToPeak = 0;
};
Peaks FindPeaks(const std::vector<double>& samples, int first, int last);

// Mean and AC RMS between the real positions a < b (edge samples weighted by
// their share). False when the positions lie outside the array or span nothing.
bool ComputeMeanAndRms(const std::vector<double>& samples, double a, double b,
                       double& mean, double& rms);

enum MeasureKind {
    Frequency = 1,
    PeakToPeak = 2,
    Maximum = 3,
    Minimum = 4,
    Mean = 5,
    CycleMean = 6,
    Rms = 7,
    CycleRms = 8,
};

// One measurement over samples first..last at the given sample rate. Returns
// whether it could be made; `result` is set only then.
bool MeasureSignal(int kind, const std::vector<double>& samples, double sampleRate,
                   double first, double last, double& result);

} // namespace bw::scope
