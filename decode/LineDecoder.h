#pragma once
// What a telephone line carries, read from one oscilloscope capture: caller-ID
// messages (FSK, Bell 202 or V.23, demodulated with NKDsp1's FSKDemod), DTMF
// digits (Goertzel detection with twist, relative-level and timing rules), the
// call-progress tones of the North American plan (dial, ringback, busy, reorder)
// from their frequency pair and cadence, and ringing with its frequency and
// cadence.
//
// A capture is a window of the line: an event that reaches either end of it may
// go on before or after it, and says so (cutStart, cutEnd). Times are seconds
// from the capture's first sample.
//
// Plain C++ on the caller's thread; the decoder keeps no state between captures.
// NKDsp1 routines are bound by name on their first call (nkdsp::BindError when
// the library is missing).

#include "CallerId.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bw::decode {

enum class FskStandard { Auto, Bell202, V23 };
std::string FskStandardName(FskStandard standard); // "Bell 202", "V.23", "automatic"

struct DecodeOptions {
    bool callerId = true;
    bool dtmf = true;
    bool tones = true;
    bool ringing = true;
    FskStandard standard = FskStandard::Auto;
};

enum class ToneKind { Dial, Ringback, Busy, Reorder, BusyOrReorder };
std::string ToneKindName(ToneKind kind); // "Dial tone", "Ringback", "Busy", "Reorder", "Busy or reorder"

struct LineEvent {
    enum Kind {
        CallerId,  // a caller-ID message (or a burst without one)
        Dtmf,      // one DTMF digit
        Tone,      // a call-progress tone burst
        ToneGap,   // the silence between two bursts of the same tone
        Ring,      // a ring burst
        RingPause, // the pause between ring bursts
    };
    Kind kind = Dtmf;
    double start = 0, end = 0; // seconds from the capture's first sample
    bool cutStart = false;     // reaches the capture's start: it began earlier
    bool cutEnd = false;       // reaches the capture's end: it goes on

    double Duration() const { return end - start; }

    // Dtmf
    char digit = 0;
    double lowHz = 0, highHz = 0;   // the pair (Dtmf, Tone)
    double lowDbv = 0, highDbv = 0; // tone levels, dBV RMS
    double twistDb = 0;             // high tone level minus low tone level
    // Tone, ToneGap
    ToneKind tone = ToneKind::Dial;
    // Ring, RingPause
    double ringHz = 0, ringVrms = 0;
    // CallerId
    FskStandard standard = FskStandard::Bell202;
    int seizureBits = 0; // channel seizure seen (alternating bits)
    int markBits = 0;    // mark signal before the message
    int framingErrors = 0;
    CallerIdFrame message; // type -1: a burst without a message
};

struct CaptureDecode {
    double sampleRate = 0; // of the capture
    std::vector<LineEvent> events; // in the order of their start
    // Decoders that could not run at this sample rate, with the rate they need:
    // "Caller ID needs 4800 samples/s or more (this capture: 1698)".
    std::vector<std::string> notes;
};

// Decodes `count` samples (volts) taken `sampleRate` times a second.
CaptureDecode DecodeCapture(const double* volts, std::size_t count, double sampleRate,
                            const DecodeOptions& options = {});

// Lowest sample rates at which each decoder runs.
inline constexpr double kMinRateCallerId = 4800;
inline constexpr double kMinRateDtmf = 3400;
inline constexpr double kMinRateTones = 200;
inline constexpr double kMinRateRinging = 100;

// DTMF rules: tone levels from -8 dB to +4 dB of twist (high tone below or above
// the low tone), every other tone of a group at least 6 dB below the strongest,
// at least 40 ms on (a digit cut by the capture's edge counts from 20 ms), gaps
// under 20 ms bridged.
inline constexpr double kDtmfMaxReverseTwistDb = 8; // high tone below the low tone
inline constexpr double kDtmfMaxForwardTwistDb = 4; // high tone above the low tone
inline constexpr double kDtmfMinDuration = 0.040;

} // namespace bw::decode
