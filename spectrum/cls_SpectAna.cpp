/*
 * Model of the spectrum-analyzer window: it keeps the analyzer settings, sends each unit setting
 * as a write followed by a read-back and keeps the unit's answer, turns every received spectrum
 * record of C31 words into a dB trace and a linear table, and derives from them the cursor
 * readings, the band power between the cursors, the in-band maximum and the peak searches. A
 * linked SpectrumView is told after each change. Capture listeners get every live spectrum, and
 * also any kept spectrum that ShowCapture shows. While a kept spectrum is shown (historyShown_),
 * live spectra reach only the listeners until LeaveHistory runs, which ClearSpectrum and a
 * successful start both call. The scale and cursor texts are cached and rebuilt only when their
 * inputs change.
 */
#include "cls_SpectAna.h"

#include "UiService.h"
#include "cls_GeneralSettings.h"
#include "lMath.h"
#include "lMisc.h"
#include "nkdsp_convert.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// One row per decimation index: the unit's decimation rate and the width of one horizontal
// division in Hz, from the narrowest span at index 0 (rate 625) to the widest at index 14 (rate
// 1).
struct DecEntry {
    int rate;
    double divisionWidth;
};
constexpr std::array<DecEntry, cls_SpectAna::NumDecSettings> kDecTable = {{
    {625, 10}, {250, 20}, {125, 50}, {100, 50}, {50, 100}, {40, 200}, {25, 200}, {20, 400},
    {16, 500}, {10, 500}, {8, 1000}, {5, 1000}, {4, 2000}, {2, 4000}, {1, 5000}}};
// Vertical span in dB per index, in ascending order; SetVSpan relies on that order.
constexpr std::array<double, cls_SpectAna::NumVSpanSettings> kVSpans = {1, 10, 30, 60, 100, 200};
constexpr double kMinCenter = 31.25;
// A centre above this limit is raised to kCenterRaised, the highest centre the unit side accepts:
// 34950 Hz becomes 34968.75 Hz, while 34900 Hz is kept.
constexpr double kCenterTestLimit = 34937.5;
constexpr double kCenterRaised = 34968.75;
// dB value given to a bin whose power is zero or negative, where the logarithm has no value.
constexpr double kNoPowerLevel = -250.0;

// Rounds with std::lrint, so halves go by the current rounding mode (to even by default: 2.5 gives
// 2).
int toInt(double v)
{
    return static_cast<int>(std::lrint(v));
}

// Amplitude and energy corrections of the unit's window types; unknown types
// are taken uncorrected.
void windowFactors(int windowType, double& amplitude, double& energy)
{
    // Type numbers follow the unit's Spect.WindowType: 1 is Blackman and 2 is Hanning. Type 0
    // (rectangular) falls to the default case.
    switch (windowType) {
    case 1:
        amplitude = 2.3810977116233;
        energy = 1.8119587415;
        break;
    case 2:
        amplitude = 2;
        energy = 1.633042999133;
        break;
    default:
        amplitude = 1;
        energy = 1;
        break;
    }
}

QString fmt(double v, const char* pattern)
{
    return lMisc_FormatInvariant(v, QString::fromLatin1(pattern));
}

// log10(v) rounded to three decimals, as the setting texts choose their unit by it.
double roundedLog10(double v)
{
    return std::round(std::log10(v) * 1000) / 1000;
}

// A frequency in Hz below 1 kHz (by its rounded logarithm), else in kHz.
QString frequencyText(double hz)
{
    // Below the threshold the value is shown in Hz, otherwise in kHz: 999.9 Hz has a rounded log
    // of 3.000 and shows as "1.000 kHz". A value of zero or less always takes the kHz form.
    if (hz > 0 && roundedLog10(hz) < 3)
        return fmt(hz, "0.0") + QStringLiteral(" Hz");
    return fmt(hz / 1000, "0.000") + QStringLiteral(" kHz");
}

// A number as the user types it (regional decimal separator, no grouping).
QString typedNumber(double v, int decimals)
{
    QLocale locale;
    // With no grouping, 17000 shows as "17000" and not "17,000", in the system locale's decimal
    // style.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', decimals);
}

} // namespace

