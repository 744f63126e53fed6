// The line scenes: their tones, cadences and line states, and the caller-ID
// burst between the first two rings (1200 baud, mark 1200 Hz, space 2200 Hz),
// which a receiver decodes into a message with a valid checksum.

#include "LineScene.h"
#include "UnitConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Line {
    std::vector<double> volts;
    std::vector<std::uint8_t> digital;
};

Line generate(int scene, double seconds)
{
    nksim::LineScene scenes;
    double accepted = 0;
    int error = 0;
    EXPECT_TRUE(scenes.write("Sim.Scene", scene, accepted, error));
    const auto count = static_cast<std::size_t>(nksim::secondsToSamples(seconds));
    Line line{std::vector<double>(count), std::vector<std::uint8_t>(count)};
    scenes.generate(0, count, line.volts.data(), line.digital.data());
    return line;
}

// Amplitude of the tone of `hz` in the 0.1 s of the line from `from` seconds.
double amplitude(const Line& line, double from, double hz)
{
    const std::int64_t first = nksim::secondsToSamples(from), n = nksim::secondsToSamples(0.1);
    std::complex<double> sum;
    for (std::int64_t i = first; i < first + n; ++i)
        sum += line.volts[static_cast<std::size_t>(i)] * std::polar(1.0, -2.0 * std::numbers::pi * hz * i / nksim::kSampleRate);
    return 2.0 * std::abs(sum) / static_cast<double>(n);
}

struct SceneCase {
    const char* name;
    int scene;
    std::vector<double> tones;   // Hz
    std::vector<double> volts;   // amplitude of each tone while on
    double on, off;              // a stretch (seconds from the start) with the tones and one without (-1: none)
    std::uint8_t digitalOn, digitalOff;
};

TEST(LineScenes, TonesCadencesAndLineStates)
{
    using nksim::kDigitalA, nksim::kDigitalB;
    const SceneCase cases[] = {
        {"idle 60 Hz", nksim::LineScene::IdleLine60, {60, 180}, {0.03, 0.0075}, 0.5, -1, 0, 0},
        {"idle 50 Hz", nksim::LineScene::IdleLine50, {50, 150}, {0.03, 0.0075}, 0.5, -1, 0, 0},
        {"dial tone", nksim::LineScene::DialTone, {350, 440}, {0.25, 0.25}, 0.5, -1, kDigitalB, kDigitalB},
        {"ringing 2 s on, 4 s off", nksim::LineScene::Ringing, {20}, {5.0}, 1.8, 5.8, kDigitalA, 0},
        {"busy 0.5 s on, 0.5 s off", nksim::LineScene::BusyTone, {480, 620}, {0.25, 0.25}, 1.35, 1.85, kDigitalB, kDigitalB},
        {"DTMF key 5", nksim::LineScene::DtmfDigits, {770, 1336}, {0.2, 0.25}, 1.0, 1.1, kDigitalB, kDigitalB},
        {"DTMF key D", nksim::LineScene::DtmfDigits, {941, 1633}, {0.2, 0.25}, 3.0, 3.1, kDigitalB, kDigitalB},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Line line = generate(c.scene, 6.0);
        for (std::size_t t = 0; t < c.tones.size(); ++t) {
            EXPECT_NEAR(amplitude(line, c.on, c.tones[t]), c.volts[t], 0.1 * c.volts[t]) << c.tones[t] << " Hz";
            if (c.off >= 0)
                EXPECT_LT(amplitude(line, c.off, c.tones[t]), 0.01) << c.tones[t] << " Hz";
        }
        EXPECT_EQ(line.digital[static_cast<std::size_t>(nksim::secondsToSamples(c.on + 0.05))], c.digitalOn);
        if (c.off >= 0)
            EXPECT_EQ(line.digital[static_cast<std::size_t>(nksim::secondsToSamples(c.off + 0.05))], c.digitalOff);
    }
}

constexpr double kBitSamples = nksim::kSampleRate / 1200.0;

// A non-coherent FSK receiver: which tone is stronger over half a bit centred on
// a sample, and whether any tone is there at all.
class FskReceiver {
public:
    explicit FskReceiver(const std::vector<double>& line) : line_(line) {}

