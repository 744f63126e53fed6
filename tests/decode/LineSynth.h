#pragma once
// Synthetic line signals for the decoder tests: tones, DTMF digits, caller-ID
// bursts (phase-continuous FSK, 8N1 characters), ringing and noise, sampled at
// any rate, so that each rule of the decoder can be met or missed by design.

#include "CallerId.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace linesynth {

struct Signal {
    double rate = 78125;
    std::vector<double> v;

    Signal(double seconds, double sampleRate) : rate(sampleRate), v(static_cast<std::size_t>(seconds * sampleRate)) {}

    std::size_t at(double t) const { return static_cast<std::size_t>(std::lround(t * rate)); }

    // a * sin(2 pi f t) from `start` for `duration` seconds.
    void tone(double start, double duration, double hz, double amplitude)
    {
        for (std::size_t i = at(start); i < std::min(v.size(), at(start + duration)); ++i)
            v[i] += amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
    }
    void noise(double rms, unsigned seed = 1)
    {
        std::mt19937 gen(seed);
        std::normal_distribution<double> g(0, rms);
        for (double& x : v)
            x += g(gen);
    }
    // Bits at 1200 baud from `start`, mark and space frequencies, phase continuous.
    void fsk(double start, const std::vector<int>& bits, double mark, double space, double amplitude)
    {
        double phase = 0;
        const std::size_t first = at(start);
        for (std::size_t i = first; i < v.size(); ++i) {
            const std::size_t bit = static_cast<std::size_t>(static_cast<double>(i - first) * 1200 / rate);
            if (bit >= bits.size())
                break;
            v[i] += amplitude * std::sin(phase);
            phase += 2 * std::numbers::pi * (bits[bit] ? mark : space) / rate;
        }
    }
    // Every `step`-th sample, as the unit decimates a long capture.
    Signal decimated(int step) const
    {
        Signal out(0, rate / step);
        for (std::size_t i = 0; i < v.size(); i += static_cast<std::size_t>(step))
            out.v.push_back(v[i]);
        return out;
    }
};

// Channel seizure, mark, the message as 8N1 characters, a few marks after.
inline std::vector<int> callerIdBits(const std::vector<std::uint8_t>& message, int seizure = 300, int mark = 180)
{
    std::vector<int> bits;
    for (int i = 0; i < seizure; ++i)
        bits.push_back(i & 1);
    bits.insert(bits.end(), static_cast<std::size_t>(mark), 1);
    for (std::uint8_t byte : message) {
        bits.push_back(0);
        for (int b = 0; b < 8; ++b)
            bits.push_back((byte >> b) & 1);
        bits.push_back(1);
    }
    bits.insert(bits.end(), 10, 1);
    return bits;
}

// The simulator's message: date and time, number, name.
inline std::vector<std::uint8_t> sampleMdmf()
{
    std::vector<std::uint8_t> body;
    bw::decode::AppendMdmfParameter(body, 0x01, "12121530");
    bw::decode::AppendMdmfParameter(body, 0x02, "5551234567");
    bw::decode::AppendMdmfParameter(body, 0x07, "LINE TEST");
    return bw::decode::BuildCallerIdMessage(0x80, body);
}

} // namespace linesynth