cls_SpectAna::cls_SpectAna()
{
    // ClearSpectrum must run before CalculateCursorValues, because that method reads
    // spectrum_.x.front() and back() and so needs at least one point.
    ClearSpectrum();
    CalculateCursorValues();
}

// ---- tables ---------------------------------------------------------------------------------

int cls_SpectAna::DecimationRate(int decIndex)
{
    // An index outside the table gives rate 0, which UncappedSpan turns into a span of 0.
    return decIndex >= 0 && decIndex < NumDecSettings ? kDecTable[static_cast<std::size_t>(decIndex)].rate : 0;
}

double cls_SpectAna::UncappedSpan(int decIndex)
{
    const int rate = DecimationRate(decIndex);
    // The span is half the decimated rate, kBaseRate / rate, before MaximumHSpan caps it.
    return rate > 0 ? kBaseRate / (2.0 * rate) : 0.0;
}

double cls_SpectAna::HDivisionWidthOf(int decIndex)
{
    return decIndex >= 0 && decIndex < NumDecSettings ? kDecTable[static_cast<std::size_t>(decIndex)].divisionWidth
                                                       : 0.0;
}

double cls_SpectAna::VSpanOf(int vIndex)
{
    return vIndex >= 0 && vIndex < NumVSpanSettings ? kVSpans[static_cast<std::size_t>(vIndex)] : 0.0;
}

std::array<double, cls_SpectAna::NumDecSettings> cls_SpectAna::GetAllSpanSettings() const
{
    std::array<double, NumDecSettings> spans{};
    for (int i = 0; i < NumDecSettings; ++i)
        spans[static_cast<std::size_t>(i)] = std::min(UncappedSpan(i), MaximumHSpan);
    return spans;
}

// ---- settings ---------------------------------------------------------------------------------

void cls_SpectAna::SetEnable(bool on)
{
    // When connected, the unit's read-back decides enable_. A failed write returns before the view
    // is told, so nothing changes. When offline, a start is refused with a message, and a stop
    // always succeeds.
    if (connected()) {
        double v = 0;
        if (!bw::writeReadBack(comm_, QStringLiteral("Spect.Enable"), on ? 1 : 0, v, lastError_))
            return;
        enable_ = v != 0;
        // A start that the unit accepts leaves the history view, so live spectra are drawn again.
        if (enable_)
            LeaveHistory();
    } else if (on) {
        bw::ui::message(
            QStringLiteral("You must connect to an NK-4630 before the spectrum analyzer can be started!"),
            bw::ui::Buttons::Ok, QStringLiteral("Run Requires a Device Connection"));
        enable_ = false;
    } else {
        enable_ = false;
    }
    if (view_)
        view_->RunStop(enable_);
}

double cls_SpectAna::HSpan()
{
    // A rate of zero or less is forced to 1 and stored, so the division below never uses zero.
    if (decrate_ <= 0)
        decrate_ = 1;
    return std::min(kBaseRate / (2.0 * decrate_), MaximumHSpan);
}

void cls_SpectAna::SetHSpan(double hz)
{
    // Finds the table span nearest to hz. The search starts at the last index (rate 1) and walks
    // down, and the strict < keeps the higher index on a tie. A request wider than every span
    // selects index 14.
    int best = NumDecSettings - 1;
    for (int i = NumDecSettings - 2; i >= 0; --i)
        if (std::abs(UncappedSpan(i) - hz) < std::abs(UncappedSpan(best) - hz))
            best = i;
    SetDecIndex(best);
}

void cls_SpectAna::SetDecIndex(int index)
{
    // An out-of-range index changes nothing, but the view is still told the current index.
    if (index >= 0 && index < NumDecSettings) {
        decIndex_ = index;
        SetDecrate(DecimationRate(index));
    }
    if (view_)
        view_->HSpanIndex(decIndex_);
}

