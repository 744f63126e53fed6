/*
 * Keeps the last kRingSize samples of input and digital bits in two rings indexed by sample
 * number, and runs a trigger state machine over them as blocks arrive. process() writes each block
 * into the rings, then moves Buffering (pre-trigger filled), Armed (searching for a trigger or the
 * auto timeout), Triggered (waiting for the rest of the capture) and Complete (holdoff), looping
 * so several steps can happen within one block. A finished capture is copied into capture_ and
 * sent as a new-capture record; serveWindowRequest() sends later windows from that kept copy.
 * write() changes settings, and span or position changes recompute the layout and restart an
 * acquisition under way.
 */
#include "ScopeAcquisition.h"

#include "UnitConstants.h"

#include <algorithm>
#include <cmath>

namespace nksim {
namespace {

// Sample memory: the longest capture plus one block.
constexpr std::int64_t kRingSize = std::int64_t{1} << 19;
// The mask works because kRingSize is a power of two: n & kRingMask selects the slot for sample n.
constexpr std::int64_t kRingMask = kRingSize - 1;

constexpr double kMinSpan = 0.0012;
constexpr double kMaxSpan = 6.0;
// A full capture plus one block fits in the ring, so a capture's oldest sample is not yet
// overwritten when it is copied out after its last block arrives.
static_assert(kMaxSpan * kSampleRate + ScopeAcquisition::kMaxBlock < kRingSize);

// The capture is 1.2 times the displayed span: a tenth of the display on either side.
constexpr double kCaptureToDisplay = 1.2;
constexpr double kMargin = 0.1;

// Auto mode triggers by itself after this long without a trigger event.
constexpr double kAutoTimeout = 0.1;
// New captures follow each other no faster than this, so that the program
// (which takes the records every 400 ms) is not flooded at short spans.
constexpr double kMinCaptureInterval = 0.1;

void putBigEndian16(std::vector<std::uint8_t>& p, int v)
{
    p.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    p.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

} // namespace

ScopeAcquisition::ScopeAcquisition() : ring_(kRingSize, 0), digitalRing_(kRingSize, 0) { layout(); }

void ScopeAcquisition::layout()
{
    // The 1e-6 keeps a product that lands a hair above a whole number through rounding from
    // gaining an extra sample; a capture is at least 2 samples.
    captureLen_ = std::max<std::int64_t>(2, static_cast<std::int64_t>(std::ceil(span_ * kSampleRate - 1e-6)));
    const double display = span_ / kCaptureToDisplay;
    // Example: span 0.012 s gives a 0.01 s display; position 0 puts 0.001 s of samples before the
    // trigger, position 1 puts 0.011 s, and the clamp keeps the trigger inside the capture.
    pre_ = std::clamp<std::int64_t>(secondsToSamples((position_ + kMargin) * display), 0, captureLen_ - 1);
}

// A new capture layout: an acquisition under way starts over with it.
void ScopeAcquisition::relayout()
{
    layout();
    // A stopped scope only takes the new layout; it is used once it runs again.
    if (running())
        restart(next_);
}

void ScopeAcquisition::restart(std::int64_t from)
{
    state_ = Buffering;
    bufferStart_ = from;
    // Setting holdoffUntil_ to the start drops any holdoff left from an earlier capture.
    holdoffUntil_ = from;
}

bool ScopeAcquisition::write(std::string_view hop, double value, double& accepted, int& error)
{
    error = 0;
    auto whole = [&](int& member, int lo, int hi) {
        // Rounds to the nearest integer and clamps into the setting's range before storing and
        // reporting it.
        member = static_cast<int>(std::clamp<long>(std::lround(value), lo, hi));
        accepted = member;
    };
    if (sameHop(hop, "DSO.RunStop")) {
        // Zero stops; any other value starts a stopped scope and leaves a running one as it is.
        if (value == 0.0)
            state_ = Stopped;
        else if (state_ == Stopped)
            restart(next_);
        accepted = running() ? 1 : 0;
    } else if (sameHop(hop, "DSO.TriggerSource")) {
        whole(source_, Analog, DigitalB);
    } else if (sameHop(hop, "DSO.TriggerSlope")) {
        whole(slope_, -1, 1);
    } else if (sameHop(hop, "DSO.TriggerMode")) {
        whole(mode_, Auto, Single);
    } else if (sameHop(hop, "DSO.TriggerLevel")) {
        // The level is kept in whole counts, so the accepted value is the quantised voltage rather
        // than the one written.
        levelCounts_ = static_cast<int>(std::lround(std::clamp(value, -6.2, 6.2) / kVoltsPerCount));
        accepted = levelCounts_ * kVoltsPerCount;
    } else if (sameHop(hop, "DSO.HSpan")) {
        accepted = span_ = std::clamp(value, kMinSpan, kMaxSpan);
        relayout();
    } else if (sameHop(hop, "DSO.TriggerPosition")) {
        accepted = position_ = std::clamp(value, 0.0, 1.0);
        relayout();
    } else if (sameHop(hop, "DSO.TriggerHoldoff")) {
        // Holdoff is read only when the next capture completes, so no relayout is needed.
        accepted = holdoff_ = std::clamp(value, 0.0, 1.0);
    } else if (sameHop(hop, "DSO.NumPts")) {
        whole(numPts_, 32, 8192);
    } else if (sameHop(hop, "DSO.Clear")) {
        // Dropping the capture also drops a pending window request, which would otherwise have
        // nothing to serve.
        capture_.clear();
        windowRequested_ = false;
        if (running())
            restart(next_);
        accepted = value;
    } else if (sameHop(hop, "DSO.WindowStart")) {
        // Window settings are only stored here; the next serveWindowRequest() call answers them.
        accepted = requestStart_ = std::clamp(value, -6.0, 12.0);
        windowRequested_ = true;
    } else if (sameHop(hop, "DSO.WindowWidth")) {
        accepted = requestWidth_ = std::clamp(value, 0.0001, 6.0);
        windowRequested_ = true;
    } else if (sameHop(hop, "DSO.PreTrig") || sameHop(hop, "DSO.State") || sameHop(hop, "DSO.CaptureWidth") ||
               sameHop(hop, "DSO.TriggerTime") || sameHop(hop, "DSO.Decimation")) {
        // These values are computed, so writes are refused but the hop still counts as handled.
        error = kErrorRefused;
    } else {
        return false;
    }
    return true;
}

bool ScopeAcquisition::read(std::string_view hop, double& value) const
{
    const bool haveCapture = !capture_.empty();
    if (sameHop(hop, "DSO.RunStop")) value = running() ? 1 : 0;
    else if (sameHop(hop, "DSO.TriggerSource")) value = source_;
    else if (sameHop(hop, "DSO.TriggerSlope")) value = slope_;
    else if (sameHop(hop, "DSO.TriggerMode")) value = mode_;
    else if (sameHop(hop, "DSO.TriggerLevel")) value = levelCounts_ * kVoltsPerCount;
    else if (sameHop(hop, "DSO.TriggerPosition")) value = position_;
    else if (sameHop(hop, "DSO.TriggerHoldoff")) value = holdoff_;
    else if (sameHop(hop, "DSO.HSpan")) value = span_;
    else if (sameHop(hop, "DSO.NumPts")) value = numPts_;
    else if (sameHop(hop, "DSO.Clear")) value = 0;
    else if (sameHop(hop, "DSO.State")) value = state_;
    else if (sameHop(hop, "DSO.PreTrig")) // time still needed to fill the pre-trigger buffer
        value = state_ == Buffering ? std::max<std::int64_t>(0, bufferStart_ + pre_ - next_) / kSampleRate : 0.0;
    else if (sameHop(hop, "DSO.WindowStart")) value = windowStart_;
    else if (sameHop(hop, "DSO.WindowWidth")) value = windowWidth_;
    else if (sameHop(hop, "DSO.CaptureWidth"))
        value = static_cast<double>(haveCapture ? std::int64_t(capture_.size()) : captureLen_) / kSampleRate;
    else if (sameHop(hop, "DSO.TriggerTime"))
        value = static_cast<double>(haveCapture ? capturePre_ : pre_) / kSampleRate;
    else if (sameHop(hop, "DSO.Decimation")) value = lastDecimation_;
    else return false;
    return true;
}

std::int16_t ScopeAcquisition::sampleAt(std::int64_t n) const { return ring_[n & kRingMask]; }

bool ScopeAcquisition::isTrigger(std::int64_t n) const
{
    int before = 0, now = 0, level = 0;
    if (source_ == Analog) {
        before = sampleAt(n - 1);
        now = sampleAt(n);
        level = levelCounts_;
    } else {
        const std::uint8_t bit = source_ == DigitalA ? kDigitalA : kDigitalB;
        // Both samples must be taken from the ring, so a trigger can be found at the first sample
        // of a block.
        before = (digitalRing_[(n - 1) & kRingMask] & bit) ? 1 : 0;
        now = (digitalRing_[n & kRingMask] & bit) ? 1 : 0;
        level = 1; // an edge of the line state: 0 -> 1 rising, 1 -> 0 falling
    }
    // Analog level crossings count the level as reached: rising needs before below the level and
    // now at or above it.
    const bool rising = before < level && now >= level;
    const bool falling = source_ == Analog ? (before > level && now <= level) : (before >= level && now < level);
    // Slope 1 fires only on rising edges, -1 only on falling ones, and 0 on either.
    return (slope_ >= 0 && rising) || (slope_ <= 0 && falling);
}

void ScopeAcquisition::process(std::int64_t first, const std::int16_t* counts, const std::uint8_t* digital,
                               std::size_t count, std::vector<Record>& out)
{
    if (first != next_ && running())
        restart(first); // a gap in the input: the memory no longer holds a continuous signal
    // The block goes into the rings before the state machine runs, so trigger search and capture
    // copy see all of it.
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t n = first + static_cast<std::int64_t>(i);
        ring_[n & kRingMask] = counts[i];
        digitalRing_[n & kRingMask] = digital[i];
    }
    const std::int64_t end = first + static_cast<std::int64_t>(count);
    next_ = end;

