#pragma once
// The spectrum analyzer's model. The unit computes the spectra; this side
// chooses band, window, averaging and peak hold (Spect.* HOPs, written with
// read-back), keeps the display-only settings, turns received spectra into a
// level table in dBV with a linear table for band power, runs the cursors, the
// maximum marker and the peak search, and persists itself in SPECT_SETTINGS and
// SPECT_DATA.

#include "KelmClients.h"
#include "SignalArray.h"
#include "SpectrumCapture.h"
#include "SpectrumView.h"
#include "UnitLink.h"
#include "WindowPlacement.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class fil_CfgFile;
class cls_GeneralSettings;

class cls_SpectAna : public bw::SpectrumRecordReceiver {
public:
    static constexpr double kBaseRate = 78125.0;
    static constexpr double MaximumHSpan = 35000.0;
    static constexpr int NumHDivisions = 5;
    static constexpr int NumVDivisions = 10;
    static constexpr int NumDecSettings = 15;
    static constexpr int NumVSpanSettings = 6;

    cls_SpectAna();

    // ---- links ----
    void LinkCommObject(bw::UnitLink* comm) { comm_ = comm; }
    void UnlinkCommObject() { comm_ = nullptr; }
    void LinkForm(bw::SpectrumView* view) { view_ = view; }
    void UnlinkForm() { view_ = nullptr; }
    // The general settings, read for AlwaysLaunchAna when the settings are pushed.
    void LinkSettings(const cls_GeneralSettings* settings) { settings_ = settings; }

    // ---- tables ----
    static int DecimationRate(int decIndex);      // 0 outside 0..14
    static double UncappedSpan(int decIndex);     // 78125 / (2 x rate)
    static double HDivisionWidthOf(int decIndex);
    static double VSpanOf(int vIndex);
    std::array<double, NumDecSettings> GetAllSpanSettings() const;

    // ---- settings ----
    bool Enable() const { return enable_; }
    void SetEnable(bool on);
    double CenterFreq() const { return centerFreq_; }
    void SetCenterFreq(double hz);
    int Decrate() const { return decrate_; }
    void SetDecrate(int rate);
    int DecIndex() const { return decIndex_; }
    void SetDecIndex(int index);
    double HSpan();
    void SetHSpan(double hz);
    int VSpanIndex() const { return vSpanIndex_; }
    void SetVSpanIndex(int index);
    double VSpan() const { return VSpanOf(vSpanIndex_); }
    void SetVSpan(double db);
    double Vref() const { return vref_; }
    void SetVref(double dbv);
    int FFTWindowType() const { return windowType_; }
    void SetFFTWindowType(int type);
    bool PeakHoldOn() const { return peakHoldOn_; }
    void SetPeakHoldOn(bool on);
    void ClearPeakHold();
    bool AverageEnable() const { return averageEnable_; }
    void SetAverageEnable(bool on);
    int AverageN() const { return averageEnable_ ? averageN_ : 1; }
    void SetAverageN(int count);
    double HDivisionWidth() const { return HDivisionWidthOf(decIndex_); }
    double ScanRate() const { return 512.0 * decrate_ / kBaseRate; }

    bool CursorsOn() const { return cursorsOn_; }
    void SetCursorsOn(bool on);
    double CursorAFreq() const { return cursorFreq_[0]; }
    void SetCursorAFreq(double hz);
    double CursorBFreq() const { return cursorFreq_[1]; }
    void SetCursorBFreq(double hz);
    bool MaxFindOn() const { return maxFindOn_; }
    void SetMaxFindOn(bool on);

    bool Visible() const { return window_.loaded; }
    void SetVisible(bool show) { window_.show(view_, show); }
    void GetWindowPosition(int& left, int& top, int& width, int& height) const
    {
        window_.get(left, top, width, height);
    }
    void SetWindowPosition(int left, int top, int width, int height) { window_.set(left, top, width, height); }

    void UpdateKelmWithSettings(bool clearTrace) override;
    void UpdateTick() override;

    // ---- what the window shows and how its controls map to settings ----
    // The setting texts: reference level, vertical scale, centre, span, sweep time
    // and averaging count (empty while averaging is off).
    struct ScaleTexts {
        QString vref, vscale, center, span, sweep, average;
    };
    ScaleTexts GetScaleTexts();
    // Where the centre knob may turn: `hz` moved so that the band of the current
    // span keeps inside 0..MaximumHSpan (the lower edge first, then the upper).
    double CenterInBand(double hz);
    // The window type that follows `type` on the windowing button: 0, 1, 2 in
    // turn; any other type stays.
    static int NextFFTWindowType(int type);
    // The entry boxes over the setting texts (0 reference, 1 vertical scale per
    // division, 2 centre, 3 span, 5 averaging count): the text a box opens with,
    // in the user's number format (empty: that box does not open), and the
    // setting made from what the user typed (not a number reads as 0).
    QString ScaleEntryText(int index);
    void SetFromScaleEntry(int index, const QString& typed);

