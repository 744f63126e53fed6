#pragma once
// The spectrum-analyzer window as its model sees it. cls_SpectAna calls these
// after a change; with no window linked it calls nothing.

#include "InstrumentView.h"

namespace bw {

class SpectrumView : public InstrumentView {
public:
    Kind kind() const override { return Kind::Spectrum; }

    virtual void RunStop(bool running) = 0;
    virtual void CenterFreq(double hz) = 0;
    virtual void HSpanIndex(int decIndex) = 0;
    virtual void VSpanIndex(int index) = 0;
    virtual void Vref(double dbv) = 0;
    virtual void FFTWindowType(int type) = 0;
    virtual void PeakHoldOn(bool on) = 0;
    virtual void AverageEnable(bool on) = 0;
    virtual void CursorsOn(bool on) = 0;
    virtual void MaxFindOn(bool on) = 0;
    // Refreshes the scale texts (span, centre, reference, averaging).
    virtual void UpdateScaleSettings() = 0;
    virtual void UpdateCursors() = 0;
    // A new spectrum arrived (or the data were cleared): repaint the trace.
    virtual void NewTrace() = 0;
    // Forwarded system update tick.
    virtual void UpdateTick() = 0;
    virtual void Visible(bool show) = 0;
};

} // namespace bw
