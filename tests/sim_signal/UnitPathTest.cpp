// The measuring engine inside the simulated unit: parameters written with the
// unit's text commands, records taken from its byte stream and acknowledged,
// as the program does it over the link.

#include "HopTable.h"
#include "RecordDecoding.h"
#include "Unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace simsignal;

// One long block from the stream: the first byte is the sequence number, the second is the record
// kind, and the rest is the payload.
struct Packet {
    std::uint8_t seq = 0;
    std::uint8_t kind = 0;
    std::vector<std::uint8_t> payload; // after sequence number and kind
};

// tick advances the unit's clock and feeds every output byte through scan. scan puts text into
// text_ and finished blocks into packets_, and exchange and runFor consume those two queues.
class UnitPathTest : public ::testing::Test {
protected:
    UnitPathTest()
    {
        nksim::UnitOptions o;
        o.mode = 2;
        o.textPacketEvery = 0;
        unit_ = std::make_unique<nksim::Unit>(o, 0);
        unit_->attach(nksim::Port::Usb);
    }

    // Looks the name up in the mode-2 hop table, matching the unit's mode. An unknown name fails
    // the test and yields hop 0.
    static int hop(const std::string& name)
    {
        const nksim::HopDef* d = nksim::hopTable(2).byName(name);
        EXPECT_NE(d, nullptr) << name;
        return d ? d->number : 0;
    }

    // Sends one command line and returns its answer; packets met on the way are kept.
    std::string exchange(const std::string& command)
    {
        // Commands end with a carriage return, and answers are split at the same character.
        const std::string line = command + "\r";
        unit_->receive(nksim::Port::Usb, reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), now_);
        // Waits at most 200 ticks of 1000 µs of unit time for an answer. Packets that arrive
        // meanwhile stay in packets_ for runFor.
        for (int step = 0; step < 200; ++step) {
            const auto end = text_.find('\r');
            if (end != std::string::npos) {
                const std::string answer = text_.substr(0, end);
                text_.erase(0, end + 1);
                return answer;
            }
            tick(1000);
        }
        ADD_FAILURE() << "no answer to " << command;
        return {};
    }

    std::string write(const std::string& name, double value)
    {
        char v[64];
        // %.9g keeps nine significant digits. For example, 10000 + 40·4.76837158203125 =
        // 10190.73486… is sent as 10190.7349.
        std::snprintf(v, sizeof v, "%.9g", value);
        return exchange(">HN" + std::to_string(hop(name)) + "=" + v);
    }

    // Runs the unit for a while, acknowledging every record as the program does.
    std::vector<Packet> runFor(double seconds)
    {
        std::vector<Packet> taken;
        // Each step is 10 ms, so 0.5 s gives 50 steps. Each acknowledgement is itself an exchange
        // that ticks the clock, so more unit time passes than asked. Packets produced during an
        // acknowledgement are drained by the same inner loop.
        const auto steps = static_cast<int>(seconds * 100);
        for (int i = 0; i < steps; ++i) {
            tick(10000);
            while (!packets_.empty()) {
                Packet p = std::move(packets_.front());
                packets_.erase(packets_.begin());
                EXPECT_EQ(exchange(">HN" + std::to_string(hop("Xfer.Ack")) + "=" + std::to_string(p.seq)), "OK");
                taken.push_back(std::move(p));
            }
        }
        return taken;
    }

    void tick(std::uint64_t us)
    {
        now_ += us;
        unit_->advance(now_);
        for (std::uint8_t b : unit_->takeOutput(nksim::Port::Usb, now_))
            scan(b);
    }

    // The stream: text, and ESC 255 long blocks (length low byte first).
    void scan(std::uint8_t b)
    {
        // The states are: 0 for text, 1 just after ESC, 2 for the low length byte, 3 for the high
        // length byte, and 4 for collecting the block. For example, length bytes 0x10 and 0x02
        // give need_ = 16 + 512 = 528.
        if (state_ == 0) {
            if (b == 27) state_ = 1;
            else text_ += static_cast<char>(b);
        } else if (state_ == 1) {
            ASSERT_EQ(b, 255) << "only long blocks expected";
            state_ = 2;
            block_.clear();
            need_ = -1;
        } else if (state_ == 2) {
            need_ = b;
            state_ = 3;
        } else if (state_ == 3) {
            need_ += 256 * b;
            state_ = 4;
        } else {
            block_.push_back(b);
            if (static_cast<int>(block_.size()) == need_) {
                // need_ counts the sequence and kind bytes as well, so they are split off here.
                packets_.push_back({block_[0], block_[1], {block_.begin() + 2, block_.end()}});
                state_ = 0;
            }
        }
    }

    std::unique_ptr<nksim::Unit> unit_;
    std::uint64_t now_ = 0;
    std::string text_;
    int state_ = 0;
    int need_ = 0;
    std::vector<std::uint8_t> block_;
    std::vector<Packet> packets_;
};

