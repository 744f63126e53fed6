#pragma once
// The digital oscilloscope's model: every scope setting, mirrored on the unit as
// DSO.* HOPs, the two span tables, the received signal buffers with their zoom
// view, the cursors and the automatic measurements, and persistence in the
// DSO_SETTINGS and DSO_DATA sections.
//
// Works without a window (notifications are skipped) and without a unit (setters
// store the requested value; only starting the scope is refused).

#include "KelmClients.h"
#include "ScopeCapture.h"
#include "ScopeView.h"
#include "SignalArray.h"
#include "UnitLink.h"
#include "WindowPlacement.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class fil_CfgFile;
class cls_GeneralSettings;

class cls_DSO : public bw::ScopeRecordReceiver {
public:
    static constexpr double kBaseRate = 78125.0;          // unit samples per second
    static constexpr double kVoltsPerCount = 0.00018990263601922;
    static constexpr int NumHScaleSettings = 12;
    static constexpr int NumVScaleSettings = 8;

    cls_DSO();

    // ---- links ----
    void LinkCommObject(bw::UnitLink* comm) { comm_ = comm; }
    void UnlinkCommObject() { comm_ = nullptr; }
    void LinkForm(bw::ScopeView* view) { view_ = view; }
    void UnlinkForm() { view_ = nullptr; }
    // The general settings, read for AlwaysLaunchDSO when the settings are pushed.
    void LinkSettings(const cls_GeneralSettings* settings) { settings_ = settings; }

    // ---- trigger and run state (unit-backed) ----
    int TrigSource() const { return trigSource_; }
    void SetTrigSource(int source);
    int TrigSlope() const { return trigSlope_; }
    void SetTrigSlope(int slope);
    int TrigMode() const { return trigMode_; }
    void SetTrigMode(int mode);
    double TrigLevel() const { return trigLevel_; }
    void SetTrigLevel(double volts);
    double TrigPosition() const { return trigPosition_; }
    void SetTrigPosition(double fraction);
    bool RunStop() const { return runStop_; }
    void SetRunStop(bool run);
    double PreCapTime() const { return preCapTime_; }
    int State() const { return state_; }

    // ---- spans and positions of the active view (zoom set while zoomed) ----
    double HorizontalSpan() const;
    void SetHorizontalSpan(double seconds); // always the main span
    double VerticalSpan();
    void SetVerticalSpan(double volts);
    int HSpanIndex() const { return zoomOn_ ? validH(zoomHIndex_) : mainHIndex_; }
    void SetHSpanIndex(int index);
    int VSpanIndex() const { return zoomOn_ ? validV(zoomVIndex_) : mainVIndex_; }
    void SetVSpanIndex(int index);
    int BGHSpanIndex() const { return mainHIndex_; }
    void SetClosestHSpan(double seconds);
    double XPos() const { return zoomOn_ ? zoomStart_ : mainXPos_; }
    void SetXPos(double seconds);
    double YPos() const { return zoomOn_ ? zoomYPos_ : mainYPos_; }
    void SetYPos(double volts);

    static double HSpanTable(int index);
    static double VSpanTable(int index);
    int NumHDivisions() const { return numHDivisions_; }
    int NumVDivisions() const { return numVDivisions_; }
    double DisplayHGridWidth() const { return HorizontalSpan() / numHDivisions_; }
    double DisplayVGridWidth() { return VerticalSpan() / numVDivisions_; }

    // ---- zoom window ----
    bool IsZoomWindowOn() const { return zoomOn_; }
    void SetIsZoomWindowOn(bool on);
    double ZoomWindowStart() const { return zoomStart_; }
    double ZoomWindowWidth() const { return HSpanTable(validH(zoomHIndex_)); }
    double ZoomWindowYPos() const { return zoomYPos_; }
    static constexpr double ZoomWindowPercentHeight() { return 0.2; }
    void ZoomIn(double startTime, double stopTime, double startVolt, double stopVolt);
    void ZoomOut(double time, double voltage);

