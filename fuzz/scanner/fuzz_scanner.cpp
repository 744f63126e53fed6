// The packet scanner on arbitrary received streams, cut into reads as a link
// cuts them. The same stream scanned in one piece must give the same response
// text and the same packets: where a read ends must not matter.
//
// Input: byte 0 bit 0 sets the channel active (packets are cut out of the
// stream); bytes 1 to 8 are the lengths of the successive reads, used in turn
// (0 stands for a full read of 4096 bytes); the rest is the stream.

#include "HwcChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::int32_t kPieces = 1;  // the stream in one piece
constexpr std::int32_t kReads = 2;   // the stream in reads
constexpr std::size_t kHead = 9;
// Text stays in the ring (nothing consumes it here), so the stream must fit.
constexpr std::size_t kMaxStream = HWC_RING_SIZE - HWC_READ_SIZE;

struct Packet {
    std::int32_t type;
    QString text;
    QByteArray bytes;
    bool operator==(const Packet&) const = default;
};

struct Result {
    QByteArray text;
    std::vector<Packet> packets;
    std::int32_t state;
    bool operator==(const Result&) const = default;
};

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_scanner: %s\n", what);
    std::abort();
}

HwcChannel& freshChannel(std::int32_t id, bool active)
{
    HwcChannel& ch = x_Channel(id);
    ch = HwcChannel{};
    ch.open = true;
    ch.active = true;
    ch.isActive = active;
    return ch;
}

Result resultOf(std::int32_t id)
{
    HwcChannel& ch = x_Channel(id);
    Result r{{}, {}, ch.state};
    for (std::int32_t i = ch.buffOutNdx; i != ch.buffInNdx; i = (i + 1) % HWC_RING_SIZE)
        r.text += static_cast<char>(ch.ring[static_cast<std::size_t>(i)]);
    while (Hwc_ChannelAsyncCount(id) > 0) {
        Packet p{};
        std::int32_t count = -1;
        Hwc_ChannelAsyncRead(id, p.type, p.text, count, p.bytes);
        if (count < 0 || p.bytes.size() != count + 1)
            fail("a packet's byte count disagrees with its bytes");
        r.packets.push_back(p);
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHead)
        return 0;
    const bool active = (data[0] & 1) != 0;
    const std::uint8_t* stream = data + kHead;
    const auto length = static_cast<std::int32_t>(std::min(size - kHead, kMaxStream));

    x_ScanBytes(freshChannel(kPieces, active), stream, length);

    HwcChannel& ch = freshChannel(kReads, active);
    for (std::int32_t at = 0, read = 0; at < length; ++read) {
        const std::uint8_t chosen = data[1 + read % 8];
        const std::int32_t n = std::min(chosen == 0 ? HWC_READ_SIZE : std::int32_t{chosen}, length - at);
        x_ScanBytes(ch, stream + at, n);
        at += n;
    }

    if (!(resultOf(kPieces) == resultOf(kReads)))
        fail("the stream scanned in reads differs from the stream scanned in one piece");
    return 0;
}
