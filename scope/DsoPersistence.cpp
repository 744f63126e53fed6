// cls_DSO: the DSO_SETTINGS and DSO_DATA sections.

#include "PackedArrayText.h"
#include "cls_DSO.h"
#include "SectionText.h"
#include "lMisc.h"

namespace {

using bw::cfg::flag;
using bw::cfg::read;

constexpr int kInt = fil_CfgFile::TypeInteger;
constexpr int kReal = fil_CfgFile::TypeReal;
constexpr int kData = fil_CfgFile::TypeMultiLine;

} // namespace

void cls_DSO::SaveSettings(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    const auto put = [&](const char* key, int type, const QString& value) {
        file->ckelm_AddModifySetting(section, QString::fromLatin1(key), type, value);
    };
    put("TriggerLevel", kReal, lMisc_FormatInvariant(trigLevel_));
    put("TriggerMode", kInt, lMisc_FormatInvariant(trigMode_));
    put("XPos", kReal, lMisc_FormatInvariant(mainXPos_));
    put("TriggerSlope", kInt, lMisc_FormatInvariant(trigSlope_));
    put("TriggerSource", kInt, lMisc_FormatInvariant(trigSource_));
    put("TriggerPos", kReal, lMisc_FormatInvariant(trigPosition_));
    put("HSpanIndex", kInt, lMisc_FormatInvariant(mainHIndex_));
    put("VSpanIndex", kInt, lMisc_FormatInvariant(mainVIndex_));
    put("RunStop", kInt, flag(runStop_));
    put("YPos", kReal, lMisc_FormatInvariant(mainYPos_));
    put("ZoomWinStart", kReal, lMisc_FormatInvariant(zoomStart_));
    put("ZoomWinVSpanIdx", kInt, lMisc_FormatInvariant(zoomVIndex_));
    put("ZoomWinHSpanIdx", kInt, lMisc_FormatInvariant(zoomHIndex_));
    put("ZoomWinYPos", kReal, lMisc_FormatInvariant(zoomYPos_));
    put("ZoomWinOn", kInt, flag(zoomOn_));
    put("CursorMode", kInt, lMisc_FormatInvariant(cursorMode_));
    put("CursorASetTime", kReal, lMisc_FormatInvariant(cursorTime_[0]));
    put("CursorASetVolt", kReal, lMisc_FormatInvariant(cursorLevel_[0]));
    put("CursorBSetTime", kReal, lMisc_FormatInvariant(cursorTime_[1]));
    put("CursorBSetVolt", kReal, lMisc_FormatInvariant(cursorLevel_[1]));
    put("MeasureOn", kInt, flag(measurementsOn_));
    put("WindowLeft", kInt, lMisc_FormatInvariant(windowLeft_));
    put("WindowTop", kInt, lMisc_FormatInvariant(windowTop_));
    put("WindowWidth", kInt, lMisc_FormatInvariant(windowWidth_));
    put("WindowHeight", kInt, lMisc_FormatInvariant(windowHeight_));
    put("WindowLoaded", kInt, flag(windowLoaded_));
}

void cls_DSO::InitSettings(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    const auto real = [&](const char* key, const char* def) { return lMisc_Val(read(file, section, key, kReal, def)); };
    const auto integer = [&](const char* key, const char* def) {
        return static_cast<int>(lMisc_ValInt(read(file, section, key, kInt, def)));
    };
    const auto boolean = [&](const char* key, const char* def) { return lMisc_ValBool(read(file, section, key, kInt, def)); };

    trigLevel_ = real("TriggerLevel", "0");
    trigMode_ = integer("TriggerMode", "1");
    trigSlope_ = integer("TriggerSlope", "1");
    trigSource_ = integer("TriggerSource", "0");
    trigPosition_ = real("TriggerPos", "0");
    mainXPos_ = real("XPos", "0.0");
    mainHIndex_ = integer("HSpanIndex", "0");
    mainVIndex_ = integer("VSpanIndex", "0");
    runStop_ = boolean("RunStop", "0");
    mainYPos_ = real("YPos", "0");
    zoomStart_ = real("ZoomWinStart", "0");
    zoomVIndex_ = integer("ZoomWinVSpanIdx", "0");
    zoomHIndex_ = integer("ZoomWinHSpanIdx", "0");
    zoomYPos_ = real("ZoomWinYPos", "0");
    zoomOn_ = boolean("ZoomWinOn", "0");
    cursorMode_ = integer("CursorMode", "0");
    cursorTime_[0] = real("CursorASetTime", "0");
    cursorLevel_[0] = real("CursorASetVolt", "0");
    cursorTime_[1] = real("CursorBSetTime", "0");
    cursorLevel_[1] = real("CursorBSetVolt", "0");
    measurementsOn_ = boolean("MeasureOn", "0");
    if (mainHIndex_ < 0 || mainHIndex_ >= NumHScaleSettings)
        mainHIndex_ = 0;
    if (mainVIndex_ < 0 || mainVIndex_ >= NumVScaleSettings)
        mainVIndex_ = 0;
    windowLeft_ = integer("WindowLeft", "0");
    windowTop_ = integer("WindowTop", "0");
    windowWidth_ = integer("WindowWidth", "15000");
    windowHeight_ = integer("WindowHeight", "5000");
    windowLoaded_ = boolean("WindowLoaded", "1");
    numHDivisions_ = 10;
    numVDivisions_ = 10;
    capturedTrigTimeSet_ = false;
}

void cls_DSO::SaveSignalData(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    file->ckelm_AddSection(section);
    const auto put = [&](const char* key, int type, const QString& value) {
        file->cfg_InsertNewSetting(section, QString::fromLatin1(key), type, value);
    };
    put("Signal_SRate", kReal, lMisc_FormatInvariant(signalSRate_));
    put("FullSignal_Max", kReal, lMisc_FormatInvariant(fullSignalMax_));
    put("FullSignal_Min", kReal, lMisc_FormatInvariant(fullSignalMin_));
    put("FullSignal_SRate", kReal, lMisc_FormatInvariant(fullSignalSRate_));
    put("Signal", kData, bw::ArrayToHexText(signal_));
    put("FullSignal", kData, bw::ArrayToHexText(fullSignal_));
}

void cls_DSO::LoadSignalData(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    signalSRate_ = lMisc_Val(read(file, section, "Signal_SRate", kReal, ""));
    fullSignalMax_ = lMisc_Val(read(file, section, "FullSignal_Max", kReal, ""));
    fullSignalMin_ = lMisc_Val(read(file, section, "FullSignal_Min", kReal, ""));
    fullSignalSRate_ = lMisc_Val(read(file, section, "FullSignal_SRate", kReal, ""));
    bw::HexTextToSignal(read(file, section, "Signal", kData, ""), signal_);
    bw::HexTextToSignal(read(file, section, "FullSignal", kData, ""), fullSignal_);

    UpdateCursorValues();
    SetMeasurementsOn(measurementsOn_);
    if (view_) {
        view_->NewTraceSignal();
        view_->UpdateCursors();
    }
}
