// cls_SpectAna: the SPECT_SETTINGS and SPECT_DATA sections.

#include "PackedArrayText.h"
#include "SectionText.h"
#include "cls_SpectAna.h"

// Pairs with InitSettings, which reads the same keys back, so a key spelled differently in one of
// the two (such as "CurorsOn" or "Decindex") would load its default instead of the saved value.
void cls_SpectAna::SaveSettings(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    auto out = bw::cfg::SectionWriter::settings(*file, section);
    out.flag("Enabled", enable_);
    out.real("CenterF", centerFreq_);
    out.integer("Decrate", decrate_);
    out.flag("PeakHoldOn", peakHoldOn_);
    out.real("Vref", vref_);
    out.integer("Decindex", decIndex_);
    out.integer("VSpanIndex", vSpanIndex_);
    out.integer("WindowType", windowType_);
    out.flag("CurorsOn", cursorsOn_);
    out.real("CursorAFreq", cursorFreq_[0]);
    out.real("CursorBFreq", cursorFreq_[1]);
    out.flag("AverageEnable", averageEnable_);
    out.integer("AverageN", averageN_);
    out.flag("MaxFindOn", maxFindOn_);
    // The window state goes into the same section, and InitSettings reads it back with
    // window_.load from the same reader.
    window_.save(out);
}

// This only fills the fields; nothing is sent to the unit here. Each key has a default text:
// Decindex "14" is the last kDecTable entry, rate 1, which agrees with the Decrate default "1",
// and the centre defaults to "17000".
void cls_SpectAna::InitSettings(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    bw::cfg::SectionReader in(*file, section);
    enable_ = in.flag("Enabled", "0");
    centerFreq_ = in.real("CenterF", "17000");
    decrate_ = in.integer("Decrate", "1");
    peakHoldOn_ = in.flag("PeakHoldOn", "0");
    vref_ = in.real("Vref", "0");
    decIndex_ = in.integer("Decindex", "14");
    vSpanIndex_ = in.integer("VSpanIndex", "5");
    windowType_ = in.integer("WindowType", "1");
    cursorsOn_ = in.flag("CurorsOn", "0");
    cursorFreq_[0] = in.real("CursorAFreq", "0");
    cursorFreq_[1] = in.real("CursorBFreq", "0");
    averageEnable_ = in.flag("AverageEnable", "0");
    averageN_ = in.integer("AverageN", "10");
    maxFindOn_ = in.flag("MaxFindOn", "0");
    window_.load(in);
}

// Stores the trace as received: the bin width and centre give the frequency axis, and the dB table
// and linear table are written as hex text.
void cls_SpectAna::SaveSignalData(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    auto out = bw::cfg::SectionWriter::newSection(*file, section);
    out.real("Signal_BinSize", binWidth_);
    out.real("Signal_Center", signalCenter_);
    out.real("Signal_Average", averageLevel_);
    out.data("Signal", bw::ArrayToHexText(spectrum_));
    out.data("Signal_Linear", bw::ArrayToHexText(linear_));
}

void cls_SpectAna::LoadSignalData(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    bw::cfg::SectionReader in(*file, section);
    binWidth_ = in.real("Signal_BinSize");
    signalCenter_ = in.real("Signal_Center");
    averageLevel_ = in.real("Signal_Average");
    // The dB table is read as a signal and the linear table as a plain vector, so a file can give
    // them different lengths.
    bw::HexTextToSignal(in.data("Signal"), spectrum_);
    bw::HexTextToVector(in.data("Signal_Linear"), linear_);
    // The band-power sum walks both tables together: keep them the same length.
    linear_.resize(spectrum_.size(), 0.0);
}