void cls_SpectAna::SetDecrate(int rate)
{
    double v = 0;
    // If the write fails, decrate_ and the centre keep their values. Otherwise the unit's answer,
    // which the unit clamps to 1..625, becomes decrate_.
    if (!bw::writeReadBack(comm_, QStringLiteral("Spect.DecRate"), static_cast<double>(rate), v, lastError_))
        return;
    decrate_ = toInt(v);
    // keep the band inside 0..35000 Hz
    if (centerFreq_ + HSpan() / 2 > MaximumHSpan)
        SetCenterFreq(MaximumHSpan - HSpan() / 2);
    if (centerFreq_ - HSpan() / 2 < 0)
        SetCenterFreq(HSpan() / 2);
    if (view_)
        view_->UpdateScaleSettings();
    // Peaks held from the old band are dropped. ClearPeakHold does not report whether its send
    // succeeded.
    ClearPeakHold();
}

void cls_SpectAna::SetCenterFreq(double hz)
{
    // A centre below 31.25 Hz becomes 31.25 Hz. Any value above kCenterTestLimit, even one far
    // above the range, becomes kCenterRaised.
    if (hz < kMinCenter)
        hz = kMinCenter;
    if (hz > kCenterTestLimit)
        hz = kCenterRaised;
    // If the current span does not fit around hz, a narrower span is requested through SetHSpan.
    // That call writes the new rate to the unit before the centre is sent. For hz = 100,
    // SetHSpan(200) picks the table span nearest 200 Hz.
    if (hz + HSpan() / 2 > MaximumHSpan)
        SetHSpan((MaximumHSpan - hz) / 2);
    if (hz - HSpan() / 2 < 0)
        SetHSpan(2 * hz);
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Spect.CenterFreq"), hz, v, lastError_))
        return;
    // The unit keeps the centre in hundredths of a hertz, so the read-back can differ slightly
    // from hz.
    centerFreq_ = v;
    ClearPeakHold();
    if (view_) {
        view_->CenterFreq(centerFreq_);
        view_->UpdateScaleSettings();
    }
}

void cls_SpectAna::SetVSpan(double db)
{
    int index = 0;
    for (int i = 0; i < NumVSpanSettings; ++i)
        if (VSpanOf(i) <= db)
            index = i;
    SetVSpanIndex(index);
}

void cls_SpectAna::SetVSpanIndex(int index)
{
    if (index >= 0 && index < NumVSpanSettings)
        vSpanIndex_ = index;
    if (view_) {
        view_->VSpanIndex(vSpanIndex_);
        view_->UpdateScaleSettings();
    }
}

void cls_SpectAna::SetVref(double dbv)
{
    // Vref only affects the display; it is not sent to the unit.
    vref_ = dbv;
    if (view_) {
        view_->Vref(vref_);
        view_->UpdateScaleSettings();
    }
}

void cls_SpectAna::SetFFTWindowType(int type)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Spect.WindowType"), type, v, lastError_))
        return;
    // The unit clamps the type to 0..2, and its answer is what is kept.
    windowType_ = toInt(v);
    if (view_)
        view_->FFTWindowType(windowType_);
}

void cls_SpectAna::SetPeakHoldOn(bool on)
{
    if (connected()) {
        // One group sets the hold state, reads it back and clears the held peaks. The kept state
        // comes from the group's read-back, not from on.
        bw::HopGroup group;
        group.set(QStringLiteral("Spect.PeakHold"), on ? 1.0 : 0.0)
            .get(QStringLiteral("Spect.PeakHold"))
            .set(QStringLiteral("Spect.ClearPeak"), 1.0);
        if (!group.send(comm_, lastError_))
            return;
        peakHoldOn_ = group.number(1) != 0;
    } else {
        peakHoldOn_ = on;
    }
    if (view_)
        view_->PeakHoldOn(peakHoldOn_);
}

void cls_SpectAna::ClearPeakHold()
{
    bw::HopGroup group;
    group.set(QStringLiteral("Spect.ClearPeak"), 1.0);
    // Sent whether or not a unit is connected; the outcome of send is ignored.
    group.send(comm_, lastError_);
}

