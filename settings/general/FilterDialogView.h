#pragma once
// The filter dialog as the general settings see it: each call shows a value the
// settings object now holds.

namespace bw {

class FilterDialogView {
public:
    virtual ~FilterDialogView() = default;
    virtual void Filt_60_Enabled(bool on) = 0;
    virtual void Filt_50_Enabled(bool on) = 0;
    virtual void Filt_BW_Enabled(bool on) = 0;
    // Selects the type (1..12), refreshes both frequency boxes and the rows.
    virtual void Filt_BW_Type(int type) = 0;
    // Frequencies in Hz; the dialog shows them rounded to whole hertz.
    virtual void Filt_BW_HighFreq(double hz) = 0;
    virtual void Filt_BW_LowFreq(double hz) = 0;
};

} // namespace bw
