#pragma once
// Numbers of the unit's input stage that every part of the measuring side shares.

#include <cstdint>
#include <string_view>

namespace nksim {

// The input is sampled from one free-running clock at this rate.
inline constexpr double kSampleRate = 78125.0;
inline constexpr std::int64_t kSampleRateInt = 78125;

// One count of the input converter (and of a scope sample) in volts.
inline constexpr double kVoltsPerCount = 0.00018990263601922;
inline constexpr int kMaxCount = 32767;
inline constexpr int kMinCount = -32768;

// Answer code of a refused write (read-only parameter).
inline constexpr int kErrorRefused = 505;

// Digital input lines as kept per sample: input A reports ringing voltage on the
// line, input B that the line is off hook.
inline constexpr std::uint8_t kDigitalA = 1;
inline constexpr std::uint8_t kDigitalB = 2;

// Parameter names compare without regard to case, as in the definition files.
inline bool sameHop(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Seconds to whole samples of the input clock (never negative).
inline std::int64_t secondsToSamples(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<std::int64_t>(seconds * kSampleRate + 0.5);
}

} // namespace nksim
