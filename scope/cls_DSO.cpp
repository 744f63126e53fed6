/*
 * Model of the oscilloscope. The trigger, run and main-span setters send their value to the
 * connected unit and keep what it reports back before telling the linked view; a failed exchange
 * changes neither. Main and zoom settings are kept apart, and zoomOn_ selects which set the spans,
 * positions and window requests address. Sample records enter through UpdateScopeSamples, which
 * reads the capture window, builds the trace in buildSignal (full-rate records resampled fourfold)
 * and passes new captures to the listeners; buildSignal then recomputes cursors and measurements.
 * While historyShown_ is set a kept capture is on display and no window data is requested from the
 * unit.
 */
#include "cls_DSO.h"

#include "ScopeSignal.h"
#include "UiService.h"
#include "cls_GeneralSettings.h"
#include "lMisc.h"

#include <algorithm>
#include <cmath>

namespace {

// Horizontal spans are in seconds with index 0 the narrowest. Vertical spans in volts run the
// other way, with index 0 the widest, which ZoomOut relies on when it lowers the vertical index.
constexpr std::array<double, cls_DSO::NumHScaleSettings> kHSpans = {
    0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5};
constexpr std::array<double, cls_DSO::NumVScaleSettings> kVSpans = {15, 10, 5, 2, 1, 0.5, 0.2, 0.1};
constexpr double kSpanFactor = 1.2; // spans and windows travel to the unit 1.2 times wider
// Number of UpdateTick calls the trigger level line stays visible after SetTrigLevel.
constexpr int kTrigLineTicks = 5;

int toInt(double v)
{
    return static_cast<int>(std::lrint(v)); // halves to the even neighbour
}

// log10 rounded to three decimals, as the unit texts choose their scale by it.
double log10Rounded(double v)
{
    return std::round(std::log10(v) * 1000.0) / 1000.0;
}

} // namespace

cls_DSO::cls_DSO()
{
    // Both signals start with one point because UpdateCursorValues reads signal_.x.front() and
    // needs an element; resetSignal keeps that true after a clear.
    resetSignal(signal_);
    resetSignal(fullSignal_);
    UpdateCursorValues();
}

double cls_DSO::HSpanTable(int index)
{
    // Out-of-range indices give 0.
    return index >= 0 && index < NumHScaleSettings ? kHSpans[static_cast<std::size_t>(index)] : 0.0;
}

double cls_DSO::VSpanTable(int index)
{
    return index >= 0 && index < NumVScaleSettings ? kVSpans[static_cast<std::size_t>(index)] : 0.0;
}

void cls_DSO::resetSignal(bw::SignalArray& signal)
{
    signal = bw::SignalArray(1);
}

// ---- trigger and run state ---------------------------------------------------------

void cls_DSO::SetTrigSource(int source)
{
    double v = 0;
    // The unit's read-back value, not the request, becomes the state. On a failed exchange the
    // state and the view stay as they were.
    if (!bw::writeReadBack(comm_, QStringLiteral("DSO.TriggerSource"), source, v, lastError_))
        return;
    trigSource_ = toInt(v);
    if (view_)
        view_->TrigSource(trigSource_);
}

void cls_DSO::SetTrigSlope(int slope)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("DSO.TriggerSlope"), slope, v, lastError_))
        return;
    trigSlope_ = toInt(v);
    if (view_)
        view_->TrigSlope(trigSlope_);
}

void cls_DSO::SetTrigMode(int mode)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("DSO.TriggerMode"), mode, v, lastError_))
        return;
    trigMode_ = toInt(v);
    if (trigMode_ != 2)
        SetIsZoomWindowOn(false); // the zoom view exists in Single mode only
    if (view_)
        view_->TrigMode(trigMode_);
}

void cls_DSO::SetTrigLevel(double volts)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("DSO.TriggerLevel"), volts, v, lastError_))
        return;
    trigLevel_ = v;
    // Restarts the countdown that UpdateTick uses to hide the level line again.
    trigLineCountdown_ = kTrigLineTicks;
    if (view_) {
        view_->TrigLevel(trigLevel_);
        view_->ShowTrigLine(true);
    }
}

void cls_DSO::SetTrigPosition(double fraction)
{
    // The position is the fraction of the horizontal span at which the trigger instant sits; it is
    // kept within 0..1 before it is sent.
    fraction = std::clamp(fraction, 0.0, 1.0);
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("DSO.TriggerPosition"), fraction, v, lastError_))
        return;
    trigPosition_ = v;
    if (view_)
        view_->PositionScreenControls();
}

