#pragma once
// A plain measuring side: a sine on the line (frequency, amplitude and offset from
// Sim.Freq, Sim.Ampl, Sim.Offset), captured by the scope and shown by the
// analyzer as one spectral line. The simulator uses it when it is built without
// the signal engine.

#include "Instrument.h"

#include <map>
#include <string>

namespace nksim {

class SineInstrument : public Instrument {
public:
    SineInstrument();
    bool write(const std::string& hop, double value, double& accepted, int& error) override;
    bool read(const std::string& hop, double& value) override;
    void run(std::uint64_t nowUs, std::vector<Record>& out) override;

private:
    double& at(const char* name) { return values_.at(name); }
    double volts(double t) const;
    Record scopeRecord(bool newCapture, double start, double width);
    Record spectrumRecord();

    std::map<std::string, double> values_;   // by upper-case name
    std::uint64_t nowUs_ = 0;
    std::uint64_t nextCaptureUs_ = 0;
    std::uint64_t nextSpectrumUs_ = 0;
    bool windowRequested_ = false;
    bool captured_ = false;
};

// The unit's C3x floating-point word for a value of 0 or more.
std::uint32_t toC31(float value);

} // namespace nksim