void cls_SpectAna::SetAverageN(int count)
{
    // With averaging on, the count is sent, and the unit's answer (clamped to 1..256) is kept.
    // With averaging off and a unit connected, the unit is set to 1 and averageN_ is left alone.
    // Offline with averaging off, the count is reset to 1.
    if (averageEnable_) {
        double v = 0;
        if (!bw::writeReadBack(comm_, QStringLiteral("Spect.AverageN"), count, v, lastError_))
            return;
        averageN_ = toInt(v);
    } else if (connected()) {
        // the unit averages over one spectrum; the stored count waits for averaging to return
        double v = 0;
        if (!bw::writeReadBack(comm_, QStringLiteral("Spect.AverageN"), 1, v, lastError_))
            return;
    } else {
        averageN_ = 1;
    }
    if (view_)
        view_->UpdateScaleSettings();
}

void cls_SpectAna::SetAverageEnable(bool on)
{
    // The flag must be set before SetAverageN, because SetAverageN chooses its branch by it.
    averageEnable_ = on;
    SetAverageN(averageN_);
    if (view_) {
        view_->AverageEnable(on);
        view_->UpdateScaleSettings();
    }
}

void cls_SpectAna::SetCursorsOn(bool on)
{
    cursorsOn_ = on;
    if (view_)
        view_->CursorsOn(on);
}

void cls_SpectAna::setCursorFreq(int index, double hz)
{
    cursorRef(index) = hz;
    CalculateCursorValues();
}

void cls_SpectAna::SetCursorAFreq(double hz)
{
    setCursorFreq(0, hz);
}

void cls_SpectAna::SetCursorBFreq(double hz)
{
    setCursorFreq(1, hz);
}

void cls_SpectAna::SetMaxFindOn(bool on)
{
    maxFindOn_ = on;
    if (view_) {
        view_->MaxFindOn(on);
        view_->UpdateCursors();
    }
}

// Pushes every stored field through its setter, so the unit and the view both get it. The
// decimation comes before the centre, so the centre is checked against the new span. signalCenter_
// is set so that a cleared trace centres on the setting.
void cls_SpectAna::UpdateKelmWithSettings(bool clearTrace)
{
    if (clearTrace)
        ClearSpectrum();
    SetDecIndex(decIndex_);
    SetDecrate(decrate_);
    SetCenterFreq(centerFreq_);
    SetCursorsOn(cursorsOn_);
    SetVref(vref_);
    SetVSpanIndex(vSpanIndex_);
    SetPeakHoldOn(peakHoldOn_);
    signalCenter_ = centerFreq_;
    SetFFTWindowType(windowType_);
    SetCursorAFreq(cursorFreq_[0]);
    SetCursorBFreq(cursorFreq_[1]);
    SetAverageEnable(averageEnable_);
    SetAverageN(averageN_);
    SetMaxFindOn(maxFindOn_);
    SetEnable(false); // the analyzer always ends stopped
    // The window shows if the general settings ask for it at every launch, or if the saved window
    // state was loaded.
    SetVisible((settings_ && settings_->AlwaysLaunchAna()) || window_.loaded);
}

void cls_SpectAna::UpdateTick()
{
    if (view_)
        view_->UpdateTick();
}

// ---- what the window shows --------------------------------------------------------------------

cls_SpectAna::ScaleTexts cls_SpectAna::GetScaleTexts()
{
    // Sweep time is the scan time multiplied by the averaging count when averaging is on; for
    // example 0.1 s × 10 gives 1.0 s.
    const double sweep = ScanRate() * (averageEnable_ ? AverageN() : 1);
    const std::array<double, 7> of{vref_, VSpan(), centerFreq_, HSpan(), sweep, averageEnable_ ? 1.0 : 0.0,
                                   static_cast<double>(AverageN())};
    // The cache is keyed by the seven inputs compared exactly, so the texts are rebuilt only when
    // one of them changes.
    if (scaleTexts_.made && scaleTexts_.of == of)
        return scaleTexts_.texts;
    ScaleTexts t;
    t.vref = QStringLiteral("Vref: ") + fmt(vref_, "0.0") + QStringLiteral(" dBV");
    t.vscale = QStringLiteral("VScale: ") + fmt(VSpan() / NumVDivisions, "0.0") + QStringLiteral(" dB/Div");
    // A centre of zero or less shows as "0 Hz" and not in frequencyText's kHz form.
    t.center = centerFreq_ > 0 ? QStringLiteral("Center: ") + frequencyText(centerFreq_) : QStringLiteral("Center: 0 Hz");
    t.span = QStringLiteral("Span: ") + frequencyText(HSpan());
    // Times whose rounded log is at least 0 are shown in seconds, others in milliseconds: 0.25 s
    // reads "250.0 ms".
    t.sweep = QStringLiteral("Sweep: ")
              + (roundedLog10(sweep) >= 0 ? fmt(sweep, "0.0") + QStringLiteral(" sec")
                                          : fmt(1000 * sweep, "0.0") + QStringLiteral(" ms"));
    if (averageEnable_)
        t.average = QStringLiteral("  (Average N=") + QString::number(AverageN()) + QStringLiteral(")");
    scaleTexts_ = {of, t, true};
    return t;
}