void cls_DSO::SetRunStop(bool run)
{
    if (connected()) {
        bw::HopGroup group;
        // One exchange both sets and reads back the run state; number(1) is the answer to the get,
        // the second item.
        group.set(QStringLiteral("DSO.RunStop"), run ? 1 : 0).get(QStringLiteral("DSO.RunStop"));
        if (!group.send(comm_, lastError_))
            return;
        const bool running = group.number(1) != 0;
        // Only a change from stopped to running clears the trace, while a running unit also ends
        // any history display.
        if (running && !runStop_)
            ClearScopeTrace(); // a fresh start discards the old trace
        if (running)
            LeaveHistory();
        runStop_ = running;
    } else if (run) {
        bw::ui::message(QStringLiteral("You must connect to an NK-4630 before the scope can be started!"),
                        bw::ui::Buttons::Ok, QStringLiteral("Run Requires a Device Connection"));
    } else {
        // Offline, stopping needs no unit and only records the state.
        runStop_ = false;
    }
    if (view_)
        view_->RunStop(runStop_);
}

// ---- spans and positions -------------------------------------------------------------

double cls_DSO::HorizontalSpan() const
{
    // The zoom span comes from its table index. The main span is the value the unit accepted, so
    // it can differ slightly from the table entry.
    return zoomOn_ ? HSpanTable(validH(zoomHIndex_)) : mainHSpan_;
}

void cls_DSO::SetHorizontalSpan(double seconds)
{
    if (connected()) {
        double v = 0;
        // The unit gets and returns the span 1.2 times wider: 0.01 s is sent as 0.012, and a
        // read-back of 0.012 stores 0.01 again.
        if (!bw::writeReadBack(comm_, QStringLiteral("DSO.HSpan"), kSpanFactor * seconds, v, lastError_))
            return;
        mainHSpan_ = v / kSpanFactor;
    } else {
        mainHSpan_ = seconds;
    }
}

double cls_DSO::VerticalSpan()
{
    // An index outside the table is reset to 0, the widest span, in the active set, which is why
    // this getter is not const.
    int& index = zoomOn_ ? zoomVIndex_ : mainVIndex_;
    if (index < 0 || index >= NumVScaleSettings)
        index = 0;
    return VSpanTable(index);
}

void cls_DSO::SetVerticalSpan(double volts)
{
    int best = 0;
    // Picks the nearest table entry, the first of equal distances: 3 V lies 2 from 5 V and 1 from
    // 2 V, so index 3 (2 V) wins.
    for (int i = 1; i < NumVScaleSettings; ++i)
        if (std::abs(VSpanTable(i) - volts) < std::abs(VSpanTable(best) - volts))
            best = i;
    SetVSpanIndex(best);
}

void cls_DSO::SetClosestHSpan(double seconds)
{
    int best = 0;
    // Same nearest-entry search over the horizontal table: 0.03 s picks 0.02 s (index 4) over 0.05
    // s.
    for (int i = 1; i < NumHScaleSettings; ++i)
        if (std::abs(HSpanTable(i) - seconds) < std::abs(HSpanTable(best) - seconds))
            best = i;
    SetHSpanIndex(best);
}

void cls_DSO::SetHSpanIndex(int index)
{
    if (index < 0 || index >= NumHScaleSettings)
        return;
    if (zoomOn_) {
        // keep the centre of the view in place
        const double s0 = HorizontalSpan();
        const double x0 = XPos();
        zoomHIndex_ = index;
        // A span of 0.01 at x0 = 0.02 narrowed to 0.005 gives x = 0.0225, and the centre stays at
        // 0.025.
        SetXPos(x0 + s0 / 2 - HSpanTable(index) / 2);
    } else {
        // The main span is set before HorizontalSpan() is read, so mainXPos_ uses the new span:
        // trigger position 0.25 and span 0.01 give xPos -0.0025.
        SetHorizontalSpan(HSpanTable(index));
        mainXPos_ = -HorizontalSpan() * trigPosition_; // the trigger instant keeps its place
        mainHIndex_ = index;
    }
    if (view_)
        view_->HSpanIndex(index);
}

void cls_DSO::SetVSpanIndex(int index)
{
    if (index < 0 || index >= NumVScaleSettings)
        return;
    (zoomOn_ ? zoomVIndex_ : mainVIndex_) = index;
    if (view_)
        view_->VSpanIndex(index);
}

void cls_DSO::SetXPos(double seconds)
{
    if (zoomOn_) {
        // In zoom mode only the zoom start moves; the trigger position belongs to the main view.
        zoomStart_ = seconds;
        return;
    }
    mainXPos_ = seconds;
    const double span = HorizontalSpan();
    // The view's left edge fixes the trigger position: x = -0.0025 s with span 0.01 s gives 0.25.
    // An edge to the right of the trigger instant (x > 0) clamps to 0, and a span of 0 leaves the
    // position alone.
    if (span != 0)
        SetTrigPosition(std::clamp(-seconds / span, 0.0, 1.0));
}

void cls_DSO::SetYPos(double volts)
{
    (zoomOn_ ? zoomYPos_ : mainYPos_) = volts;
}

// ---- zoom window ---------------------------------------------------------------------

void cls_DSO::SetIsZoomWindowOn(bool on)
{
    // zoomOn_ changes first so that the window request uses the new set's position and span; the
    // request is made only while stopped.
    zoomOn_ = on;
    RequestNewWindowData();
    if (!on) {
        // Leaving zoom shows the full capture again without asking the unit.
        signal_ = fullSignal_;
        signalSRate_ = fullSignalSRate_;
    }
    if (view_)
        view_->IsZoomWindowOn(on);
}

