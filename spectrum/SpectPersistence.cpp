// cls_SpectAna: the SPECT_SETTINGS and SPECT_DATA sections.

#include "PackedArrayText.h"
#include "cls_SpectAna.h"
#include "SectionText.h"
#include "lMisc.h"

namespace {

using bw::cfg::flag;
using bw::cfg::read;

constexpr int kInt = fil_CfgFile::TypeInteger;
constexpr int kReal = fil_CfgFile::TypeReal;
constexpr int kData = fil_CfgFile::TypeMultiLine;

} // namespace

void cls_SpectAna::SaveSettings(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    const auto put = [&](const char* key, int type, const QString& value) {
        file->ckelm_AddModifySetting(section, QString::fromLatin1(key), type, value);
    };
    put("Enabled", kInt, flag(enable_));
    put("CenterF", kReal, lMisc_FormatInvariant(centerFreq_));
    put("Decrate", kInt, lMisc_FormatInvariant(decrate_));
    put("PeakHoldOn", kInt, flag(peakHoldOn_));
    put("Vref", kReal, lMisc_FormatInvariant(vref_));
    put("Decindex", kInt, lMisc_FormatInvariant(decIndex_));
    put("VSpanIndex", kInt, lMisc_FormatInvariant(vSpanIndex_));
    put("WindowType", kInt, lMisc_FormatInvariant(windowType_));
    put("CurorsOn", kInt, flag(cursorsOn_));
    put("CursorAFreq", kReal, lMisc_FormatInvariant(cursorFreq_[0]));
    put("CursorBFreq", kReal, lMisc_FormatInvariant(cursorFreq_[1]));
    put("AverageEnable", kInt, flag(averageEnable_));
    put("AverageN", kInt, lMisc_FormatInvariant(averageN_));
    put("MaxFindOn", kInt, flag(maxFindOn_));
    put("WindowLeft", kInt, lMisc_FormatInvariant(windowLeft_));
    put("WindowTop", kInt, lMisc_FormatInvariant(windowTop_));
    put("WindowWidth", kInt, lMisc_FormatInvariant(windowWidth_));
    put("WindowHeight", kInt, lMisc_FormatInvariant(windowHeight_));
    put("WindowLoaded", kInt, flag(visible_));
}

void cls_SpectAna::InitSettings(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    const auto real = [&](const char* key, const char* def) { return lMisc_Val(read(file, section, key, kReal, def)); };
    const auto integer = [&](const char* key, const char* def) {
        return static_cast<int>(lMisc_ValInt(read(file, section, key, kInt, def)));
    };
    const auto boolean = [&](const char* key, const char* def) { return lMisc_ValBool(read(file, section, key, kInt, def)); };

    enable_ = boolean("Enabled", "0");
    centerFreq_ = real("CenterF", "17000");
    decrate_ = integer("Decrate", "1");
    peakHoldOn_ = boolean("PeakHoldOn", "0");
    vref_ = real("Vref", "0");
    decIndex_ = integer("Decindex", "14");
    vSpanIndex_ = integer("VSpanIndex", "5");
    windowType_ = integer("WindowType", "1");
    cursorsOn_ = boolean("CurorsOn", "0");
    cursorFreq_[0] = real("CursorAFreq", "0");
    cursorFreq_[1] = real("CursorBFreq", "0");
    averageEnable_ = boolean("AverageEnable", "0");
    averageN_ = integer("AverageN", "10");
    maxFindOn_ = boolean("MaxFindOn", "0");
    windowLeft_ = integer("WindowLeft", "0");
    windowTop_ = integer("WindowTop", "0");
    windowWidth_ = integer("WindowWidth", "15000");
    windowHeight_ = integer("WindowHeight", "5000");
    visible_ = boolean("WindowLoaded", "1");
}

void cls_SpectAna::SaveSignalData(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    file->ckelm_AddSection(section);
    const auto put = [&](const char* key, int type, const QString& value) {
        file->cfg_InsertNewSetting(section, QString::fromLatin1(key), type, value);
    };
    put("Signal_BinSize", kReal, lMisc_FormatInvariant(binWidth_));
    put("Signal_Center", kReal, lMisc_FormatInvariant(signalCenter_));
    put("Signal_Average", kReal, lMisc_FormatInvariant(averageLevel_));
    put("Signal", kData, bw::ArrayToHexText(spectrum_));
    put("Signal_Linear", kData, bw::ArrayToHexText(linear_));
}

void cls_SpectAna::LoadSignalData(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    binWidth_ = lMisc_Val(read(file, section, "Signal_BinSize", kReal, ""));
    signalCenter_ = lMisc_Val(read(file, section, "Signal_Center", kReal, ""));
    averageLevel_ = lMisc_Val(read(file, section, "Signal_Average", kReal, ""));
    bw::HexTextToSignal(read(file, section, "Signal", kData, ""), spectrum_);
    bw::HexTextToVector(read(file, section, "Signal_Linear", kData, ""), linear_);
    // The band-power sum walks both tables together: keep them the same length.
    linear_.resize(spectrum_.size(), 0.0);
}
