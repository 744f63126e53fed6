#pragma once
// The unit's data records decoded as the program decodes them, from the bytes
// that follow the sequence number and the record kind.

#include <cstdint>
#include <vector>

namespace simsignal {

inline constexpr double kRate = 78125.0;
inline constexpr double kVoltsPerCount = 0.00018990263601922;

struct ScopeRecord {
    int decimation = 0;
    bool newCapture = false;
    std::int32_t trigger = 0;
    std::vector<double> volts;
};

ScopeRecord decodeScope(const std::vector<std::uint8_t>& payload);

// A spectrum record with the levels the program shows (dBV).
struct SpectrumRecord {
    int window = 0;
    int decimation = 0;
    double center = 0;
    std::vector<double> dbv;
    double binWidth() const { return 78125.0 / (2048.0 * decimation); }
    double frequency(std::size_t i) const { return center - double(dbv.size()) * binWidth() / 2 + double(i) * binWidth(); }
};

SpectrumRecord decodeSpectrum(const std::vector<std::uint8_t>& payload);

// The program's refinement of the trigger instant between samples k - 1 and k, in samples.
double triggerSamples(const ScopeRecord& r, double level);

} // namespace simsignal
