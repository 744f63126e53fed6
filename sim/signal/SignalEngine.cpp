#include "SignalEngine.h"

#include "UnitConstants.h"

#include <algorithm>
#include <cmath>

namespace nksim {
namespace {

constexpr std::size_t kBlock = 1024;
static_assert(kBlock <= ScopeAcquisition::kMaxBlock);

// Inst.Clip stays set this long after the last clipped sample, so that a poll
// every 150 ms sees every overload.
constexpr double kClipHold = 0.5;
// Inst.Peak and Inst.RMS cover this interval of the input.
constexpr double kMeterInterval = 0.2;
// With neither instrument running the unit does not work through long pauses
// of its caller: it keeps only this much of the line before the present.
constexpr double kIdleCatchUp = 1.0;

// DC voltage of the line as the unit's line-state detector reports it.
constexpr double kOnHookVolts = -48.0;
constexpr double kOffHookVolts = -8.0;

} // namespace

SignalEngine::SignalEngine() : volts_(kBlock), digitalBlock_(kBlock), counts_(kBlock) {}

bool SignalEngine::write(const std::string& hop, double value, double& accepted, int& error)
{
    error = 0;
    if (scope_.write(hop, value, accepted, error) || spectrum_.write(hop, value, accepted, error) ||
        filters_.write(hop, value, accepted, error) || line_.write(hop, value, accepted, error))
        return true;
    if (sameHop(hop, "Inst.Clip") || sameHop(hop, "Inst.LineVolts") || sameHop(hop, "Inst.LineState") ||
        sameHop(hop, "Inst.SampleRate") || sameHop(hop, "Inst.Peak") || sameHop(hop, "Inst.RMS")) {
        error = kErrorRefused;
        return true;
    }
    return false;
}

bool SignalEngine::read(const std::string& hop, double& value)
{
    if (scope_.read(hop, value) || spectrum_.read(hop, value) || filters_.read(hop, value) || line_.read(hop, value))
        return true;
    const LineScene::LineState state = (digital_ & kDigitalA)   ? LineScene::RingingState
                                       : (digital_ & kDigitalB) ? LineScene::OffHook
                                                                : LineScene::OnHook;
    if (sameHop(hop, "Inst.Clip"))
        value = lastClip_ >= 0 && next_ - lastClip_ <= secondsToSamples(kClipHold) ? 1 : 0;
    else if (sameHop(hop, "Inst.LineState")) value = state;
    else if (sameHop(hop, "Inst.LineVolts")) value = state == LineScene::OffHook ? kOffHookVolts : kOnHookVolts;
    else if (sameHop(hop, "Inst.SampleRate")) value = kSampleRate;
    else if (sameHop(hop, "Inst.Peak")) value = peak_;
    else if (sameHop(hop, "Inst.RMS")) value = rms_;
    else return false;
    return true;
}

void SignalEngine::run(std::uint64_t nowUs, std::vector<Record>& out)
{
    scope_.serveWindowRequest(out);
    // 78125 samples per second is 5 samples every 64 microseconds.
    const auto target = static_cast<std::int64_t>(nowUs / 64 * 5 + (nowUs % 64) * 5 / 64);
    if (!scope_.running() && !spectrum_.enabled() && target - next_ > secondsToSamples(kIdleCatchUp))
        next_ = target - secondsToSamples(kClipHold);
    while (next_ < target)
        takeBlock(static_cast<std::size_t>(std::min<std::int64_t>(target - next_, kBlock)), out);
}

void SignalEngine::takeBlock(std::size_t count, std::vector<Record>& out)
{
    line_.generate(next_, count, volts_.data(), digitalBlock_.data());

    // The input converter: whole counts, clipped at its range.
    for (std::size_t i = 0; i < count; ++i) {
        double c = std::round(volts_[i] / kVoltsPerCount);
        if (c > kMaxCount || c < kMinCount) {
            c = std::clamp<double>(c, kMinCount, kMaxCount);
            lastClip_ = next_ + static_cast<std::int64_t>(i);
        }
        volts_[i] = c * kVoltsPerCount;
        meterPeak_ = std::max(meterPeak_, std::fabs(volts_[i]));
        meterSquares_ += volts_[i] * volts_[i];
    }
    meterCount_ += static_cast<std::int64_t>(count);
    if (meterCount_ >= secondsToSamples(kMeterInterval)) {
        peak_ = meterPeak_;
        rms_ = std::sqrt(meterSquares_ / static_cast<double>(meterCount_));
        meterPeak_ = meterSquares_ = 0.0;
        meterCount_ = 0;
    }

    filters_.process(volts_.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const double c = std::round(volts_[i] / kVoltsPerCount);
        counts_[i] = static_cast<std::int16_t>(std::clamp<double>(c, kMinCount, kMaxCount));
    }

    scope_.process(next_, counts_.data(), digitalBlock_.data(), count, out);
    spectrum_.process(next_, volts_.data(), count, out);
    digital_ = digitalBlock_[count - 1];
    next_ += static_cast<std::int64_t>(count);
}

} // namespace nksim
