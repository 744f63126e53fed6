// The line decoder on synthetic captures, each built to meet or miss one rule:
// caller-ID framing and checksum (Bell 202 and V.23, SDMF and MDMF, a corrupted
// byte, a message cut by the capture), DTMF twist, level and timing, call-progress
// tones by pair and cadence (also folded into a slow capture), ringing.

#include "LineDecoder.h"
#include "LineSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace bw::decode;
using linesynth::Signal;

namespace {

// Runs the decoder over the whole signal at the signal's own sample rate; by default the options
// are value-initialised.
CaptureDecode decode(const Signal& s, const DecodeOptions& options = {})
{
    return DecodeCapture(s.v.data(), s.v.size(), s.rate, options);
}

// Keeps the events of one kind in the order the decoder gave them, so a test can index the first
// burst or expect an empty result.
std::vector<LineEvent> ofKind(const CaptureDecode& d, LineEvent::Kind kind)
{
    std::vector<LineEvent> out;
    std::copy_if(d.events.begin(), d.events.end(), std::back_inserter(out),
                 [kind](const LineEvent& e) { return e.kind == kind; });
    return out;
}

// Value of the first parameter with this name, or "(none)" when the frame lacks it, so an absent
// field compares as a plain string in the case tables.
std::string parameter(const CallerIdFrame& f, const std::string& name)
{
    for (const auto& p : f.parameters)
        if (p.name == name)
            return p.value;
    return "(none)";
}

// A quiet line: mains hum and a little noise, as the simulated unit has.
void line(Signal& s)
{
    // The hum spans the whole signal: samples divided by rate gives its length in seconds.
    s.tone(0, static_cast<double>(s.v.size()) / s.rate, 60, 0.03);
    s.noise(0.002);
}

// A key's index in the keypad string picks row index/4 and column index%4, e.g. '8' at index 9
// gives 852 Hz with 1336 Hz.
const double kRowHz[4] = {697, 770, 852, 941};
const double kColumnHz[4] = {1209, 1336, 1477, 1633};

void dtmf(Signal& s, char key, double start, double duration, double lowAmp = 0.2, double highAmp = 0.25)
{
    // The key must be one of the sixteen in this string.
    const auto at = std::string("123A456B789C*0#D").find(key);
    s.tone(start, duration, kRowHz[at / 4], lowAmp);
    s.tone(start, duration, kColumnHz[at % 4], highAmp);
}

} // namespace

