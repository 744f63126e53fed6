// Packet scanner: framing, packets split across reads, the packet table, flushes.

#include "CommFixture.h"

#include <chrono>
#include <thread>

namespace commtest {
namespace {

// An empty subclass that only names the test group.
class ScannerTest : public CommTest {};

struct Packet {
    std::int32_t type;
    QString text;
    QByteArray data;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of packets.
    bool operator==(const Packet&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Packet& p)
{
    // Prints a packet's data as hex so that gtest failure messages are readable.
    return os << "{" << p.type << ", \"" << p.text.toStdString() << "\", " << p.data.toHex().toStdString() << "}";
}

// Drains every waiting packet. Each read returns count data bytes followed by a NUL, which is
// checked and then cut off.
std::vector<Packet> readAll(std::int32_t id)
{
    std::vector<Packet> out;
    while (Hwc_ChannelAsyncCount(id) > 0) {
        Packet p{};
        std::int32_t count = 0;
        QByteArray bytes;
        Hwc_ChannelAsyncRead(id, p.type, p.text, count, bytes);
        EXPECT_EQ(bytes.size(), count + 1);
        EXPECT_EQ(bytes.back(), '\0');
        p.data = bytes.left(count);
        out.push_back(p);
    }
    return out;
}

QByteArray ringText(const HwcChannel& ch)
{
    QByteArray text;
    // Walks from the out index to the in index modulo HWC_RING_SIZE without consuming anything.
    // When the two indices are equal, the result is empty.
    for (std::int32_t i = ch.buffOutNdx; i != ch.buffInNdx; i = (i + 1) % HWC_RING_SIZE)
        text += static_cast<char>(ch.ring[static_cast<std::size_t>(i)]);
    return text;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST_F(ScannerTest, FramingTable)
{
    // The long-block header gives its length low byte first: 0x10 + 0x02 × 256 = 528.
    const QByteArray block528 = QByteArray(528, 'x');
    struct Case {
        const char* name;
        bool isActive;
        std::vector<QByteArray> chunks; // fed one after another
        std::vector<Packet> packets;
        QByteArray text;
        std::int32_t state = 0;
    } cases[] = {
        {"long block of 0x0210 bytes", true, {bytes({27, 255, 0x10, 0x02}) + block528 + "OK\r"},
         {{255, "", block528}}, "OK\r"},
        {"long block in three reads", true,
         {bytes({27, 255, 0x10}), bytes({0x02}) + block528.left(100), block528.mid(100) + "z"},
         {{255, "", block528}}, "z"},
        {"text packet with SI-escaped ETX and SI", true, {"a" + bytes({27, 7}) + "ab" + bytes({15, 3, 15, 15}) + "c" + bytes({3}) + "b"},
         {{7, "abc", bytes({3, 15})}}, "ab"},
        {"short block", true, {bytes({27, 0, 3, 1, 2, 3, 'q'})}, {{0, "", bytes({1, 2, 3})}}, "q"},
        {"zero-length short block takes the next byte", true, {bytes({27, 0, 0, 'x', 'y'})}, {{0, "", ""}}, "y"},
        {"zero-length long block takes the next byte", true, {bytes({27, 255, 0, 0, 'x', 'y'})}, {{255, "", ""}}, "y"},
        {"ESC is text when packets are off", false, {bytes({27, 255, 1, 0, 'A', '\r'})}, {}, bytes({27, 255, 1, 0, 'A', '\r'})},
        {"packet split inside its text", true, {bytes({27, 9}) + "hel", "lo" + bytes({3})}, {{9, "hello", ""}}, ""},
        {"unfinished packet stays in the parser", true, {bytes({27, 0, 5, 1})}, {}, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HwcChannel& ch = x_Channel(1);
        // Channel 1 is reset for each case, and isActive decides whether ESC starts a packet.
        ch = HwcChannel{};
        ch.isActive = c.isActive;
        for (const QByteArray& chunk : c.chunks)
            x_ScanBytes(ch, reinterpret_cast<const std::uint8_t*>(chunk.constData()), static_cast<std::int32_t>(chunk.size()));
        EXPECT_EQ(ringText(ch), c.text);
        // A case whose packet is unfinished leaves a non-zero parser state; for example, 4 in the
        // last case.
        EXPECT_EQ(ch.state, c.state);
        EXPECT_EQ(readAll(1), c.packets);
    }
}

TEST_F(ScannerTest, PacketSplitAcrossLinkReadsAppearsOnce)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001");
    // The length bytes 0x00, 0x01 give 256 data bytes. The first 100 bytes sent hold the 4-byte
    // header and 96 of the data bytes.
    const QByteArray packet = bytes({27, 255, 0x00, 0x01}) + QByteArray(256, 'd');
    unit->send(packet.left(100));
    // The pause lets the bytes reach the link before the scan reads them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Hwc_ChannelAsyncScan(id);
    EXPECT_EQ(Hwc_ChannelAsyncCount(id), 0);
    // Halfway through the block, the parser is in state 5 and nothing has been published yet.
    EXPECT_EQ(x_Channel(id).state, 5);
    unit->send(packet.mid(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Hwc_ChannelAsyncScan(id);
    ASSERT_EQ(Hwc_ChannelAsyncCount(id), 1);
    EXPECT_EQ(readAll(id), (std::vector<Packet>{{255, "", QByteArray(256, 'd')}}));
    const QStringList trace = stripTimes(Hwc_ChannelTraceLog(id)).split(kCrLf, Qt::SkipEmptyParts);
    EXPECT_EQ(trace.last(), "TX=n/a  RX=Async:  Type=255  Text=  #Bytes=256");
    // The packet is traced once, not once per read.
    EXPECT_EQ(trace.count("TX=n/a  RX=Async:  Type=255  Text=  #Bytes=256"), 1);
}

TEST_F(ScannerTest, FullPacketTableHoldsBackTheHundredthPacket)
{
    HwcChannel& ch = x_Channel(1);
    ch = HwcChannel{};
    ch.isActive = true;
    auto feed = [&](int n) {
        // A short block carrying one data byte, n.
        const QByteArray p = bytes({27, 0, 1, n});
        x_ScanBytes(ch, reinterpret_cast<const std::uint8_t*>(p.constData()), 4);
    };
    for (int i = 0; i < 100; ++i)
        feed(i);
    // After 100 packets only 99 are counted, because the table holds one entry back unpublished.
    EXPECT_EQ(Hwc_ChannelAsyncCount(1), 99);
    std::int32_t type, count;
    QString text;
    QByteArray data;
    Hwc_ChannelAsyncRead(1, type, text, count, data);
    EXPECT_EQ(data[0], 0);
    // This new packet lands where the unpublished 100th packet was.
    feed(200);
    EXPECT_EQ(Hwc_ChannelAsyncCount(1), 99);
    std::vector<Packet> rest = readAll(1);
    ASSERT_EQ(rest.size(), 99u);
    EXPECT_EQ(rest[97].data, bytes({98}));
    EXPECT_EQ(rest[98].data, bytes({200})); // the 100th was overwritten while unpublished
    Hwc_ChannelAsyncRead(1, type, text, count, data); // nothing waiting: nothing changes
    EXPECT_EQ(Hwc_ChannelAsyncCount(1), 0);
    EXPECT_EQ(Hwc_ChannelAsyncCount(0), 0);
}

TEST_F(ScannerTest, FlushDropsTextAndKeepsPackets)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001", "FLUSHDELAY=20");
    // 120 text bytes are followed by a one-byte short block.
    unit->send(QByteArray(120, 't') + bytes({27, 0, 1, 9}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x_CheckIfBufferFlush(id, false);
    // The flush drops the 120 text bytes and logs them, does not count them as an error, and keeps
    // the packet.
    EXPECT_EQ(stripTimes(Hwc_ChannelErrorLog(id)), "Flush 120 from the buffer.\r\n");
    EXPECT_EQ(x_Channel(id).errorCount, 0);
    EXPECT_EQ(x_Channel(id).ringWaiting(), 0);
    EXPECT_EQ(readAll(id), (std::vector<Packet>{{0, "", bytes({9})}}));
}


// The trace entries of packets, word for word with their tick texts, between the entries of
// commands, as the ring wraps: text packets (escaped bytes, Latin-1 characters), short and
// long blocks, and tick counts past 2^31 that read as negative.
TEST_F(ScannerTest, TraceEntriesOfPacketsWordForWord)
{
    HwcChannel& ch = x_Channel(1);
    ch = HwcChannel{};
    ch.isActive = true;
    auto feed = [&](const QByteArray& p) {
        x_ScanBytes(ch, reinterpret_cast<const std::uint8_t*>(p.constData()), static_cast<std::int32_t>(p.size()));
    };
    // "000 000 000 012", the count taken as a signed 32-bit number.
    auto tickText = [](std::uint32_t tick) {
        // Casting to int32 turns a tick such as 0x80000000 into -2147483648. Taking abs in long
        // long avoids overflow for that value, giving "-002 147 483 648".
        const auto value = static_cast<std::int32_t>(tick);
        const QString digits = QString::number(std::abs(static_cast<long long>(value))).rightJustified(12, '0');
        return (value < 0 ? "-" : "") + digits.mid(0, 3) + " " + digits.mid(3, 3) + " " + digits.mid(6, 3) + " "
               + digits.mid(9, 3);
    };
    struct Expected {
        QString rx;
        std::uint32_t before, after;
    };
    std::vector<Expected> expected;
    // Each round adds 4 trace entries (three packets and one command), so 60 rounds give 240
    // entries.
    for (int round = 0; round < 60; ++round) {
        const std::uint32_t t0 = ui.tickCount();
        feed(bytes({27, 7}) + "caf" + bytes({0xE9, 15, 3, 15, 15, 'x', 3}));
        feed(bytes({27, 0, 3, 1, 2, 3}));
        feed(bytes({27, 255, 0x10, 0x02}) + QByteArray(528, 'd'));
        x_TraceAdd(ch, "CMD" + QString::number(round), "RESP");
        const std::uint32_t t1 = ui.tickCount();
        // 0xE9 reads as the Latin-1 "é". The SI-escaped ETX and SI go to the data, which gives
        // #Bytes=2.
        expected.push_back({QString::fromLatin1("Async:  Type=7  Text=caf\xE9x  #Bytes=2"), t0, t1});
        expected.push_back({"Async:  Type=0  Text=  #Bytes=3", t0, t1});
        expected.push_back({"Async:  Type=255  Text=  #Bytes=528", t0, t1});
        expected.push_back({"RESP", t0, t1});
        if (round == 40)
            ui.setTickOffset(0x80000000u); // counts from 2^31 on read as negative
    }
    const QStringList lines = Hwc_ChannelTraceLog(1).split(kCrLf, Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), HWC_TRACE_SIZE);
    // The ring holds the last 101 of the 240 entries, oldest first.
    for (int i = 0; i < HWC_TRACE_SIZE; ++i) {
        // With four entries per round, e / 4 gives the round of a command entry, which names its
        // CMD text.
        const std::size_t e = expected.size() - HWC_TRACE_SIZE + static_cast<std::size_t>(i);
        const bool command = expected[e].rx == "RESP";
        const QString tx = command ? "CMD" + QString::number(static_cast<int>(e / 4)) : QStringLiteral("n/a");
        bool matched = false;
        // The loop runs up to after + 1, so the range includes the tick read after the entry was
        // added.
        for (std::uint32_t t = expected[e].before; !matched && t != expected[e].after + 1; ++t)
            matched = lines[i] == "TX=" + tx + ":" + tickText(t) + "  RX=" + expected[e].rx;
        EXPECT_TRUE(matched) << "line " << i << ": " << lines[i].toStdString();
    }
    EXPECT_TRUE(lines.last().contains(":-")) << "the last ticks read as negative";
    EXPECT_FALSE(lines.first().contains(":-"));
}

} // namespace
} // namespace commtest
