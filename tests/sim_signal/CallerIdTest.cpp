// The caller-ID scene: the line between the first two rings carries an FSK burst
// (1200 baud, mark 1200 Hz, space 2200 Hz) that a receiver decodes into a
// message with a valid checksum.

#include "LineScene.h"
#include "UnitConstants.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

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

TEST(CallerIdScene, BurstBetweenTheFirstTwoRingsDecodesWithAValidChecksum)
{
    nksim::LineScene line;
    double accepted = 0;
    int error = 0;
    ASSERT_TRUE(line.write("Sim.Scene", nksim::LineScene::CallerId, accepted, error));
    const auto count = static_cast<std::size_t>(nksim::secondsToSamples(9.0));
    std::vector<double> volts(count);
    std::vector<std::uint8_t> digital(count);
    line.generate(0, count, volts.data(), digital.data());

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