TEST(CallerIdDecoding, FramesMessagesAndJudgesTheirChecksums)
{
    // Eight date-and-time digits then 'P', which the cases expect back as "12/24 08:15" and
    // "Private (P)".
    std::vector<std::uint8_t> sdmfBody{'1', '2', '2', '4', '0', '8', '1', '5', 'P'};
    std::vector<std::uint8_t> corrupted = linesynth::sampleMdmf();
    // A space is 0x20, and 0x20 ^ 0x04 is 0x24, '$'; the fields still parse but the checksum no
    // longer matches.
    corrupted[30] ^= 0x04; // one bit of the name: "LINE TEST" becomes "LINE$TEST"

    struct Case {
        const char* what;
        double mark, space;
        std::vector<std::uint8_t> message;
        int decimation;
        double captureSeconds;
        FskStandard standard;
        bool complete, checksumOk;
        std::string number, name, absent;
    };
    // Decimating 78125 samples/s by 12 gives about 6510 samples/s. In the last case the 0.66 s
    // capture ends while the burst begun at 0.05 s is still going, so the number arrives but the
    // name does not.
    const Case cases[] = {
        {"Bell 202 MDMF", 1200, 2200, linesynth::sampleMdmf(), 1, 1.0, FskStandard::Bell202, true, true,
         "5551234567", "LINE TEST", "(none)"},
        {"V.23 MDMF", 1300, 2100, linesynth::sampleMdmf(), 1, 1.0, FskStandard::V23, true, true, "5551234567",
         "LINE TEST", "(none)"},
        {"Bell 202 in a long capture (6510 samples/s)", 1200, 2200, linesynth::sampleMdmf(), 12, 1.0,
         FskStandard::Bell202, true, true, "5551234567", "LINE TEST", "(none)"},
        {"SDMF, private number", 1200, 2200, BuildCallerIdMessage(0x04, sdmfBody), 1, 1.0, FskStandard::Bell202,
         true, true, "(none)", "(none)", "Private (P)"},
        {"corrupted byte", 1200, 2200, corrupted, 1, 1.0, FskStandard::Bell202, true, false, "5551234567",
         "LINE$TEST", "(none)"},
        {"cut by the capture's end", 1200, 2200, linesynth::sampleMdmf(), 1, 0.66, FskStandard::Bell202, false,
         false, "5551234567", "(none)", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Signal s(c.captureSeconds, 78125);
        s.fsk(0.05, linesynth::callerIdBits(c.message), c.mark, c.space, 0.25);
        line(s);
        // A decimation of 1 keeps the synthesis rate of 78125 samples/s.
        const auto events = ofKind(decode(s.decimated(c.decimation)), LineEvent::CallerId);
        ASSERT_EQ(events.size(), 1u);
        const LineEvent& e = events[0];
        EXPECT_EQ(e.standard, c.standard);
        // The seizure's first edge rises out of the noise, so its count is allowed 2 bits either
        // way; the mark count is exact.
        EXPECT_NEAR(e.seizureBits, 300, 2);
        EXPECT_EQ(e.markBits, 180);
        EXPECT_NEAR(e.start, 0.05, 0.002);
        EXPECT_EQ(e.message.type, c.message[0]);
        EXPECT_EQ(e.message.complete, c.complete);
        EXPECT_EQ(e.message.checksumOk, c.checksumOk);
        // The decoder marks the end as cut exactly when the message did not arrive whole.
        EXPECT_EQ(e.cutEnd, !c.complete);
        EXPECT_EQ(e.framingErrors, 0);
        // Bytes are compared only for whole messages; a cut one holds only what arrived.
        if (c.complete)
            EXPECT_EQ(e.message.bytes, c.message);
        EXPECT_EQ(parameter(e.message, "Number"), c.number);
        EXPECT_EQ(parameter(e.message, "Name"), c.name);
        EXPECT_EQ(parameter(e.message, "Number absent"), c.absent);
        // Type 0x04 is the SDMF message built above; every other case carries the sample MDMF
        // date.
        EXPECT_EQ(parameter(e.message, "Date and time"), c.message[0] == 0x04 ? "12/24 08:15" : "12/12 15:30");
    }
}

TEST(CallerIdDecoding, MessageWithoutSeizureAndSeizureWithoutMessage)
{
    // An ETSI-style burst: 80 bits of mark, no seizure.
    Signal s(1.0, 78125);
    // Zero seizure bits and 80 bits of mark ahead of the message.
    s.fsk(0.1, linesynth::callerIdBits(linesynth::sampleMdmf(), 0, 80), 1300, 2100, 0.25);
    line(s);
    auto events = ofKind(decode(s), LineEvent::CallerId);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].seizureBits, 0);
    EXPECT_NEAR(events[0].markBits, 80, 1); // counted from where the burst rises out of the noise
    EXPECT_TRUE(events[0].message.checksumOk);
    EXPECT_EQ(events[0].standard, FskStandard::V23);

    // A capture that ends during the seizure: a burst without a message, going on.
    Signal cut(0.2, 78125);
    cut.fsk(0.05, linesynth::callerIdBits(linesynth::sampleMdmf()), 1200, 2200, 0.25);
    line(cut);
    events = ofKind(decode(cut), LineEvent::CallerId);
    ASSERT_EQ(events.size(), 1u);
    // Type -1: no message byte arrived before the capture ended.
    EXPECT_EQ(events[0].message.type, -1);
    EXPECT_TRUE(events[0].cutEnd);
    EXPECT_GT(events[0].seizureBits, 100);
}

