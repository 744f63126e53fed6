#pragma once
// One spectrum as the unit delivered it, with the analyzer settings it was taken
// with: what the capture history keeps, a recording stores and the CSV export
// reads. cls_SpectAna tells its capture listeners of every spectrum from the unit
// and of a spectrum shown again from the history.

#include "ScopeCapture.h" // CaptureOrigin

#include <vector>

namespace bw {

struct SpectrumCaptureSettings {
    double centerFreq = 0; // Hz, the setting (the received spectrum says its own)
    int decIndex = 0;
    int vSpanIndex = 0;
    double vref = 0;       // dBV
    int windowType = 1;
    bool peakHold = false;
    bool average = false;
    int averageN = 1;

    bool operator==(const SpectrumCaptureSettings&) const = default;
};

struct SpectrumCapture {
    std::vector<float> values; // the unit's bin values (C31 words converted), lowest bin first
    int decimation = 1;
    double centerFreq = 0;     // Hz, the centre of the received spectrum
    int windowType = 0;        // as the unit applied it
    SpectrumCaptureSettings settings;

    bool operator==(const SpectrumCapture&) const = default;
};

class SpectrumCaptureListener {
public:
    virtual ~SpectrumCaptureListener() = default;
    virtual void SpectrumCaptured(const SpectrumCapture& capture, CaptureOrigin origin) = 0;
    // The display left the history state (the analyzer runs again or its data were cleared).
    virtual void SpectrumHistoryLeft() {}
};

} // namespace bw
