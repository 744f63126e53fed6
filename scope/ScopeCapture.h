#pragma once
// One oscilloscope capture as the unit delivered it, with the settings it was
// taken with: what the capture history keeps, a recording stores, the CSV export
// and the line decoder read. cls_DSO tells its capture listeners of every new
// capture from the unit, of the data of a loaded configuration file and of a
// capture shown again from the history.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bw {

// The scope settings a capture was taken with (the main view).
struct ScopeCaptureSettings {
    int hSpanIndex = 0;
    int vSpanIndex = 0;
    double xPos = 0;  // seconds, left edge of the view relative to the trigger instant
    double yPos = 0;  // volts at the view's centre
    double trigLevel = 0;
    double trigPosition = 0;
    int trigMode = 1;
    int trigSlope = 1;
    int trigSource = 0;

    bool operator==(const ScopeCaptureSettings&) const = default;
};

struct ScopeCapture {
    static constexpr double kBaseRate = 78125.0;               // unit samples per second
    static constexpr double kVoltsPerCount = 0.00018990263601922;

    std::vector<std::int16_t> counts; // the samples, in the unit's counts
    int decimation = 1;               // every decimation-th sample of the unit's input
    double triggerTime = 0;           // seconds from the capture's start to the trigger instant
    double windowStart = 0;           // seconds from the capture's start to the first sample
    ScopeCaptureSettings settings;

    double SampleRate() const { return kBaseRate / decimation; }
    double Volts(std::size_t i) const { return counts[i] * kVoltsPerCount; }
    // Seconds of sample i from the trigger instant, as the scope's time axis shows it.
    double TimeOf(std::size_t i) const
    {
        return windowStart - triggerTime + static_cast<double>(i) / SampleRate();
    }
    // The count nearest to `volts`, limited to the 16-bit range.
    static std::int16_t CountOf(double volts);

    bool operator==(const ScopeCapture&) const = default;
};

// Where a capture comes from.
enum class CaptureOrigin {
    Live,    // a new capture from the unit
    Loaded,  // the data of a configuration file just loaded
    History, // a kept capture shown again (history or recording)
};

class ScopeCaptureListener {
public:
    virtual ~ScopeCaptureListener() = default;
    virtual void ScopeCaptured(const ScopeCapture& capture, CaptureOrigin origin) = 0;
    // The display left the history state: the scope runs again, its trace was
    // cleared or a configuration file's data replaced it.
    virtual void ScopeHistoryLeft() {}
};

} // namespace bw