double cls_SpectAna::CenterInBand(double hz)
{
    // Only computes the clamped value; nothing is written to the unit or stored.
    const double half = HSpan() / 2;
    if (hz - half < 0)
        hz = half;
    if (hz + half > MaximumHSpan)
        hz = MaximumHSpan - half;
    return hz;
}

int cls_SpectAna::NextFFTWindowType(int type)
{
    // Cycles 0 → 1 → 2 → 0; any other value is returned unchanged.
    return type >= 0 && type <= 2 ? (type + 1) % 3 : type;
}

QString cls_SpectAna::ScaleEntryText(int index)
{
    switch (index) {
    case 0: return typedNumber(vref_, 1);
    case 1: return typedNumber(VSpan() / NumVDivisions, 1);
    case 2: return typedNumber(centerFreq_, 0);
    case 3: return typedNumber(HSpan(), 0);
    // Index 5 is empty while averaging is off, as are index 4 and any index not listed.
    case 5: return averageEnable_ ? typedNumber(AverageN(), 0) : QString();
    default: return {};
    }
}

void cls_SpectAna::SetFromScaleEntry(int index, const QString& typed)
{
    const double v = lMath_ValSingle(typed);
    switch (index) {
    case 0: SetVref(v); break;
    // The typed value is dB per division, so it is multiplied by the division count to give the
    // full span SetVSpan expects.
    case 1: SetVSpan(v * NumVDivisions); break;
    case 2: SetCenterFreq(v); break;
    case 3: SetHSpan(v); break;
    // The clamp keeps the conversion to int in range. After that, SetAverageN and the unit limit
    // the count to 1..256.
    case 5: SetAverageN(toInt(std::clamp(v, -1e9, 1e9))); break;
    default: break;
    }
}

// ---- data --------------------------------------------------------------------------------------

void cls_SpectAna::ClearSpectrum()
{
    // Leaving the history first means listeners hear SpectrumHistoryLeft.
    LeaveHistory();
    spectrum_ = bw::SignalArray(1);
    linear_.assign(1, 0.0);
    // A one-point trace keeps front() and back() valid. binWidth_ = -1 marks a trace with no
    // frequency axis, which the band power and the peak searches check for.
    binWidth_ = -1;
    signalCenter_ = 17000;
    averageLevel_ = 0;
    cursorValid_ = {false, false};
    if (view_)
        view_->NewTrace();
}

void cls_SpectAna::NewWaveform(const std::vector<std::int32_t>& data, int decrate, double centerFreq,
                               int windowType, std::uint8_t seqNum)
{
    // A record without values or without a decimation rate has no frequency axis.
    if (data.empty() || decrate <= 0)
        return;
    const auto n = data.size();
    std::vector<float> values(n);
    try {
        // Conversion is all or nothing: one bad word shows a message and drops the whole record
        // before any counter changes.
        for (std::size_t i = 0; i < n; ++i)
            values[i] = nkdsp::ConvC31toIEEE(data[i]);
    } catch (const nkdsp::BindError& e) {
        bw::ui::message(QString::fromStdString(e.what()));
        return;
    }

    // Four bytes per bin: a 1024-bin record counts as 4096 bytes.
    bytesXFered_ += static_cast<std::int64_t>(4 * n);
    lastPacketSize_ = static_cast<std::int32_t>(4 * n);
    ++packetsRX_;
    lastSeqNum_ = seqNum;

    // While a kept spectrum is shown, spectra only reach the listeners.
    if (!historyShown_)
        applySpectrum(values, decrate, centerFreq, windowType);
    if (!listeners_.empty()) {
        bw::SpectrumCapture capture;
        capture.values = std::move(values);
        capture.decimation = decrate;
        capture.centerFreq = centerFreq;
        capture.windowType = windowType;
        capture.settings = CaptureSettings();
        const auto listeners = listeners_; // a listener may unregister while it is told
        for (bw::SpectrumCaptureListener* listener : listeners)
            listener->SpectrumCaptured(capture, bw::CaptureOrigin::Live);
    }
}