void cls_DSO::ZoomIn(double startTime, double stopTime, double startVolt, double stopVolt)
{
    const double w = std::abs(stopTime - startTime);
    // Takes the smallest horizontal span wider than the box, else the widest: a box 0.003 s wide
    // picks 0.005 s (index 2).
    int h = NumHScaleSettings - 1;
    for (int i = 0; i < NumHScaleSettings; ++i)
        if (HSpanTable(i) > w) {
            h = i;
            break;
        }
    const double v = std::abs(stopVolt - startVolt);
    // Searches the vertical table from the narrowest span up, and the first span wider than the
    // box height wins; if none is wider, the current index stays.
    int vIndex = VSpanIndex();
    for (int i = NumVScaleSettings - 1; i >= 0; --i)
        if (VSpanTable(i) > v) {
            vIndex = i;
            break;
        }
    // Centres the box in the chosen span: a box from 0.010 s, 0.003 s wide, in a 0.005 s span
    // starts the view at 0.009 s. SetHSpanIndex runs before SetXPos because it moves the position
    // itself.
    const double x = std::min(startTime, stopTime) - (HSpanTable(h) - w) / 2;
    SetHSpanIndex(h);
    SetXPos(x);
    SetVSpanIndex(vIndex);
    SetYPos((startVolt + stopVolt) / 2);
    // With the new settings in place, the unit is asked for the matching window data.
    SetWindowStartAndWidth(XPos(), HorizontalSpan());
    if (view_)
        view_->UpdateScaleDisplay();
}

void cls_DSO::ZoomOut(double time, double voltage)
{
    int h = NumHScaleSettings - 1;
    for (int i = 0; i < NumHScaleSettings; ++i)
        if (HSpanTable(i) > 1.0001 * HorizontalSpan()) {
            h = i;
            break;
        }
    // A lower vertical index is a wider voltage span.
    if (VSpanIndex() > 0)
        SetVSpanIndex(VSpanIndex() - 1);
    SetHSpanIndex(h);
    // Centres the new span on the given time.
    SetXPos(time - HorizontalSpan() / 2);
    SetYPos(voltage);
    SetWindowStartAndWidth(XPos(), HorizontalSpan());
    if (view_)
        view_->UpdateScaleDisplay();
}

// ---- acquisition ---------------------------------------------------------------------

double cls_DSO::TriggerTime() const
{
    // Uses the trigger time of the last built capture. Before any capture, or after a clear, it
    // follows from position times span: 0.25 * 0.01 s = 0.0025 s.
    return capturedTrigTimeSet_ ? capturedTrigTime_ : trigPosition_ * HorizontalSpan();
}

int cls_DSO::NumPacketPoints()
{
    bw::HopGroup group;
    group.get(QStringLiteral("DSO.NumPts"));
    // Gives 0 when the exchange fails.
    return group.send(comm_, lastError_) ? toInt(group.number(0)) : 0;
}

void cls_DSO::SetNumPacketPoints(int points)
{
    bw::HopGroup group;
    group.set(QStringLiteral("DSO.NumPts"), points);
    group.send(comm_, lastError_);
}

void cls_DSO::SetWindowStartAndWidth(double start, double width)
{
    if (historyShown_)
        return; // the unit holds another capture than the one shown
    bw::HopGroup group;
    // The unit counts the window from the capture's start and the view from the trigger instant,
    // so the trigger time is added. The width travels 1.2 times wider, like the span.
    group.set(QStringLiteral("DSO.WindowStart"), start + TriggerTime())
        .set(QStringLiteral("DSO.WindowWidth"), kSpanFactor * width);
    group.send(comm_, lastError_); // the unit answers with a window-data packet
}

void cls_DSO::RequestNewWindowData()
{
    if (!runStop_)
        SetWindowStartAndWidth(XPos(), HorizontalSpan());
}

void cls_DSO::ReadCaptureWindow()
{
    bw::HopGroup group;
    group.get(QStringLiteral("DSO.WindowStart"))
        .get(QStringLiteral("DSO.WindowWidth"))
        .get(QStringLiteral("DSO.CaptureWidth"))
        .get(QStringLiteral("DSO.TriggerTime"));
    // On a failed exchange the previous window values stay in use.
    if (group.send(comm_, lastError_)) {
        capWindowStart_ = group.number(0);
        capWindowWidth_ = group.number(1);
        captureWidth_ = group.number(2);
    }
    // A window start before the capture's start is read as the capture's start.
    if (capWindowStart_ < 0)
        capWindowStart_ = 0;
}