TEST(CallerIdDecoding, OtherLineSignalsGiveNoMessage)
{
    // Five digits, a 480 + 620 Hz pair at 1.05 s and extra noise; none of it may frame as caller
    // ID.
    Signal s(1.2, 78125);
    for (int k = 0; k < 5; ++k)
        dtmf(s, "159#D"[k], 0.05 + 0.2 * k, 0.1);
    s.tone(1.05, 0.15, 480, 0.25);
    s.tone(1.05, 0.15, 620, 0.25);
    line(s);
    s.noise(0.02, 7);
    EXPECT_TRUE(ofKind(decode(s), LineEvent::CallerId).empty());

    // Digits at the live decoding rate (6510 samples/s), the capture starting
    // in the middle of a dialled number: in this noise the digit at 0.5 s reads
    // as 100 ms of mark and a stray character.
    Signal keys(3.0, 78125);
    for (int k = 0; k < 10; ++k)
        dtmf(keys, "147*258036"[k], 0.5 + 0.2 * k, 0.1);
    keys.noise(0.003, 4);
    // 78125 / 12 is about 6510.4 samples/s.
    const Signal dialled = keys.decimated(12);
    Signal capture(0, dialled.rate);
    // 7812 samples at 6510.4 samples/s is 1.2 s, and 8192 more reach about 2.46 s. The digit
    // ending at exactly 1.2 s is left out, so the six digits starting at 1.3 s up to 2.3 s are
    // expected.
    capture.v.assign(dialled.v.begin() + 7812, dialled.v.begin() + 7812 + 8192); // from 1.2 s
    const CaptureDecode live = decode(capture);
    EXPECT_EQ(ofKind(live, LineEvent::Dtmf).size(), 6u);
    EXPECT_TRUE(ofKind(live, LineEvent::CallerId).empty());
}

TEST(DtmfDecoding, TwistLevelAndTimingRules)
{
    struct Case {
        const char* what;
        double twistDb; // high tone relative to the low tone
        double seconds;
        double lowAmp;
        bool found;
    };
    const Case cases[] = {
        {"high tone 3 dB above", 3, 0.1, 0.2, true},
        {"high tone 5 dB above: too much forward twist", 5, 0.1, 0.2, false},
        {"high tone 7 dB below", -7, 0.1, 0.2, true},
        {"high tone 9 dB below: too much reverse twist", -9, 0.1, 0.2, false},
        {"45 ms: long enough", 0, 0.045, 0.2, true},
        {"30 ms: too short", 0, 0.030, 0.2, false},
        {"tones below the level floor", 0, 0.1, 0.005, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Signal s(0.4, 78125);
        // Twist in dB becomes an amplitude ratio, e.g. 3 dB gives 0.2 · 10^(3/20) ≈ 0.283. The
        // cases put the forward limit between 3 and 5 dB and the reverse limit between 7 and 9 dB.
        const double highAmp = c.lowAmp * std::pow(10.0, c.twistDb / 20);
        dtmf(s, '8', 0.1, c.seconds, c.lowAmp, highAmp);
        line(s);
        const auto digits = ofKind(decode(s), LineEvent::Dtmf);
        ASSERT_EQ(digits.size(), c.found ? 1u : 0u);
        if (!c.found)
            continue;
        EXPECT_EQ(digits[0].digit, '8');
        EXPECT_NEAR(digits[0].Duration(), c.seconds, 0.003);
        EXPECT_NEAR(digits[0].start, 0.1, 0.002);
        EXPECT_NEAR(digits[0].twistDb, c.twistDb, 0.5);
        EXPECT_FALSE(digits[0].cutStart || digits[0].cutEnd);
    }
}

TEST(DtmfDecoding, KeypadInOrderAndADigitCutByTheCapture)
{
    const std::string keys = "123A456B789C*0#D";
    Signal s(3.3, 78125);
    for (std::size_t k = 0; k < keys.size(); ++k)
        dtmf(s, keys[k], 0.05 + 0.2 * static_cast<double>(k), 0.1);
    dtmf(s, '5', 3.25, 0.1); // runs past the end
    line(s);
    // 78125 / 10 = 7812.5 samples/s.
    const auto digits = ofKind(decode(s.decimated(10)), LineEvent::Dtmf); // 7812.5 samples/s
    std::string read;
    for (const LineEvent& d : digits) {
        read += d.digit;
        // The last '5' starts at 3.25 s in a 3.3 s capture, so only 0.05 s of it is seen.
        EXPECT_NEAR(d.Duration(), d.cutEnd ? 0.05 : 0.1, 0.004) << d.digit;
    }
    EXPECT_EQ(read, keys + "5");
    EXPECT_TRUE(digits.back().cutEnd);
}

TEST(ToneDecoding, CallProgressTonesByPairAndCadence)
{
    struct Case {
        const char* what;
        double low, high, on, off;
        double seconds;
        int decimation;
        ToneKind kind;
    };
    // Decimations of 46, 10 and 229 give about 1698, 7812.5 and 341 samples/s.
    const Case cases[] = {
        {"busy", 480, 620, 0.5, 0.5, 2.4, 46, ToneKind::Busy},
        {"reorder", 480, 620, 0.25, 0.25, 1.2, 10, ToneKind::Reorder},
        {"ringback, folded into a 6 s capture (341 samples/s)", 440, 480, 2.0, 4.0, 6.0, 229, ToneKind::Ringback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Signal s(c.seconds, 78125);
        // Bursts repeat every on + off seconds from 0.1 s, each shortened to end at least 0.05 s
        // before the capture does. For busy (2.4 s) the bursts start at 0.1, 1.1 and 2.1 s, the
        // last lasting min(0.5, 0.25) = 0.25 s.
        for (double t = 0.1; t < c.seconds; t += c.on + c.off) {
            s.tone(t, std::min(c.on, c.seconds - t - 0.05), c.low, 0.25);
            s.tone(t, std::min(c.on, c.seconds - t - 0.05), c.high, 0.25);
        }
        line(s);
        const CaptureDecode d = decode(s.decimated(c.decimation));
        const auto bursts = ofKind(d, LineEvent::Tone);
        ASSERT_FALSE(bursts.empty());
        // Only the first burst's kind, pair and length are checked; every gap found is checked
        // against the off time.
        EXPECT_EQ(bursts[0].tone, c.kind);
        EXPECT_EQ(bursts[0].lowHz, c.low);
        EXPECT_EQ(bursts[0].highHz, c.high);
        EXPECT_NEAR(bursts[0].start, 0.1, 0.01);
        EXPECT_NEAR(bursts[0].Duration(), c.on, 0.01);
        for (const LineEvent& gap : ofKind(d, LineEvent::ToneGap))
            EXPECT_NEAR(gap.Duration(), c.off, 0.01);
    }

    // Dial tone holds through the capture: one burst, cut at both ends.
    Signal dial(1.2, 78125);
    dial.tone(0, 1.2, 350, 0.25);
    dial.tone(0, 1.2, 440, 0.25);
    line(dial);
    const auto bursts = ofKind(decode(dial), LineEvent::Tone);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].tone, ToneKind::Dial);
    EXPECT_TRUE(bursts[0].cutStart && bursts[0].cutEnd);
}