TEST_F(UnitPathTest, ScopeAndSpectrumRecordsReachTheHost)
{
    for (auto [name, value] : std::vector<std::pair<std::string, double>>{
             {"Sim.Scene", 7}, {"Sim.Freq", 1000}, {"Sim.Ampl", 1}, {"DSO.HSpan", 0.012}, {"DSO.TriggerMode", 1},
             {"DSO.TriggerSlope", 1}, {"DSO.TriggerLevel", 0.5}, {"DSO.TriggerPosition", 0.5}, {"Xfer.Enable", 1},
             {"DSO.RunStop", 1}})
        ASSERT_EQ(write(name, value), "OK") << name;
    // A group read answers field by field, the level as the unit keeps it.
    const std::string polled = exchange("?HN" + std::to_string(hop("DSO.RunStop")) + ":?HN" +
                                        std::to_string(hop("DSO.TriggerLevel")));
    // The group answer joins the fields with ':'. RunStop reads 1, and stod parses the level that
    // follows up to the first character that is not part of a number.
    ASSERT_EQ(polled.substr(0, 2), "1:");
    const double level = std::stod(polled.substr(2));
    EXPECT_NEAR(level, 0.5, kVoltsPerCount);

    const auto scope = runFor(0.5);
    const auto it = std::find_if(scope.begin(), scope.end(), [](const Packet& p) { return p.kind == 0; });
    ASSERT_NE(it, scope.end());
    const ScopeRecord r = decodeScope(it->payload);
    EXPECT_TRUE(r.newCapture);
    EXPECT_EQ(r.decimation, 1);
    // A 0.012 s capture at 78125 samples/s gives ceil(937.5) = 938 samples at decimation 1.
    EXPECT_EQ(r.volts.size(), 938u);
    // On a rising slope, the sample before the trigger index is below the level and the sample at
    // it is at or above.
    EXPECT_LT(r.volts.at(r.trigger - 1), level);
    EXPECT_GE(r.volts.at(r.trigger), level);

    ASSERT_EQ(write("DSO.RunStop", 0), "OK");
    // Bins are 78125/16384 ≈ 4.768 Hz wide. A tone 40 bins above the centre therefore lands at
    // index 512+40 of 1024 bins, and a 1 V sine reads 20·log10(1/√2) ≈ -3.01 dBV.
    const double binWidth = 78125.0 / (2048.0 * 8);
    for (auto [name, value] : std::vector<std::pair<std::string, double>>{
             {"Sim.Freq", 10000 + 40 * binWidth}, {"Spect.DecRate", 8}, {"Spect.CenterFreq", 10000},
             {"Spect.WindowType", 2}, {"Spect.Enable", 1}})
        ASSERT_EQ(write(name, value), "OK") << name;
    const auto spectra = runFor(1.0);
    // Searches from the back, so the last spectrum taken is decoded.
    const auto s = std::find_if(spectra.rbegin(), spectra.rend(), [](const Packet& p) { return p.kind == 1; });
    ASSERT_NE(s, spectra.rend());
    const SpectrumRecord sr = decodeSpectrum(s->payload);
    EXPECT_EQ(sr.center, 10000.0);
    ASSERT_EQ(sr.dbv.size(), 1024u);
    EXPECT_NEAR(sr.dbv[512 + 40], -3.01, 0.1);
}

// The unit's software identification has the version between brackets and the
// mode between parentheses, as the program parses it.
TEST_F(UnitPathTest, SoftIdCarriesVersionAndMode)
{
    const std::string id = exchange("?HS" + std::to_string(hop("System.SoftID")));
    const auto open = id.find('['), close = id.find(']');
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    EXPECT_GT(std::stod(id.substr(open + 1, close - open - 1)), 0.0);
    // The "2" between the parentheses matches o.mode = 2 set in the fixture.
    EXPECT_EQ(id.substr(id.find('(') + 1, id.find(')') - id.find('(') - 1), "2");
}

} // namespace