    for (;;) {
        if (state_ == Stopped)
            return;
        if (state_ == Complete) {
            if (end <= holdoffUntil_)
                return;
            state_ = Buffering;
            // The next pre-trigger buffer begins where the last capture ended, so consecutive
            // captures share no samples.
            bufferStart_ = trigAt_ - pre_ + captureLen_; // the next capture does not overlap the last
        }
        if (state_ == Buffering) {
            // Arming waits for both a full pre-trigger buffer and the end of holdoff.
            const std::int64_t ready = std::max(bufferStart_ + pre_, holdoffUntil_);
            if (end <= ready)
                return;
            state_ = Armed;
            searchFrom_ = ready;
            autoAt_ = ready + secondsToSamples(kAutoTimeout);
        }
        if (state_ == Armed) {
            const std::int64_t from = std::max(searchFrom_, first);
            // In Auto mode the search stops at the timeout sample; in Normal and Single it covers
            // the whole block.
            const std::int64_t scanEnd = mode_ == Auto ? std::min(end, autoAt_) : end;
            std::int64_t found = -1;
            for (std::int64_t n = from; n < scanEnd; ++n) {
                if (isTrigger(n)) {
                    found = n;
                    break;
                }
            }
            // Auto forces a trigger at the timeout sample, or at the search start if that is
            // later, once the timeout falls within the block.
            if (found < 0 && mode_ == Auto && autoAt_ < end)
                found = std::max(autoAt_, from);
            if (found < 0) {
                // The next block resumes the search after this one without rescanning it.
                searchFrom_ = end;
                return;
            }
            trigAt_ = found;
            state_ = Triggered;
        }
        if (state_ == Triggered) {
            const std::int64_t captureEnd = trigAt_ - pre_ + captureLen_;
            // The capture needs samples up to captureEnd; an earlier block end leaves it Triggered
            // for the next block.
            if (end < captureEnd)
                return;
            completeCapture(out);
            if (mode_ == Single) {
                state_ = Stopped;
                return;
            }
            state_ = Complete;
            // The next capture waits for the holdoff after this one ends and never starts a
            // trigger sooner than kMinCaptureInterval after this trigger.
            holdoffUntil_ = std::max(captureEnd + secondsToSamples(holdoff_),
                                     trigAt_ + secondsToSamples(kMinCaptureInterval));
        }
    }
}

void ScopeAcquisition::completeCapture(std::vector<Record>& out)
{
    const std::int64_t start = trigAt_ - pre_;
    capture_.resize(static_cast<std::size_t>(captureLen_));
    for (std::int64_t i = 0; i < captureLen_; ++i)
        capture_[static_cast<std::size_t>(i)] = sampleAt(start + i);
    // The trigger index is stored with the capture, so window records keep it even if the layout
    // changes later.
    capturePre_ = pre_;
    windowStart_ = 0.0;
    // A new capture resets the reported window to the whole capture.
    windowWidth_ = static_cast<double>(captureLen_) / kSampleRate;
    emit(0, captureLen_, true, out);
}

void ScopeAcquisition::serveWindowRequest(std::vector<Record>& out)
{
    if (!windowRequested_)
        return;
    windowRequested_ = false;
    if (capture_.empty())
        return;
    const auto len = static_cast<std::int64_t>(capture_.size());
    // Start is rounded to a sample and width rounded up; e.g. with a 1000-sample capture and a
    // request starting at sample 990 for 50 samples, the width is clamped to 10 so the window ends
    // at the capture's end.
    const std::int64_t start = std::clamp<std::int64_t>(std::llround(requestStart_ * kSampleRate), 0, len - 1);
    const std::int64_t width = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(requestWidth_ * kSampleRate - 1e-6)), 1, len - start);
    windowStart_ = static_cast<double>(start) / kSampleRate;
    windowWidth_ = static_cast<double>(width) / kSampleRate;
    emit(start, width, false, out);
}