TEST(RingDecoding, FrequencyLevelAndCadence)
{
    Signal s(8.0, 78125);
    s.tone(0.5, 2.0, 20, 5.0);
    s.tone(6.5, 2.0, 20, 5.0); // cut by the end
    line(s);
    // 78125 / 229 is about 341 samples/s.
    const CaptureDecode d = decode(s.decimated(229)); // 341 samples/s
    const auto rings = ofKind(d, LineEvent::Ring);
    const auto pauses = ofKind(d, LineEvent::RingPause);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NEAR(rings[0].start, 0.5, 0.01);
    EXPECT_NEAR(rings[0].Duration(), 2.0, 0.01);
    EXPECT_NEAR(rings[0].ringHz, 20, 0.2);
    // A sine of 5 V peak has an rms value of 5/√2 ≈ 3.54 V.
    EXPECT_NEAR(rings[0].ringVrms, 5.0 / std::sqrt(2.0), 0.1);
    EXPECT_TRUE(rings[1].cutEnd);
    // The first pause runs from 0 to 0.5 s and is cut at its start; the second runs from 2.5 to
    // 6.5 s, 4.0 s.
    ASSERT_EQ(pauses.size(), 2u); // before the first burst (cut) and between the bursts
    EXPECT_TRUE(pauses[0].cutStart);
    EXPECT_FALSE(pauses[1].cutStart || pauses[1].cutEnd);
    EXPECT_NEAR(pauses[1].Duration(), 4.0, 0.01);
    // The 20 Hz ringing must not also be reported as a call-progress tone.
    EXPECT_TRUE(ofKind(d, LineEvent::Tone).empty());
}

TEST(Decoding, SaysWhichDecodersASlowCaptureRulesOut)
{
    Signal s(1.2, 78125);
    line(s);
    // 78125 / 46 ≈ 1698.4, reported as 1698, which is below both decoders' minimum rates.
    const CaptureDecode d = decode(s.decimated(46)); // 1698 samples/s
    ASSERT_EQ(d.notes.size(), 2u);
    EXPECT_EQ(d.notes[0], "DTMF needs 3400 samples/s or more (this capture: 1698)");
    EXPECT_EQ(d.notes[1], "Caller ID needs 4800 samples/s or more (this capture: 1698)");
    EXPECT_TRUE(d.events.empty());
}