    // ---- acquisition ----
    double TriggerTime() const;
    bool ShowTrigLine() const { return trigLineCountdown_ > 0; }
    bool ShowTriggerLevelLine() const { return trigLineCountdown_ > 0; }
    int NumPacketPoints();
    void SetNumPacketPoints(int points);
    void UpdateScopeSamples(const std::vector<double>& samples, int decrate, bool isNewCapture,
                            std::int32_t trigIdx, std::uint8_t seqNum) override;
    void RequestNewWindowData();
    void SetWindowStartAndWidth(double start, double width);
    void ClearScopeTrace();

    const bw::SignalArray& ASignal() const { return signal_; }
    const bw::SignalArray& Full_Signal() const { return fullSignal_; }
    double SignalSRate() const { return signalSRate_; }
    double FullSignalSRate() const { return fullSignalSRate_; }
    double FullSignalMax() const { return fullSignalMax_; }
    double FullSignalMin() const { return fullSignalMin_; }
    double FullSignalStart() const { return fullSignal_.x.front(); }
    double FullSignalEnd() const { return fullSignal_.x.back(); }
    double Signal_MaxTime() const { return signal_.x.back(); }
    double CaptureWindowStart() const { return capWindowStart_; }

    std::int64_t BytesXFered() const { return bytesXFered_; }
    std::int32_t PacketsRX() const { return packetsRX_; }
    std::int32_t LastSeqNum() const { return lastSeqNum_; }
    std::int32_t LastPacketSize() const { return lastPacketSize_; }

    // ---- periodic work and upload ----
    void UpdateTick() override;
    void UpdateKelmWithSettings(bool clearTrace) override;

    // ---- window ----
    bool Visible() const { return view_ ? window_.loaded : false; }
    void SetVisible(bool show) { window_.show(view_, show); }
    void GetWindowPosition(int& left, int& top, int& width, int& height) const
    {
        window_.get(left, top, width, height);
    }
    void SetWindowPosition(int left, int top, int width, int height) { window_.set(left, top, width, height); }

    // ---- measurements and cursors ----
    bool MeasurementsOn() const { return measurementsOn_; }
    void SetMeasurementsOn(bool on);
    QString GetMeasurementText(int index) const;
    bool MeasurementValid(int index) const;
    double MeasurementValue(int index) const;
    int CursorMode() const { return cursorMode_; }
    void SetCursorMode(int mode);
    double CursorTime(int index) const;
    void SetCursorTime(int index, double seconds);
    double CursorVoltage(int index) const;
    void SetCursorVoltage(int index, double volts);
    bool CursorValid(int index) const;

    // The cursor read-out lines the window shows (see CursorText).
    struct CursorTexts {
        QString first;       // "A: ..."
        QString second;      // "B: ..."
        QString difference;  // "V = ..."
        QString difference2; // "T = ..." (empty for level cursors)
        bool showDelta2 = false;
    };
    CursorTexts GetCursorTexts() const;
    static QString TimeText(double seconds);
    static QString FrequencyText(double hz);

    // ---- texts and actions of the scope window ----
    // The acquisition state as the window shows it: "Stopped", "Buffering - " with
    // the pre-capture time, "Trig?", "Trig'd"; any other state gives an empty text.
    static QString TriggerStateText(int state, double preCapTime);
    // Mode, slope and source texts joined as they stand, e.g. "Normal - " +
    // " Rising Edges - " + " Signal In ".
    QString TriggerDescription() const;
    // The label of one division: "500.0 usec/div", "1.0 ms/div", "1.5 V/div" (volts
    // picks V, mV, uV). Empty for a division of 0 or less: the label keeps its text.
    static QString ScaleText(double division, bool volts);
    // Signal In -> Digital In A -> Digital In B -> Signal In; another source stays.
    void CycleTrigSource();
    // Brings both time cursors into the view, at 30 % and 60 % of its width.
    void CenterCursors();

    // ---- persistence ----
    void SaveSettings(fil_CfgFile* file, const QString& section) const;
    void InitSettings(fil_CfgFile* file, const QString& section);
    void SaveSignalData(fil_CfgFile* file, const QString& section) const;
    void LoadSignalData(fil_CfgFile* file, const QString& section);

    QString LastError() const { return lastError_; }