    // +1 mark, -1 space, 0 no tone.
    int tone(std::int64_t centre) const
    {
        const double mark = strength(centre, 1200.0), space = strength(centre, 2200.0);
        if (std::max(mark, space) < 0.05)
            return 0;
        return mark > space ? 1 : -1;
    }

private:
    double strength(std::int64_t centre, double hz) const
    {
        const std::int64_t half = static_cast<std::int64_t>(kBitSamples / 4);
        std::complex<double> sum;
        for (std::int64_t n = centre - half; n < centre + half; ++n)
            sum += line_[static_cast<std::size_t>(n)] * std::polar(1.0, -2.0 * std::numbers::pi * hz * n / nksim::kSampleRate);
        return std::abs(sum) / static_cast<double>(2 * half);
    }

    const std::vector<double>& line_;
};

TEST(LineScenes, CallerIdBurstBetweenTheFirstTwoRingsDecodesWithAValidChecksum)
{
    const Line line = generate(nksim::LineScene::CallerId, 9.0);
    const std::vector<double>& volts = line.volts;
    const std::vector<std::uint8_t>& digital = line.digital;
    const std::size_t count = volts.size();

    // The quiet between the rings, from digital input A (ringing voltage present).
    std::size_t n = 0;
    while (n < count && !(digital[n] & nksim::kDigitalA)) ++n;
    while (n < count && (digital[n] & nksim::kDigitalA)) ++n;
    const std::size_t quietFrom = n;
    while (n < count && !(digital[n] & nksim::kDigitalA)) ++n;
    const std::size_t quietTo = n;
    ASSERT_LT(quietTo, count) << "no second ring";

    const FskReceiver rx(volts);
    const auto margin = static_cast<std::int64_t>(kBitSamples);
    auto at = static_cast<std::int64_t>(quietFrom) + margin;
    const auto end = static_cast<std::int64_t>(quietTo) - 11 * margin;

    // Channel seizure (alternating bits), then a long mark: wait for 50 bits of mark.
    std::int64_t markRun = 0;
    for (; at < end && markRun < static_cast<std::int64_t>(50 * kBitSamples); ++at)
        markRun = rx.tone(at) == 1 ? markRun + 1 : 0;
    ASSERT_LT(at, end) << "no mark signal before the message";

    // Bytes: start bit (space), eight data bits from the lowest, stop bit (mark).
    std::vector<std::uint8_t> message;
    for (;;) {
        while (at < end && rx.tone(at) == 1) ++at;
        ASSERT_LT(at, end) << "message ends after " << message.size() << " bytes";
        ASSERT_EQ(rx.tone(at), -1) << "the tone stops inside the message";
        const auto bitCentre = [&](int bit) { return at + static_cast<std::int64_t>((bit + 0.5) * kBitSamples); };
        ASSERT_EQ(rx.tone(bitCentre(0)), -1) << "start bit";
        std::uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            byte |= static_cast<std::uint8_t>((rx.tone(bitCentre(1 + b)) == 1 ? 1 : 0) << b);
        ASSERT_EQ(rx.tone(bitCentre(9)), 1) << "stop bit of byte " << message.size();
        message.push_back(byte);
        at = bitCentre(9);
        if (message.size() >= 2 && message.size() == message[1] + 3u)
            break;
    }

    // A multiple-data message whose bytes, checksum included, add up to 0 mod 256,
    // and whose parameters fill exactly its length; it names the calling number.
    EXPECT_EQ(message[0], 0x80);
    unsigned sum = 0;
    for (std::uint8_t b : message)
        sum += b;
    EXPECT_EQ(sum % 256, 0u);
    std::string number;
    std::size_t p = 2;
    while (p + 2 <= message.size() - 1) {
        const std::size_t length = message[p + 1];
        ASSERT_LE(p + 2 + length, message.size() - 1) << "parameter beyond the message";
        if (message[p] == 0x02)
            number.assign(message.begin() + static_cast<std::ptrdiff_t>(p + 2),
                          message.begin() + static_cast<std::ptrdiff_t>(p + 2 + length));
        p += 2 + length;
    }
    EXPECT_EQ(p, message.size() - 1);
    EXPECT_EQ(number.size(), 10u);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
}

} // namespace
