#pragma once
// The measuring side of the simulated NK-4630: the telephone line (a chosen
// scene), the input converter with its clipping indicator, the input filters,
// the oscilloscope and the spectrum analyzer, all running from one sample clock
// of 78125 samples per second. It owns the DSO.*, Spect.*, Filter.*, Inst.* and
// Sim.* parameters; the unit's identification is the protocol side's.

#include "InputFilters.h"
#include "Instrument.h"
#include "LineScene.h"
#include "ScopeAcquisition.h"
#include "SpectrumAnalyzer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nksim {

class SignalEngine final : public Instrument {
public:
    SignalEngine();

    bool write(const std::string& hop, double value, double& accepted, int& error) override;
    bool read(const std::string& hop, double& value) override;
    void run(std::uint64_t nowUs, std::vector<Record>& out) override;

    // Input samples taken since the unit started.
    std::int64_t samplesTaken() const { return next_; }

private:
    void takeBlock(std::size_t count, std::vector<Record>& out);

    LineScene line_;
    InputFilters filters_;
    ScopeAcquisition scope_;
    SpectrumAnalyzer spectrum_;

    std::int64_t next_ = 0;                // sample number of the next sample to take
    std::int64_t lastClip_ = -1;           // sample number of the last clipped sample, -1 for none
    double peak_ = 0.0;                    // level meters over the last metering interval, in volts
    double rms_ = 0.0;
    double meterPeak_ = 0.0;               // the interval being metered
    double meterSquares_ = 0.0;
    std::int64_t meterCount_ = 0;
    std::uint8_t digital_ = 0;             // digital inputs at the last sample

    std::vector<double> volts_;
    std::vector<std::uint8_t> digitalBlock_;
    std::vector<std::int16_t> counts_;
};

} // namespace nksim