void cls_DSO::UpdateScopeSamples(const std::vector<double>& samples, int decrate, bool isNewCapture,
                                 std::int32_t trigIdx, std::uint8_t seqNum)
{
    const auto n = static_cast<std::int64_t>(samples.size());
    // The byte counters assume four bytes per sample.
    bytesXFered_ += 4 * n;
    lastPacketSize_ = static_cast<std::int32_t>(4 * n);
    ++packetsRX_;
    lastSeqNum_ = seqNum;

    // The trigger index is converted to seconds from the capture start at the base rate.
    double t = trigIdx / kBaseRate;
    if (decrate == 1 && trigIdx > 0 && trigIdx <= n - 1) {
        const double a = samples[static_cast<std::size_t>(trigIdx - 1)];
        const double b = samples[static_cast<std::size_t>(trigIdx)];
        // For full-rate records whose samples trigIdx-1 and trigIdx straddle the trigger level,
        // the instant moves to where the line between them meets the level. a = 0, b = 1 and level
        // 0.25 give f = 0.25, which moves t back by 0.75 samples.
        if ((b - trigLevel_) * (a - trigLevel_) <= 0 && a != b) {
            const double f = (trigLevel_ - a) / (b - a);
            t -= (1 - f) / kBaseRate;
        }
    }

    // Read before buildSignal, which places the samples by capWindowStart_.
    ReadCaptureWindow();

    // A record without samples or without a rate gives no trace, and fewer than
    // three full-rate samples cannot be interpolated: nothing to show.
    if (n == 0 || decrate <= 0 || (decrate == 1 && n < 3))
        return;

    // While a kept capture is shown, records only reach the listeners.
    if (!historyShown_ && !buildSignal(samples, decrate, isNewCapture, t, capWindowStart_))
        return;
    // Only new captures reach the listeners; they are converted back to counts and stored with the
    // main settings.
    if (isNewCapture && !listeners_.empty()) {
        bw::ScopeCapture capture;
        capture.counts.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            capture.counts[i] = bw::ScopeCapture::CountOf(samples[i]);
        capture.decimation = decrate;
        capture.triggerTime = t;
        capture.windowStart = capWindowStart_;
        capture.settings = CaptureSettings();
        notifyCaptured(capture, bw::CaptureOrigin::Live);
    }
}

bool cls_DSO::buildSignal(const std::vector<double>& samples, int decrate, bool isNewCapture, double triggerTime,
                          double windowStart)
{
    // Full-rate records are resampled fourfold, so the trace runs at 4 * kBaseRate, which
    // ComputeMeasurements needs in order to measure. A failed resampling shows its error and
    // leaves the trace as it was.
    double rate = kBaseRate / decrate;
    const std::vector<double>* volts = &samples;
    std::vector<double> interpolated;
    if (decrate == 1) {
        if (!bw::scope::ConvertWAVSampleRate(samples, 1, 4, interpolated, lastError_)) {
            bw::ui::message(lastError_);
            return false;
        }
        volts = &interpolated;
        rate = 4 * kBaseRate;
    }

    const std::size_t m = volts->size();
    // Window data for an existing capture is placed with the captured trigger time, while a new
    // capture brings its own.
    const double t0 = isNewCapture ? triggerTime : TriggerTime();
    bw::SignalArray built(m);
    for (std::size_t i = 0; i < m; ++i) {
        // Sample i sits at windowStart - t0 + i/rate seconds from the trigger instant: window
        // start 0.01, trigger 0.0125 and 312500 samples/s put sample 0 at -0.0025.
        built.x[i] = windowStart - t0 + static_cast<double>(i) / rate;
        built.y[i] = (*volts)[i];
    }

    signal_ = built;
    signalSRate_ = rate;
    // Only a new capture replaces the full signal, its extremes and the captured trigger time.
    // With zoom on, the unit is then asked for the zoomed window of it.
    if (isNewCapture) {
        fullSignal_ = std::move(built);
        const auto [lo, hi] = std::minmax_element(volts->begin(), volts->end());
        fullSignalMin_ = *lo;
        fullSignalMax_ = *hi;
        capturedTrigTime_ = triggerTime;
        capturedTrigTimeSet_ = true;
        fullSignalSRate_ = rate;
        if (zoomOn_)
            SetWindowStartAndWidth(XPos(), HorizontalSpan());
    }

    if (view_)
        view_->NewTraceSignal();
    // Resets the counter that makes UpdateTick show the unit as triggered for the next five ticks.
    tickCounter_ = 0;
    UpdateCursorValues();
    return true;
}

// ---- captures for listeners ----------------------------------------------------------------

std::int16_t bw::ScopeCapture::CountOf(double volts)
{
    // Rounds to the nearest count and clamps. Values at or below -32768 counts, and NaN, give
    // -32768, while values above 32767 give 32767.
    const double counts = std::round(volts / kVoltsPerCount);
    if (!(counts > -32768.0)) // NaN too
        return counts > 0 ? 32767 : -32768;
    return static_cast<std::int16_t>(std::min(counts, 32767.0));
}