    // ---- data ----
    void NewWaveform(const std::vector<std::int32_t>& data, int decrate, double centerFreq, int windowType,
                     std::uint8_t seqNum) override;
    void ClearSpectrum();
    bw::SignalArray SpectSignal() const { return spectrum_; }
    const bw::SignalArray& Spectrum() const { return spectrum_; }
    const std::vector<double>& LinearSignal() const { return linear_; }
    double SignalCenter() const { return signalCenter_; }
    double BinWidth() const { return binWidth_; }
    double AverageLevel() const { return averageLevel_; }
    std::int64_t BytesXFered() const { return bytesXFered_; }
    std::int32_t PacketsRX() const { return packetsRX_; }
    std::int32_t LastSeqNum() const { return lastSeqNum_; }
    std::int32_t LastPacketSize() const { return lastPacketSize_; }

    // ---- cursors, band power, maximum, peak search ----
    void CalculateCursorValues();
    double CursorALevel() const { return cursorLevel_[0]; }
    double CursorBLevel() const { return cursorLevel_[1]; }
    bool CursorValid(int index) const;
    double CursorDiffPower() const { return cursorDiffPower_; }
    double MaxFreq() const { return maxFreq_; }
    double MaxLevel() const { return maxLevel_; }
    void PeakFindLeft(int index);
    void PeakFindRight(int index);

    // The read-out texts of the window.
    struct CursorTexts {
        QString cursorA, cursorB, levelDifference, frequencyDifference, bandPower, maximum;
    };
    CursorTexts GetCursorTexts() const;

    // ---- persistence ----
    void InitSettings(fil_CfgFile* file, const QString& section);
    void SaveSettings(fil_CfgFile* file, const QString& section) const;
    void SaveSignalData(fil_CfgFile* file, const QString& section) const;
    void LoadSignalData(fil_CfgFile* file, const QString& section);

    QString LastError() const { return lastError_; }

    // ---- captures for the capture history and recordings ----
    // Listeners hear of every spectrum from the unit and of spectra shown from
    // the history; they must unregister before they go.
    void AddCaptureListener(bw::SpectrumCaptureListener* listener);
    void RemoveCaptureListener(bw::SpectrumCaptureListener* listener);
    bw::SpectrumCaptureSettings CaptureSettings() const;
    bool IsUnitConnected() const { return connected(); }
    // Shows a kept spectrum in place of the last one, without any unit traffic,
    // and holds the display in the history state: spectra from the unit no longer
    // replace it (listeners still hear of them). Without a unit the display takes
    // the spectrum's band, reference and scale. Starting the analyzer or clearing
    // the data leaves the history state.
    void ShowCapture(const bw::SpectrumCapture& capture);
    bool IsShowingHistory() const { return historyShown_; }
    void LeaveHistory();

private:
    // The last texts made and the values they were made of: the window asks for
    // them at every repaint, and they change far less often.
    template <typename Texts, std::size_t N> struct MadeTexts {
        std::array<double, N> of{};
        Texts texts;
        bool made = false;
    };
    mutable MadeTexts<ScaleTexts, 7> scaleTexts_;
    mutable MadeTexts<CursorTexts, 9> cursorTexts_;

    bool connected() const { return bw::isConnected(comm_); }
    void setCursorFreq(int index, double hz);
    bool peakAt(long k) const;
    double& cursorRef(int index) { return cursorFreq_[static_cast<std::size_t>(index)]; }
    // The level and linear tables of one spectrum's bin values, then the cursors and the repaint.
    void applySpectrum(const std::vector<float>& values, int decrate, double centerFreq, int windowType);

    bw::UnitLink* comm_ = nullptr;
    bw::SpectrumView* view_ = nullptr;
    const cls_GeneralSettings* settings_ = nullptr;

    bool enable_ = false;
    double centerFreq_ = 0;
    int decrate_ = 1;
    int decIndex_ = 0;
    int vSpanIndex_ = 0;
    double vref_ = 0;
    int windowType_ = 0;
    bool peakHoldOn_ = false;
    bool averageEnable_ = false;
    int averageN_ = 0;
    bool cursorsOn_ = false;
    std::array<double, 2> cursorFreq_{};
    bool maxFindOn_ = false;
    bw::WindowPlacement window_{0, 0, 0, 0, false}; // until a settings file is read

    bw::SignalArray spectrum_;
    std::vector<double> linear_;
    double binWidth_ = -1;
    double signalCenter_ = 17000;
    double averageLevel_ = 0;
    std::int64_t bytesXFered_ = 0;
    std::int32_t packetsRX_ = 0;
    std::int32_t lastSeqNum_ = 0;
    std::int32_t lastPacketSize_ = 0;

    std::array<double, 2> cursorLevel_{100, 100};
    std::array<bool, 2> cursorValid_{};
    double cursorDiffPower_ = -1;
    double maxFreq_ = -1;
    double maxLevel_ = -1000;

    QString lastError_;

    std::vector<bw::SpectrumCaptureListener*> listeners_;
    bool historyShown_ = false;
};
