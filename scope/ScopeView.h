#pragma once
// The oscilloscope window as its model sees it. cls_DSO calls these after a
// change; with no window linked it calls nothing.

#include "InstrumentView.h"

namespace bw {

class ScopeView : public InstrumentView {
public:
    Kind kind() const override { return Kind::Scope; }

    virtual void TrigSource(int source) = 0;
    virtual void TrigSlope(int slope) = 0;
    virtual void TrigMode(int mode) = 0;
    virtual void TrigLevel(double volts) = 0;
    virtual void ShowTrigLine(bool show) = 0;
    virtual void RunStop(bool running) = 0;
    virtual void TriggerState(int state) = 0;
    virtual void HSpanIndex(int index) = 0;
    virtual void VSpanIndex(int index) = 0;
    virtual void XPos(double seconds) = 0;
    virtual void IsZoomWindowOn(bool on) = 0;
    virtual void CursorMode(int mode) = 0;
    virtual void MeasurementsOn(bool on) = 0;
    // The trigger position changed: place the trigger marker and the controls.
    virtual void PositionScreenControls() = 0;
    virtual void UpdateScaleDisplay() = 0;
    virtual void UpdateCursors() = 0;
    virtual void UpdateMeasurements() = 0;
    virtual void NewTraceSignal() = 0;
    virtual void ClearScopeTrace() = 0;
    virtual void Visible(bool show) = 0;
};

} // namespace bw