void cls_DSO::AddCaptureListener(bw::ScopeCaptureListener* listener)
{
    // Null pointers and listeners already registered are ignored, so each listener is told once
    // per capture.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void cls_DSO::RemoveCaptureListener(bw::ScopeCaptureListener* listener)
{
    // Removing a listener that is not registered does nothing.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void cls_DSO::notifyCaptured(const bw::ScopeCapture& capture, bw::CaptureOrigin origin)
{
    const auto listeners = listeners_; // a listener may unregister while it is told
    for (bw::ScopeCaptureListener* listener : listeners)
        listener->ScopeCaptured(capture, origin);
}

bw::ScopeCaptureSettings cls_DSO::CaptureSettings() const
{
    // Always the main settings, even while zoom is on.
    bw::ScopeCaptureSettings s;
    s.hSpanIndex = mainHIndex_;
    s.vSpanIndex = mainVIndex_;
    s.xPos = mainXPos_;
    s.yPos = mainYPos_;
    s.trigLevel = trigLevel_;
    s.trigPosition = trigPosition_;
    s.trigMode = trigMode_;
    s.trigSlope = trigSlope_;
    s.trigSource = trigSource_;
    return s;
}

void cls_DSO::ShowCapture(const bw::ScopeCapture& capture)
{
    // Same acceptance rule as UpdateScopeSamples: no samples, no rate, or fewer than three
    // full-rate samples show nothing.
    if (capture.counts.empty() || capture.decimation <= 0 || (capture.decimation == 1 && capture.counts.size() < 3))
        return;
    if (!connected()) {
        // Offline the view is the display's own: show the capture as it was taken.
        const bw::ScopeCaptureSettings& s = capture.settings;
        // Zoom is turned off first so the span and position calls address the main set.
        if (zoomOn_)
            SetIsZoomWindowOn(false);
        SetHSpanIndex(s.hSpanIndex);
        SetVSpanIndex(s.vSpanIndex);
        SetXPos(s.xPos);
        SetYPos(s.yPos);
        trigLevel_ = s.trigLevel; // the marker only: the level line stays as it is
        if (view_) {
            view_->TrigLevel(trigLevel_);
            view_->XPos(XPos());
        }
    }
    // Set before buildSignal so that its zoomed window request is skipped; no window requests go
    // to the unit until LeaveHistory.
    historyShown_ = true;
    std::vector<double> volts(capture.counts.size());
    for (std::size_t i = 0; i < volts.size(); ++i)
        volts[i] = capture.Volts(i);
    // Listeners hear of the capture only when it could be built.
    if (buildSignal(volts, capture.decimation, true, capture.triggerTime, capture.windowStart))
        notifyCaptured(capture, bw::CaptureOrigin::History);
}

void cls_DSO::LeaveHistory()
{
    // Repeat calls do nothing. Listeners are told once per leave, from a copy as in
    // notifyCaptured.
    if (!historyShown_)
        return;
    historyShown_ = false;
    const auto listeners = listeners_;
    for (bw::ScopeCaptureListener* listener : listeners)
        listener->ScopeHistoryLeft();
}

// The full signal of loaded configuration data as a capture: the unit's samples
// again (every fourth value of an interpolated full-rate signal).
bw::ScopeCapture cls_DSO::loadedCapture() const
{
    bw::ScopeCapture capture;
    const double rate = fullSignalSRate_;
    if (!(rate > 0) || fullSignal_.size() < 2)
        return capture;
    // A rate of four times kBaseRate marks an interpolated full-rate signal. Any other rate must
    // divide kBaseRate into a whole decimation from 1 to 65535, so 39062.5 samples/s gives 2;
    // otherwise the empty capture returned is one that ShowCapture ignores.
    const bool interpolated = std::abs(rate - 4 * kBaseRate) < 1e-6;
    const double decimation = interpolated ? 1.0 : kBaseRate / rate;
    if (!(decimation >= 1 && decimation <= 65535) || std::abs(decimation - std::round(decimation)) > 1e-6)
        return capture;
    capture.decimation = static_cast<int>(std::lround(decimation));
    const std::size_t step = interpolated ? 4 : 1;
    for (std::size_t i = 0; i < fullSignal_.size(); i += step)
        capture.counts.push_back(bw::ScopeCapture::CountOf(fullSignal_.y[i]));
    capture.triggerTime = -fullSignal_.x.front(); // the first sample lies at x[0] from the trigger
    // With windowStart 0, TimeOf(0) equals x[0] again.
    capture.windowStart = 0;
    capture.settings = CaptureSettings();
    return capture;
}

void cls_DSO::SendClear()
{
    bw::HopGroup group;
    group.set(QStringLiteral("DSO.Clear"), 1.0);
    group.send(comm_, lastError_);
}

void cls_DSO::ClearScopeTrace()
{
    // Leaving history first tells the listeners before the trace disappears. Clearing
    // capturedTrigTimeSet_ makes TriggerTime fall back to position times span.
    LeaveHistory();
    capturedTrigTimeSet_ = false;
    resetSignal(signal_);
    resetSignal(fullSignal_);
    SendClear();
    UpdateCursorValues();
    if (view_)
        view_->ClearScopeTrace();
}

// ---- periodic work and upload ----------------------------------------------------------

void cls_DSO::UpdateTick()
{
    if (connected()) {
        bw::HopGroup group;
        // Polls the run state, the pre-trigger buffering time and the trigger state in one
        // exchange; offline only the trigger line countdown runs.
        group.get(QStringLiteral("DSO.RunStop")).get(QStringLiteral("DSO.PreTrig")).get(QStringLiteral("DSO.State"));
        if (!group.send(comm_, lastError_))
            return;
        runStop_ = group.number(0) != 0;
        preCapTime_ = group.number(1);
        int state = toInt(group.number(2));
        // Shortly after a packet the unit is shown triggered, unless it says stopped.
        if (state == 0)
            tickCounter_ = 10;
        if (tickCounter_ < 5 && state != 0)
            state = 3;
        state_ = state;
        if (view_) {
            view_->TriggerState(state_);
            view_->RunStop(runStop_);
        }
    }
    // The line is hidden on the tick where the countdown reaches 0, the fifth tick after
    // SetTrigLevel; a negative count is set back to 0.
    if (trigLineCountdown_ < 0) {
        trigLineCountdown_ = 0;
    } else if (--trigLineCountdown_ <= 0 && view_) {
        view_->ShowTrigLine(false);
    }
    ++tickCounter_;
}

void cls_DSO::UpdateKelmWithSettings(bool clearTrace)
{
    // Sends every stored setting to the unit again. Zoom state and trigger position are saved
    // first because the zoom pass and SetXPos change them, and both are restored at the end.
    if (clearTrace)
        ClearScopeTrace();
    const bool zoomWasOn = zoomOn_;
    const double position = trigPosition_;

    // the zoom set first
    SetIsZoomWindowOn(true);
    // With zoom on, XPos and SetVSpanIndex address the zoom set.
    const double zoomStart = XPos();
    SetHorizontalSpan(HSpanTable(validH(zoomHIndex_)));
    SetVSpanIndex(validV(zoomVIndex_));
    SetXPos(zoomStart);
    SetIsZoomWindowOn(false);

    // then the trigger and the main set
    const double mainX = XPos();
    SetTrigPosition(trigPosition_);
    SetTrigLevel(trigLevel_);
    SetTrigMode(trigMode_);
    SetTrigSlope(trigSlope_);
    SetTrigSource(trigSource_);
    SetRunStop(false);
    SetYPos(YPos());
    SetCursorMode(cursorMode_);
    SetMeasurementsOn(measurementsOn_);
    SetHSpanIndex(mainHIndex_);
    SetVSpanIndex(mainVIndex_);
    // An invalid main index is made valid before its span is sent.
    mainHIndex_ = validH(mainHIndex_);
    SetHorizontalSpan(HSpanTable(mainHIndex_));
    SetXPos(mainX);
    // The scope is shown when the general settings ask for it at launch or window_.loaded is set.
    SetVisible((settings_ && settings_->AlwaysLaunchDSO()) || window_.loaded);
    SetIsZoomWindowOn(zoomWasOn);
    // SetXPos(mainX) above moved the trigger position, so the saved one is sent again last.
    SetTrigPosition(position);
    if (view_) {
        view_->XPos(XPos());
        view_->UpdateCursors();
    }
}

// ---- measurements and cursors ---------------------------------------------------------------

void cls_DSO::SetMeasurementsOn(bool on)
{
    measurementsOn_ = on;
    // The flag is set before computing, since ComputeMeasurements returns at once while off; a
    // one-point trace is not measured.
    if (on && signal_.size() > 1)
        ComputeMeasurements(signal_.y, signalSRate_);
    if (view_)
        view_->MeasurementsOn(on);
}

void cls_DSO::ComputeMeasurements(const std::vector<double>& volts, double sampleRate)
{
    if (!measurementsOn_)
        return;
    // Only traces at kBaseRate or faster are measured, and buildSignal gives that rate only for
    // undecimated records. The order of the kinds fixes the indices 0..3 that GetMeasurementText
    // labels: frequency, peak-to-peak, RMS, cycle RMS.
    if (sampleRate >= kBaseRate) {
        static constexpr std::array<int, 4> kinds = {bw::scope::Frequency, bw::scope::PeakToPeak,
                                                     bw::scope::Rms, bw::scope::CycleRms};
        const double last = static_cast<double>(volts.size()) - 1;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            double result = 0;
            measurements_[i].valid = bw::scope::MeasureSignal(kinds[i], volts, sampleRate, 0, last, result);
            // A failed measurement keeps its old value but is marked invalid.
            if (measurements_[i].valid)
                measurements_[i].value = result;
        }
    } else {
        for (auto& m : measurements_)
            m.valid = false; // only undecimated captures are measured
    }
    if (view_)
        view_->UpdateMeasurements();
}

bool cls_DSO::MeasurementValid(int index) const
{
    return index >= 0 && index < 4 && measurements_[static_cast<std::size_t>(index)].valid;
}

double cls_DSO::MeasurementValue(int index) const
{
    return index >= 0 && index < 4 ? measurements_[static_cast<std::size_t>(index)].value : 0.0;
}

QString cls_DSO::FrequencyText(double hz)
{
    // log10Rounded picks the unit: 999.9 Hz has log10 2.99996, which rounds to 3.000, so it shows
    // as 1.000 kHz.
    if (log10Rounded(hz) < 3)
        return lMisc_FormatInvariant(hz, QStringLiteral("0")) + QStringLiteral(" Hz");
    return lMisc_FormatInvariant(hz / 1000, QStringLiteral("0.000")) + QStringLiteral(" kHz");
}

QString cls_DSO::TimeText(double seconds)
{
    if (seconds == 0)
        return QStringLiteral("0 sec");
    // 0.0005 s has a rounded log10 of -3.301, below -3, and shows as 500.0 usec. 0.001 s gives
    // exactly -3 and shows as 1.0 msec.
    const double l = log10Rounded(std::abs(seconds));
    if (l >= 0)
        return lMisc_FormatInvariant(seconds, QStringLiteral("0.0")) + QStringLiteral(" sec");
    if (l >= -3)
        return lMisc_FormatInvariant(seconds * 1000, QStringLiteral("0.0")) + QStringLiteral(" msec");
    return lMisc_FormatInvariant(seconds * 1000000, QStringLiteral("0.0")) + QStringLiteral(" usec");
}

QString cls_DSO::GetMeasurementText(int index) const
{
    const bool valid = MeasurementValid(index);
    const double v = MeasurementValue(index);
    switch (index) {
    case 0:
        // A frequency of 0 or less shows dashes even when it is valid.
        return QStringLiteral("Freq: ") + (valid && v > 0 ? FrequencyText(v) : QStringLiteral(" -- "));
    case 1:
        return valid ? QStringLiteral("Pk-Pk: ") + lMisc_FormatInvariant(v, QStringLiteral("0.00")) + QStringLiteral(" V")
                     : QStringLiteral("Pk-Pk: -- ");
    case 2:
        return valid ? QStringLiteral("RMS: ") + lMisc_FormatInvariant(v, QStringLiteral("0.000")) + QStringLiteral(" Vrms")
                     : QStringLiteral("RMS: -- ");
    case 3:
        return valid ? QStringLiteral("CycRMS: ") + lMisc_FormatInvariant(v, QStringLiteral("0.000")) + QStringLiteral(" Vrms")
                     : QStringLiteral("CycRMS: -- ");
    default:
        return {};
    }
}

void cls_DSO::SetCursorMode(int mode)
{
    cursorMode_ = mode;
    if (view_)
        view_->CursorMode(mode);
    UpdateCursorValues();
}

double cls_DSO::CursorTime(int index) const
{
    return index == 0 || index == 1 ? cursorTime_[static_cast<std::size_t>(index)] : 0.0;
}

void cls_DSO::SetCursorTime(int index, double seconds)
{
    if (index == 0 || index == 1)
        cursorTime_[static_cast<std::size_t>(index)] = seconds;
    UpdateCursorValues();
}

double cls_DSO::CursorVoltage(int index) const
{
    if (index != 0 && index != 1)
        return 0;
    const auto i = static_cast<std::size_t>(index);
    // Cursor mode 1 reads the trace under the cursor, and any other mode returns the manual level.
    return cursorMode_ == 1 ? cursorTraceVolts_[i] : cursorLevel_[i];
}

void cls_DSO::SetCursorVoltage(int index, double volts)
{
    if (index == 0 || index == 1)
        cursorLevel_[static_cast<std::size_t>(index)] = volts;
}

bool cls_DSO::CursorValid(int index) const
{
    return (index == 0 || index == 1) && cursorValid_[static_cast<std::size_t>(index)];
}

void cls_DSO::UpdateCursorValues()
{
    const std::vector<double>& volts = signal_.y;
    // Needs a non-empty trace; the constructor and resetSignal keep at least one point.
    const double t0 = signal_.x.front();
    const double rate = signalSRate_;
    const auto n = static_cast<double>(volts.size());
    for (std::size_t c = 0; c < 2; ++c) {
        // Turns the cursor time into a sample position: a trace starting at -0.0025 s at 312500
        // samples/s puts a cursor at 0 s on position 781.25. Positions outside [0, n-1) mark the
        // cursor invalid and keep its old voltage.
        const double p = (cursorTime_[c] - t0) * rate;
        cursorValid_[c] = p >= 0 && p < n - 1;
        if (cursorValid_[c])
            cursorTraceVolts_[c] = bw::scope::InterpolateSample(volts, p, 5);
    }
    if (view_)
        view_->UpdateCursors();
    // Every cursor or trace change also recomputes the measurements.
    ComputeMeasurements(volts, rate);
}

cls_DSO::CursorTexts cls_DSO::GetCursorTexts() const
{
    const auto volts = [](double v) { return lMisc_FormatInvariant(v, QStringLiteral("0.00")); };
    CursorTexts t;
    // Mode 2 shows the manual levels and mode 1 shows the trace values and times. Other modes
    // return the texts as CursorTexts defaults them.
    if (cursorMode_ == 2) {
        t.first = QStringLiteral("A: ") + volts(cursorLevel_[0]) + QStringLiteral(" V");
        t.second = QStringLiteral("B: ") + volts(cursorLevel_[1]) + QStringLiteral(" V");
        t.difference = QStringLiteral("V = ") + volts(std::abs(cursorLevel_[0] - cursorLevel_[1])) + QStringLiteral(" V");
    } else if (cursorMode_ == 1) {
        t.first = (cursorValid_[0] ? QStringLiteral("A: ") + volts(cursorTraceVolts_[0]) + QStringLiteral(" V ")
                                   : QStringLiteral("A: -- V"))
                  + QStringLiteral(" @ ") + TimeText(cursorTime_[0]);
        t.second = (cursorValid_[1] ? QStringLiteral("B: ") + volts(cursorTraceVolts_[1]) + QStringLiteral(" V")
                                    : QStringLiteral("B: -- V"))
                   + QStringLiteral(" @ ") + TimeText(cursorTime_[1]);
        t.difference = cursorValid_[0] && cursorValid_[1]
                           ? QStringLiteral("V = ") + volts(std::abs(cursorTraceVolts_[0] - cursorTraceVolts_[1]))
                                 + QStringLiteral(" V")
                           : QStringLiteral("V = -- V");
        const double dt = std::abs(cursorTime_[1] - cursorTime_[0]);
        t.difference2 = QStringLiteral("T = ") + TimeText(dt);
        // Cursors 0.002 s apart read "T = 2.0 msec - (500 Hz)"; equal times give no frequency.
        if (dt > 0)
            t.difference2 += QStringLiteral(" - (") + FrequencyText(1 / dt) + QStringLiteral(")");
        t.showDelta2 = true;
    }
    return t;
}

// ---- texts and actions of the scope window ------------------------------------------------------

QString cls_DSO::TriggerStateText(int state, double preCapTime)
{
    // State 3 is also what UpdateTick shows right after a trace arrives.
    switch (state) {
    case 0:
        return QStringLiteral("Stopped");
    case 1:
        return QStringLiteral("Buffering - ") + lMisc_FormatInvariant(preCapTime, QStringLiteral("0.00"))
               + QStringLiteral(" sec");
    case 2:
        return QStringLiteral("Trig?");
    case 3:
    case 4:
        return QStringLiteral("Trig'd");
    default:
        return {};
    }
}

QString cls_DSO::TriggerDescription() const
{
    QString text;
    // Unknown mode, slope or source values add no text.
    switch (trigMode_) {
    case 0: text = QStringLiteral("Auto - "); break;
    case 1: text = QStringLiteral("Normal - "); break;
    case 2: text = QStringLiteral("Single - "); break;
    default: break;
    }
    switch (trigSlope_) {
    case 1: text += QStringLiteral(" Rising Edges - "); break;
    case -1: text += QStringLiteral(" Falling Edges - "); break;
    case 0: text += QStringLiteral(" Both Edges - "); break;
    default: break;
    }
    switch (trigSource_) {
    case 0: text += QStringLiteral(" Signal In "); break;
    case 1: text += QStringLiteral(" Digital In A"); break;
    case 2: text += QStringLiteral(" Digital In B "); break;
    default: break;
    }
    return text;
}

QString cls_DSO::ScaleText(double division, bool volts)
{
    // Zero, negative and NaN divisions give an empty text.
    if (!(division > 0))
        return {};
    const double l = log10Rounded(division);
    const QString pattern = QStringLiteral("0.0");
    // A division of 0.002 has a rounded log10 of -2.699 and shows as 2.0 ms/div, or 2.0 mV/div for
    // volts.
    if (l >= 0)
        return lMisc_FormatInvariant(division, pattern) + (volts ? QStringLiteral(" V/div") : QStringLiteral(" sec/div"));
    if (l >= -3)
        return lMisc_FormatInvariant(division * 1000, pattern)
               + (volts ? QStringLiteral(" mV/div") : QStringLiteral(" ms/div"));
    return lMisc_FormatInvariant(division * 1000000, pattern)
           + (volts ? QStringLiteral(" uV/div") : QStringLiteral(" usec/div"));
}

void cls_DSO::CycleTrigSource()
{
    // Steps from 0 to 1 to 2 and back to 0; a source outside that range is left alone.
    if (trigSource_ >= 0 && trigSource_ <= 2)
        SetTrigSource((trigSource_ + 1) % 3);
}

void cls_DSO::CenterCursors()
{
    const double x = XPos(), span = HorizontalSpan();
    // Puts the cursors at 30% and 60% across the current view.
    cursorTime_[0] = x + 0.3 * span;
    cursorTime_[1] = x + 0.6 * span;
    UpdateCursorValues();
}
