#pragma once
// The unit's oscilloscope: a trigger on the input or on a digital input, a
// capture of DSO.HSpan seconds around the trigger kept in memory, new-capture
// records while running and window records answering DSO.WindowStart and
// DSO.WindowWidth over the kept capture.

#include "Instrument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nksim {

class ScopeAcquisition {
public:
    enum State { Stopped = 0, Buffering = 1, Armed = 2, Triggered = 3, Complete = 4 };
    enum Mode { Auto = 0, Normal = 1, Single = 2 };
    enum Source { Analog = 0, DigitalA = 1, DigitalB = 2 };

    // Longest block process() takes at once.
    static constexpr std::size_t kMaxBlock = 4096;

    ScopeAcquisition();

    bool write(std::string_view hop, double value, double& accepted, int& error);
    bool read(std::string_view hop, double& value) const;

    // The next block of the filtered input in counts and of the digital inputs;
    // `first` is the sample number of the block's first sample.
    void process(std::int64_t first, const std::int16_t* counts, const std::uint8_t* digital, std::size_t count,
                 std::vector<Record>& out);

    // Answers the window request written since the last call, if any.
    void serveWindowRequest(std::vector<Record>& out);

    bool running() const { return state_ != Stopped; }

private:
    void layout();
    void relayout();
    void restart(std::int64_t from);
    bool isTrigger(std::int64_t n) const;
    std::int16_t sampleAt(std::int64_t n) const;
    void completeCapture(std::vector<Record>& out);
    void emit(std::int64_t start, std::int64_t width, bool newCapture, std::vector<Record>& out);

    // Settings.
    int source_ = Analog;
    int slope_ = 1;
    int mode_ = Normal;
    int levelCounts_ = 0;
    double position_ = 0.0;
    double holdoff_ = 0.0;
    double span_ = 0.012;
    int numPts_ = 2048;

    // Capture layout from span and position (samples at the base rate).
    std::int64_t captureLen_ = 0;
    std::int64_t pre_ = 0;

    // Acquisition.
    State state_ = Stopped;
    std::int64_t next_ = 0;         // sample number of the next sample to arrive
    std::int64_t bufferStart_ = 0;  // first sample that counts towards the pre-trigger buffer
    std::int64_t holdoffUntil_ = 0; // no trigger before this sample
    std::int64_t searchFrom_ = 0;
    std::int64_t autoAt_ = 0;
    std::int64_t trigAt_ = 0;
    std::vector<std::int16_t> ring_;
    std::vector<std::uint8_t> digitalRing_;

    // The kept capture and the window last sent from it.
    std::vector<std::int16_t> capture_;
    std::int64_t capturePre_ = 0;
    double windowStart_ = 0.0;
    double windowWidth_ = 0.0;
    int lastDecimation_ = 1;
    bool windowRequested_ = false;
    double requestStart_ = 0.0;
    double requestWidth_ = 0.0;
};

} // namespace nksim