// One scope record: decimation rate (big-endian), new-capture flag, index of the
// trigger counted at the base rate from the record's first sample (little-endian),
// then the samples (big-endian counts), every decimation-rate-th of the window.
void ScopeAcquisition::emit(std::int64_t start, std::int64_t width, bool newCapture, std::vector<Record>& out)
{
    // Decimation is width / numPts_ rounded up: a 12000-sample window at 2048 points gives 6,
    // sending 2000 samples.
    const std::int64_t decimation = std::clamp<std::int64_t>((width + numPts_ - 1) / numPts_, 1, 65535);
    const std::int64_t n = (width + decimation - 1) / decimation;
    lastDecimation_ = static_cast<int>(decimation);

    Record r;
    r.kind = 0;
    std::vector<std::uint8_t>& p = r.payload;
    p.reserve(7 + 2 * static_cast<std::size_t>(n));
    putBigEndian16(p, static_cast<int>(decimation));
    p.push_back(newCapture ? 1 : 0);
    // The trigger offset is negative when the window starts after the trigger and is sent as its
    // 32-bit two's complement.
    const auto trigger = static_cast<std::uint32_t>(static_cast<std::int32_t>(capturePre_ - start));
    for (int b = 0; b < 4; ++b)
        p.push_back(static_cast<std::uint8_t>((trigger >> (8 * b)) & 0xFF));
    for (std::int64_t i = 0; i < n; ++i)
        putBigEndian16(p, capture_[static_cast<std::size_t>(start + i * decimation)]);
    out.push_back(std::move(r));
}

} // namespace nksim