void cls_SpectAna::applySpectrum(const std::vector<float>& values, int decrate, double centerFreq, int windowType)
{
    const auto n = values.size();
    // Matches the unit's 2048-point transform: the bin width is the decimated rate divided by
    // 2048.
    binWidth_ = kBaseRate / (2048.0 * decrate);
    spectrum_ = bw::SignalArray(n);
    linear_.assign(n, 0.0);
    signalCenter_ = centerFreq;

    double a = 1, e = 1;
    windowFactors(windowType, a, e);
    // The first bin lies half the table's width below the centre, so with 1024 bins the trace
    // starts 512 bin widths below it.
    double f = centerFreq - static_cast<double>(n) * binWidth_ / 2;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        spectrum_.x[i] = f;
        f += binWidth_;
        const double v = values[i];
        if (v > 0) {
            // v is the square of the amplitude of a sine on that bin, so sqrt(v / 2) is its RMS
            // value, which a is then applied to. With v = 2 and a rectangular window (a = 1), the
            // bin reads 0 dBV.
            spectrum_.y[i] = 20 * std::log10(a * std::sqrt(v / 2));
            // The band power sums the squares of these values.
            linear_[i] = e * std::sqrt(v / 8);
            sum += spectrum_.y[i];
        } else {
            spectrum_.y[i] = kNoPowerLevel;
            linear_[i] = 0;
        }
    }
    // Bins without power add nothing to sum but still count in n. With n = 4 and levels -40, -40,
    // none, none, the average level is -80 / 4 + 3 = -17 dB. This is the threshold peakAt compares
    // against.
    averageLevel_ = 3 + sum / static_cast<double>(n);

    CalculateCursorValues();
    if (view_)
        view_->NewTrace();
}

// ---- captures for listeners --------------------------------------------------------------------------

