// cls_DSO: the DSO_SETTINGS and DSO_DATA sections.

#include "PackedArrayText.h"
#include "SectionText.h"
#include "cls_DSO.h"

void cls_DSO::SaveSettings(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    // Key names differ from the member names (XPos for mainXPos_, cursors A and B for index 0 and
    // 1), and InitSettings must read the same keys; window_ appends its own keys after these.
    auto out = bw::cfg::SectionWriter::settings(*file, section);
    out.real("TriggerLevel", trigLevel_);
    out.integer("TriggerMode", trigMode_);
    out.real("XPos", mainXPos_);
    out.integer("TriggerSlope", trigSlope_);
    out.integer("TriggerSource", trigSource_);
    out.real("TriggerPos", trigPosition_);
    out.integer("HSpanIndex", mainHIndex_);
    out.integer("VSpanIndex", mainVIndex_);
    out.flag("RunStop", runStop_);
    out.real("YPos", mainYPos_);
    out.real("ZoomWinStart", zoomStart_);
    out.integer("ZoomWinVSpanIdx", zoomVIndex_);
    out.integer("ZoomWinHSpanIdx", zoomHIndex_);
    out.real("ZoomWinYPos", zoomYPos_);
    out.flag("ZoomWinOn", zoomOn_);
    out.integer("CursorMode", cursorMode_);
    out.real("CursorASetTime", cursorTime_[0]);
    out.real("CursorASetVolt", cursorLevel_[0]);
    out.real("CursorBSetTime", cursorTime_[1]);
    out.real("CursorBSetVolt", cursorLevel_[1]);
    out.flag("MeasureOn", measurementsOn_);
    window_.save(out);
}

void cls_DSO::InitSettings(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    bw::cfg::SectionReader in(*file, section);
    // Defaults are given as text and apply when a key is missing; keys are looked up by name, so
    // the read order need not match the write order.
    trigLevel_ = in.real("TriggerLevel", "0");
    trigMode_ = in.integer("TriggerMode", "1");
    trigSlope_ = in.integer("TriggerSlope", "1");
    trigSource_ = in.integer("TriggerSource", "0");
    trigPosition_ = in.real("TriggerPos", "0");
    mainXPos_ = in.real("XPos", "0.0");
    mainHIndex_ = in.integer("HSpanIndex", "0");
    mainVIndex_ = in.integer("VSpanIndex", "0");
    runStop_ = in.flag("RunStop", "0");
    mainYPos_ = in.real("YPos", "0");
    zoomStart_ = in.real("ZoomWinStart", "0");
    zoomVIndex_ = in.integer("ZoomWinVSpanIdx", "0");
    zoomHIndex_ = in.integer("ZoomWinHSpanIdx", "0");
    zoomYPos_ = in.real("ZoomWinYPos", "0");
    zoomOn_ = in.flag("ZoomWinOn", "0");
    cursorMode_ = in.integer("CursorMode", "0");
    cursorTime_[0] = in.real("CursorASetTime", "0");
    cursorLevel_[0] = in.real("CursorASetVolt", "0");
    cursorTime_[1] = in.real("CursorBSetTime", "0");
    cursorLevel_[1] = in.real("CursorBSetVolt", "0");
    measurementsOn_ = in.flag("MeasureOn", "0");
    // An index outside its scale table falls back to 0, e.g. a stored HSpanIndex equal to
    // NumHScaleSettings becomes 0.
    if (mainHIndex_ < 0 || mainHIndex_ >= NumHScaleSettings)
        mainHIndex_ = 0;
    if (mainVIndex_ < 0 || mainVIndex_ >= NumVScaleSettings)
        mainVIndex_ = 0;
    window_.load(in);
    // Not stored: every load sets 10 by 10 divisions and marks the captured trigger time as unset.
    numHDivisions_ = 10;
    numVDivisions_ = 10;
    capturedTrigTimeSet_ = false;
}

void cls_DSO::SaveSignalData(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    // Sample rates and the full signal's range as numbers, then both signals as packed hex text
    // with two rows, x before y.
    auto out = bw::cfg::SectionWriter::newSection(*file, section);
    out.real("Signal_SRate", signalSRate_);
    out.real("FullSignal_Max", fullSignalMax_);
    out.real("FullSignal_Min", fullSignalMin_);
    out.real("FullSignal_SRate", fullSignalSRate_);
    out.data("Signal", bw::ArrayToHexText(signal_));
    out.data("FullSignal", bw::ArrayToHexText(fullSignal_));
}

void cls_DSO::LoadSignalData(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    bw::cfg::SectionReader in(*file, section);
    signalSRate_ = in.real("Signal_SRate");
    fullSignalMax_ = in.real("FullSignal_Max");
    fullSignalMin_ = in.real("FullSignal_Min");
    fullSignalSRate_ = in.real("FullSignal_SRate");
    // A text that does not decode as a two-row array leaves that signal as it was, since
    // HexTextToSignal returns false before touching it.
    bw::HexTextToSignal(in.data("Signal"), signal_);
    bw::HexTextToSignal(in.data("FullSignal"), fullSignal_);
    LeaveHistory();

    // Cursor values, measurements and the view are refreshed only after both arrays are in place.
    UpdateCursorValues();
    SetMeasurementsOn(measurementsOn_);
    if (view_) {
        view_->NewTraceSignal();
        view_->UpdateCursors();
    }
    // Listeners hear of the loaded capture, marked as Loaded, only when there are listeners and
    // the capture has counts.
    if (!listeners_.empty()) {
        const bw::ScopeCapture capture = loadedCapture();
        if (!capture.counts.empty())
            notifyCaptured(capture, bw::CaptureOrigin::Loaded);
    }
}
