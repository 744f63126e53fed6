// Data records: framing, acknowledgement, resending, status text packets.

#include "SimFixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace simtest;

namespace {

nksim::SimulatorOptions counting(nksim::SimulatorOptions o)
{
    o.unit.makeInstrument = [] { return std::make_unique<CountingInstrument>(); };
    o.unit.textPacketEvery = 3;
    return o;
}

} // namespace

TEST_F(SimTest, SendsRecordsOneAtATimeUntilAcknowledged)
{
    start(counting(options(2)));
    EXPECT_EQ(write("Sim.Scene", "1"), "OK");   // measured while not streaming: never sent
    EXPECT_FALSE(host_.packet(300)) << "records before Xfer.Enable";
    EXPECT_EQ(write("Xfer.Enable", "1"), "OK");
    EXPECT_EQ(write("Sim.Scene", "4"), "OK");

    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        auto p = host_.packet();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->type, 255);
        ASSERT_EQ(p->data.size(), 13u);   // sequence, kind, 7 header bytes, 2 samples
        EXPECT_EQ(p->data[0], n);          // sequence number
        EXPECT_EQ(p->data[1], 0);          // scope record
        EXPECT_EQ(recordNumber(*p), n + 1);
        if (n == 2) {                      // after every third record: a status text
            auto t = host_.packet();
            ASSERT_TRUE(t);
            EXPECT_EQ(t->type, 2);
            EXPECT_EQ(t->text.rfind("STATUS", 0), 0u);
            EXPECT_EQ(t->data, std::vector<std::uint8_t>{3});   // an escaped ETX
        }
        EXPECT_FALSE(host_.packet(250)) << "next record before the acknowledgement";
        EXPECT_EQ(write("Xfer.Ack", std::to_string(n + 100)), "OK");   // not this record's number
        EXPECT_FALSE(host_.packet(250));
        EXPECT_EQ(write("Xfer.Ack", std::to_string(n)), "OK");
    }
    EXPECT_EQ(sim_->stats().recordsAcked, 4);
}

TEST_F(SimTest, ResendsAnUnacknowledgedRecordThenGivesItUp)
{
    start(counting(options(2)));
    EXPECT_EQ(write("Xfer.Timeout", "200"), "OK");
    EXPECT_EQ(write("Xfer.Enable", "1"), "OK");
    EXPECT_EQ(write("Sim.Scene", "2"), "OK");
    for (int copy = 0; copy < 4; ++copy) {   // sent, then three resends
        auto p = host_.packet(600);
        ASSERT_TRUE(p) << copy;
        EXPECT_EQ(p->data[0], 0);
        EXPECT_EQ(recordNumber(*p), 0);
    }
    auto next = host_.packet(600);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->data[0], 1);
    EXPECT_EQ(recordNumber(*next), 1);
    EXPECT_EQ(read("Xfer.Dropped"), "1");
    EXPECT_EQ(read("Xfer.Resent"), "3");
}

TEST_F(SimTest, SendsTheLatestCaptureRatherThanAStaleOne)
{
    auto o = counting(options(2));
    o.unit.textPacketEvery = 0;
    start(o);
    EXPECT_EQ(write("Xfer.Enable", "1"), "OK");
    EXPECT_EQ(write("Sim.Scene", "1"), "OK");   // record 0: a window answer, in flight
    auto first = host_.packet();
    ASSERT_TRUE(first);
    EXPECT_EQ(recordNumber(*first), 0);
    EXPECT_EQ(write("Sim.Freq", "3"), "OK");    // captures 1, 2, 3 while waiting: only 3 stays
    EXPECT_EQ(write("Sim.Scene", "1"), "OK");   // window answer 4 waits its turn
    EXPECT_EQ(write("Xfer.Ack", "0"), "OK");
    std::vector<int> numbers;
    for (int seq = 1; seq <= 2; ++seq) {
        auto p = host_.packet();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->data[0], seq);
        numbers.push_back(recordNumber(*p));
        EXPECT_EQ(write("Xfer.Ack", std::to_string(seq)), "OK");
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 4}));
    EXPECT_FALSE(host_.packet(300));
    EXPECT_EQ(read("Xfer.Dropped"), "2");
}

TEST_F(SimTest, StreamsSpectraOfTheMeasuringSide)
{
    start(2);
    EXPECT_EQ(write("Xfer.Enable", "1"), "OK");
    EXPECT_EQ(write("Spect.Enable", "1"), "OK");
    for (int n = 0; n < 3; ++n) {
        std::optional<Packet> p;
        do
            p = host_.packet(3000);
        while (p && p->type != 255);
        ASSERT_TRUE(p) << n;
        EXPECT_EQ(p->data[0], n);
        EXPECT_EQ(p->data[1], 1);                       // spectrum record
        EXPECT_GT(p->data.size(), 11u);
        EXPECT_EQ((p->data.size() - 9) % 4, 0u);        // whole C31 words
        EXPECT_EQ(write("Xfer.Ack", std::to_string(n)), "OK");
    }
}