void cls_SpectAna::AddCaptureListener(bw::SpectrumCaptureListener* listener)
{
    // A null pointer is ignored, and registering the same listener twice has no effect.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void cls_SpectAna::RemoveCaptureListener(bw::SpectrumCaptureListener* listener)
{
    // Removing a listener that is not registered changes nothing.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bw::SpectrumCaptureSettings cls_SpectAna::CaptureSettings() const
{
    bw::SpectrumCaptureSettings s;
    s.centerFreq = centerFreq_;
    s.decIndex = decIndex_;
    s.vSpanIndex = vSpanIndex_;
    s.vref = vref_;
    s.windowType = windowType_;
    s.peakHold = peakHoldOn_;
    s.average = averageEnable_;
    s.averageN = AverageN();
    return s;
}

void cls_SpectAna::ShowCapture(const bw::SpectrumCapture& capture)
{
    if (capture.values.empty() || capture.decimation <= 0)
        return;
    if (!connected()) {
        // Offline the band and scale are the display's own: show it as it was taken.
        const bw::SpectrumCaptureSettings& s = capture.settings;
        SetDecIndex(s.decIndex);
        SetCenterFreq(s.centerFreq);
        SetVSpanIndex(s.vSpanIndex);
        SetVref(s.vref);
    }
    // Set before the trace is applied, so live spectra arriving afterwards reach only the
    // listeners until LeaveHistory runs.
    historyShown_ = true;
    applySpectrum(capture.values, capture.decimation, capture.centerFreq, capture.windowType);
    const auto listeners = listeners_;
    for (bw::SpectrumCaptureListener* listener : listeners)
        listener->SpectrumCaptured(capture, bw::CaptureOrigin::History);
}

void cls_SpectAna::LeaveHistory()
{
    // Listeners hear SpectrumHistoryLeft only when a history view actually ends.
    if (!historyShown_)
        return;
    historyShown_ = false;
    const auto listeners = listeners_;
    for (bw::SpectrumCaptureListener* listener : listeners)
        listener->SpectrumHistoryLeft();
}

// ---- cursors, band power, maximum, peak search -----------------------------------------------------

bool cls_SpectAna::CursorValid(int index) const
{
    return (index == 0 || index == 1) && cursorValid_[static_cast<std::size_t>(index)];
}

void cls_SpectAna::CalculateCursorValues()
{
    const auto n = spectrum_.size();
    const double fFirst = spectrum_.x.front();
    const double fLast = spectrum_.x.back();
    // A cursor outside the trace's range becomes invalid. A cursor inside keeps its earlier
    // validity until the loop below finds its bin.
    for (std::size_t c = 0; c < 2; ++c)
        if (cursorFreq_[c] < fFirst || cursorFreq_[c] > fLast)
            cursorValid_[c] = false;

    // lo and hi are the bin positions of the lower and higher cursor. With the first bin at 1000
    // Hz, a width of 10 Hz and cursors at 1050 and 1020 Hz, they are 5 and 2, so bins 2..5 are
    // summed. With no axis both stay -1, no bin matches, and the band power comes out as -1.
    double hi = -1, lo = -1;
    if (binWidth_ > 0) {
        const bool bHigher = cursorFreq_[1] >= cursorFreq_[0];
        const double higher = bHigher ? cursorFreq_[1] : cursorFreq_[0];
        const double lower = bHigher ? cursorFreq_[0] : cursorFreq_[1];
        hi = std::abs(fFirst - higher) / binWidth_;
        lo = std::abs(fFirst - lower) / binWidth_;
    }

    maxFreq_ = -1;
    maxLevel_ = -1000;
    double power = 0;
    if (n <= 1) {
        // A level of 100 fails the below-20 test in GetCursorTexts, so both cursors read "--".
        cursorLevel_ = {100, 100};
    } else {
        const double bandLow = centerFreq_ - HSpan() / 2;
        const double bandHigh = centerFreq_ + HSpan() / 2;
        for (std::size_t i = 0; i < n; ++i) {
            const double freq = spectrum_.x[i];
            const double level = spectrum_.y[i];
            for (std::size_t c = 0; c < 2; ++c)
                if (std::abs(freq - cursorFreq_[c]) <= binWidth_ / 2) {
                    cursorLevel_[c] = level;
                    cursorValid_[c] = true;
                }
            const auto di = static_cast<double>(i);
            if (lo <= di && di <= hi)
                power += linear_[i] * linear_[i];
            // The maximum is searched only inside the band of the current centre and span setting.
            // If nothing is found, maxFreq_ stays -1 and the text reads "Max: --".
            if (freq >= bandLow && freq <= bandHigh && level > maxLevel_) {
                maxFreq_ = freq;
                maxLevel_ = level;
            }
        }
    }
    cursorDiffPower_ = power > 0 ? std::sqrt(power) : -1;
    if (view_)
        view_->UpdateCursors();
}

bool cls_SpectAna::peakAt(long k) const
{
    const auto& y = spectrum_.y;
    const auto at = [&y](long i) { return y[static_cast<std::size_t>(i)]; };
    const double l = at(k);
    // A peak is above the average level and strictly above two neighbours on each side, so k must
    // lie in 2..n-3.
    return l > averageLevel_ && l > at(k - 1) && l > at(k + 1) && l > at(k - 2) && l > at(k + 2);
}

// Peak searches test bins k-2..k+2, so they run over 2..N-3 only; a search that
// would start outside the table starts at the nearest such bin.
void cls_SpectAna::PeakFindLeft(int index)
{
    if ((index != 0 && index != 1) || spectrum_.size() <= 1 || binWidth_ <= 0)
        return;
    const long lastStart = static_cast<long>(spectrum_.size()) - 3;
    // Starts two bins below the cursor so that its own peak is passed over: a cursor on bin 10
    // first tests bin 8. The loop stops before bin 2.
    const double start = (cursorRef(index) - spectrum_.x.front()) / binWidth_ - 2;
    for (long k = std::lrint(std::min(std::max(start, 0.0), static_cast<double>(lastStart))); k > 2; --k)
        if (peakAt(k)) {
            setCursorFreq(index, spectrum_.x[static_cast<std::size_t>(k)]);
            return;
        }
}

void cls_SpectAna::PeakFindRight(int index)
{
    if ((index != 0 && index != 1) || spectrum_.size() <= 1 || binWidth_ <= 0)
        return;
    const long lastK = static_cast<long>(spectrum_.size()) - 3;
    // Starts two bins above the cursor: a cursor on bin 10 first tests bin 12. A start beyond n-3
    // runs no test.
    const double start = (cursorRef(index) - spectrum_.x.front()) / binWidth_ + 2;
    for (long k = std::lrint(std::max(std::min(start, static_cast<double>(lastK) + 1), 2.0)); k <= lastK; ++k)
        if (peakAt(k)) {
            setCursorFreq(index, spectrum_.x[static_cast<std::size_t>(k)]);
            return;
        }
}

cls_SpectAna::CursorTexts cls_SpectAna::GetCursorTexts() const
{
    const std::array<double, 9> of{cursorValid_[0] ? 1.0 : 0.0, cursorValid_[1] ? 1.0 : 0.0, cursorLevel_[0],
                                   cursorLevel_[1], cursorFreq_[0], cursorFreq_[1], cursorDiffPower_, maxFreq_,
                                   maxLevel_};
    // Keyed by the nine values the texts show, so the texts are rebuilt only when one of them
    // changes.
    if (cursorTexts_.made && cursorTexts_.of == of)
        return cursorTexts_.texts;
    CursorTexts t;
    // A level that is not a number (a loaded spectrum may hold minus infinity) reads as no reading.
    const auto reading = [&](std::size_t i) {
        // A level of 20 or more counts as no reading; this includes the 100 an empty trace sets.
        return cursorValid_[i] && std::isfinite(cursorLevel_[i]) && cursorLevel_[i] < 20;
    };
    const auto cursor = [&](int c, const char* name) {
        const auto i = static_cast<std::size_t>(c);
        const QString at = QStringLiteral(" @ ") + fmt(cursorFreq_[i], "0") + QStringLiteral(" Hz");
        if (reading(i))
            return QString::fromLatin1(name) + QStringLiteral(": ") + fmt(cursorLevel_[i], "0.0")
                   + QStringLiteral(" dBV ") + at;
        return QString::fromLatin1(name) + QStringLiteral(": -- dBV ") + at;
    };
    t.cursorA = cursor(0, "A");
    t.cursorB = cursor(1, "B");
    // The band power is shown only when both cursors are valid; the level difference needs two
    // readings.
    const bool both = cursorValid_[0] && cursorValid_[1];
    t.levelDifference = reading(0) && reading(1)
                            ? QStringLiteral("V =") + fmt(std::abs(cursorLevel_[0] - cursorLevel_[1]), "0.0")
                                  + QStringLiteral(" dB")
                            : QStringLiteral("V = -- dB");
    t.frequencyDifference =
        QStringLiteral("F = ") + fmt(std::abs(cursorFreq_[0] - cursorFreq_[1]), "0") + QStringLiteral(" Hz");
    t.bandPower = both && cursorDiffPower_ >= 0
                      ? QStringLiteral("Vab= ") + fmt(20 * std::log10(cursorDiffPower_), "0.0") + QStringLiteral(" dBV")
                      : QStringLiteral("Vab= -- ");
    t.maximum = maxFreq_ > 0 ? QStringLiteral("Max: ") + fmt(maxLevel_, "0.0") + QStringLiteral(" dBV @")
                                   + fmt(maxFreq_, "0") + QStringLiteral(" Hz")
                             : QStringLiteral("Max: --");
    cursorTexts_ = {of, t, true};
    return t;
}