    // ---- captures for the capture history, recordings and the line decoder ----
    // Listeners hear of every new capture from the unit, of loaded configuration
    // data and of captures shown from the history; they must unregister before
    // they go.
    void AddCaptureListener(bw::ScopeCaptureListener* listener);
    void RemoveCaptureListener(bw::ScopeCaptureListener* listener);
    // The settings of the main view now, as a capture keeps them.
    bw::ScopeCaptureSettings CaptureSettings() const;
    bool IsUnitConnected() const { return connected(); }
    // Shows a kept capture in place of the last one, without any unit traffic,
    // and holds the display in the history state: window requests are not sent
    // and records from the unit no longer replace the trace (listeners still hear
    // of new captures). Without a unit the view takes the capture's spans and
    // positions. Running the scope, clearing the trace or loading data leaves the
    // history state.
    void ShowCapture(const bw::ScopeCapture& capture);
    bool IsShowingHistory() const { return historyShown_; }
    void LeaveHistory();

private:
    struct Measurement {
        double value = 0;
        bool valid = false;
    };

    bool connected() const { return bw::isConnected(comm_); }
    // Zoom indices read from a file are taken as 0 when out of range.
    static int validH(int index) { return index >= 0 && index < NumHScaleSettings ? index : 0; }
    static int validV(int index) { return index >= 0 && index < NumVScaleSettings ? index : 0; }
    void SendClear();
    void ReadCaptureWindow();
    void UpdateCursorValues();
    void ComputeMeasurements(const std::vector<double>& volts, double sampleRate);
    static void resetSignal(bw::SignalArray& signal);
    // Fills the buffers from one record's volts (interpolated by 4 at the full
    // rate); false when the interpolation failed (the buffers keep their contents).
    bool buildSignal(const std::vector<double>& samples, int decrate, bool isNewCapture, double triggerTime,
                     double windowStart);
    void notifyCaptured(const bw::ScopeCapture& capture, bw::CaptureOrigin origin);
    bw::ScopeCapture loadedCapture() const;

    bw::UnitLink* comm_ = nullptr;
    bw::ScopeView* view_ = nullptr;
    const cls_GeneralSettings* settings_ = nullptr;

    int trigSource_ = 0;
    double trigLevel_ = 0;
    int trigSlope_ = 1;
    int trigMode_ = 1;
    double trigPosition_ = 0;
    bool runStop_ = false;
    double preCapTime_ = 0;
    int state_ = 0;

    double mainHSpan_ = 0;
    int mainHIndex_ = 0;
    int mainVIndex_ = 0;
    double mainXPos_ = 0;
    double mainYPos_ = 0;
    bool zoomOn_ = false;
    double zoomStart_ = 0;
    int zoomHIndex_ = 0;
    int zoomVIndex_ = 0;
    double zoomYPos_ = 0;
    int numHDivisions_ = 10;
    int numVDivisions_ = 10;

    bw::WindowPlacement window_;
    int trigLineCountdown_ = 0;
    QString lastError_;

    // acquisition
    bw::SignalArray signal_;
    bw::SignalArray fullSignal_;
    double signalSRate_ = 0;
    double fullSignalSRate_ = 0;
    double fullSignalMax_ = 0;
    double fullSignalMin_ = 0;
    double capWindowStart_ = 0, capWindowWidth_ = 0, captureWidth_ = 0;
    double capturedTrigTime_ = 0;
    bool capturedTrigTimeSet_ = false;
    int tickCounter_ = 0;
    std::int64_t bytesXFered_ = 0;
    std::int32_t packetsRX_ = 0;
    std::int32_t lastSeqNum_ = 0;
    std::int32_t lastPacketSize_ = 0;

    // measurements and cursors
    bool measurementsOn_ = false;
    std::array<Measurement, 4> measurements_{};
    int cursorMode_ = 0;
    std::array<double, 2> cursorTime_{};
    std::array<double, 2> cursorLevel_{};
    std::array<double, 2> cursorTraceVolts_{};
    std::array<bool, 2> cursorValid_{};

    // capture listeners and the history state
    std::vector<bw::ScopeCaptureListener*> listeners_;
    bool historyShown_ = false;
};