// A host that stops reading: what waits on the link stays within the unit's
// output limit. The oldest data packets give way, every answer is kept, and
// what the host finally reads is whole packets and all its answers in order.
TEST(UnitOutput, AHostThatDoesNotReadLosesOldDataPacketsNeverAnswers)
{
    nksim::UnitOptions o;
    o.mode = 2;
    o.textPacketEvery = 1;
    o.outputLimit = 4000;   // above the answers of the minute below (3 kB)
    o.makeInstrument = [] { return std::make_unique<CountingInstrument>(); };
    nksim::Unit unit(o, 0);
    unit.attach(nksim::Port::Usb);
    const auto send = [&](const std::string& line, std::uint64_t nowUs) {
        unit.receive(nksim::Port::Usb, reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), nowUs);
    };
    const auto number = [](const char* name) { return std::to_string(nksim::hopTable(2).byName(name)->number); };
    send(">HN" + number("Xfer.Timeout") + "=100\r>HN" + number("Xfer.Enable") + "=1\r", 0);

    constexpr int kSteps = 600;   // a minute: a new capture and a question every 100 ms
    std::uint64_t now = 0;
    for (int step = 1; step <= kSteps; ++step) {
        now = static_cast<std::uint64_t>(step) * 100000;
        send(">HN" + number("Sim.Freq") + "=1\r?HN8\r", now);
        unit.advance(now);
        ASSERT_LE(unit.waiting(nksim::Port::Usb), o.outputLimit) << "step " << step;
    }
    EXPECT_GT(unit.stats().outputDropped, 0);

    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const auto bytes = unit.takeOutput(nksim::Port::Usb, now);
    EXPECT_EQ(unit.waiting(nksim::Port::Usb), 0u);
    ASSERT_LT(bytes.size(), 100000u);   // fits the socket's buffer
    ASSERT_EQ(write(fds[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[0]);
    RawClient host;
    host.adopt(fds[1]);
    EXPECT_EQ(host.line(), "OK");
    EXPECT_EQ(host.line(), "OK");
    for (int step = 1; step <= kSteps; ++step) {
        ASSERT_EQ(host.line(), "OK") << step;
        ASSERT_EQ(host.line(), "2") << step;
    }
    EXPECT_FALSE(host.line(0));
    int records = 0;
    while (auto p = host.packet(0)) {
        if (p->type == 255) {
            ASSERT_EQ(p->data.size(), 13u);   // whole records only
            ++records;
        } else {
            EXPECT_EQ(p->type, 2);
        }
    }
    EXPECT_GT(records, 0);
}

// Where every record went, as a long run reports it: acknowledged, given up
// (odd ones apart), lost in an unplug or when the transfer stopped, in flight.
TEST(UnitRecords, EveryRecordSentIsAccountedFor)
{
    nksim::UnitOptions o;
    o.mode = 2;
    o.textPacketEvery = 0;
    o.makeInstrument = [] { return std::make_unique<CountingInstrument>(); };
    nksim::Unit unit(o, 0);
    unit.attach(nksim::Port::Usb);
    std::uint64_t now = 0;
    const auto number = [](const char* name) { return std::to_string(nksim::hopTable(2).byName(name)->number); };
    const auto send = [&](const std::string& line) {
        unit.receive(nksim::Port::Usb, reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), now);
        unit.advance(now);
    };
    const auto runFor = [&](std::uint64_t ms) {
        for (std::uint64_t end = now + ms * 1000; now < end;) {
            now += 10000;
            unit.advance(now);
        }
        unit.takeOutput(nksim::Port::Usb, now);
    };
    const auto newRecord = [&] { send(">HN" + number("Sim.Scene") + "=1\r"); };
    nksim::Faults faults;
    faults.oddRecords = 1;
    unit.setFaults(faults, now);
    send(">HN" + number("Xfer.Timeout") + "=100\r>HN" + number("Xfer.Enable") + "=1\r");

    newRecord();   // record 0, odd: never acknowledged, sent four times, given up
    runFor(500);
    newRecord();   // record 1: acknowledged
    send(">HN" + number("Xfer.Ack") + "=1\r");
    newRecord();   // record 2: never acknowledged, given up
    runFor(500);
    newRecord();   // record 3: in flight when the cable is pulled
    faults = {};
    faults.unplugAfterMs = 0;
    faults.unplugForMs = 50;
    unit.setFaults(faults, now);
    runFor(100);
    ASSERT_TRUE(unit.present(now));
    newRecord();   // record 4: in flight when the host stops the transfer
    send(">HN" + number("Xfer.Enable") + "=0\r>HN" + number("Xfer.Enable") + "=1\r");
    newRecord();   // record 5: in flight at the end

    const nksim::UnitStats st = unit.stats();
    EXPECT_EQ(st.recordsSent, 6);
    EXPECT_EQ(st.recordsAcked, 1);
    EXPECT_EQ(st.givenUp, 2);
    EXPECT_EQ(st.givenUpOdd, 1);
    EXPECT_EQ(st.lostUnplugged, 1);
    EXPECT_EQ(st.lostStopped, 1);
    EXPECT_EQ(st.inFlight, 1);
    EXPECT_EQ(st.usbConnections, 1);
    EXPECT_EQ(st.unplugs, 1);
}
