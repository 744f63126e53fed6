#pragma once
// What the general settings tell an instrument window (oscilloscope or spectrum
// analyzer): the shared colours changed, a filter is on, the input clips.

namespace bw {

class InstrumentView {
public:
    enum class Kind { Scope, Spectrum, Other };

    virtual ~InstrumentView() = default;
    virtual Kind kind() const = 0;

    // Re-reads the display colours from the general settings and repaints.
    virtual void RefreshScopeColours() = 0;
    // Shows or hides the window's "filter on" indicator.
    virtual void IsFilterEnabled(bool enabled) = 0;
    // Shows or hides the clipping warning.
    virtual void IsClipping(bool clipping) = 0;
};

} // namespace bw
