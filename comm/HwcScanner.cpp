// Asynchronous packet reception: the scanner that splits the received stream
// into response text (the receive ring) and packets (the packet table).

#include "HwcChannel.h"

#include "UiService.h"
#include "lMisc.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEtx = 3;
constexpr std::uint8_t kSi = 15;

// Makes room for `needed` data bytes; only grows, as only BinLen bytes count.
void reserveData(HwcPacket& p, std::size_t needed)
{
    if (p.data.size() < needed)
        p.data.resize(std::max(needed, p.data.size() + 50));
}

void appendData(HwcPacket& p, const std::uint8_t* bytes, std::int32_t count)
{
    reserveData(p, static_cast<std::size_t>(p.binLen + count) + 1);
    std::memcpy(p.data.data() + p.binLen, bytes, static_cast<std::size_t>(count));
    p.binLen += count;
}

// Text bytes go into the ring in the order received. The scan only reads when
// the ring has room for a whole read, so nothing unread is overwritten.
void writeRing(HwcChannel& ch, const std::uint8_t* bytes, std::int32_t count)
{
    while (count > 0) {
        const std::int32_t run = std::min(count, HWC_RING_SIZE - ch.buffInNdx);
        std::memcpy(ch.ring.data() + ch.buffInNdx, bytes, static_cast<std::size_t>(run));
        ch.buffInNdx = (ch.buffInNdx + run) % HWC_RING_SIZE;
        bytes += run;
        count -= run;
    }
}

void completePacket(HwcChannel& ch)
{
    const HwcPacket& p = ch.packets[static_cast<std::size_t>(ch.packetCount)];
    // The trace entry "n/a" / "Async:  Type=..  Text=..  #Bytes=..", written out when read.
    const auto slot = static_cast<std::size_t>(ch.traceNdx);
    ch.traceTx[slot].setPacketTx(bw::ui::service().tickCount());
    ch.traceRx[slot].setPacketRx(p.typeId, p.textStr, p.binLen);
    ch.traceNdx = (ch.traceNdx + 1) % HWC_TRACE_SIZE;
    const std::int32_t next = (ch.packetCount + 1) % HWC_PACKET_SLOTS;
    if (next != ch.packetReadNdx)
        ch.packetCount = next; // published; a full table keeps it unpublished
    ch.state = 0;
}

} // namespace

void x_ScanBytes(HwcChannel& ch, const std::uint8_t* bytes, std::int32_t count)
{
    const std::uint8_t* const end = bytes + count;
    const std::uint8_t* at = bytes;
    while (at < end) {
        HwcPacket& p = ch.packets[static_cast<std::size_t>(ch.packetCount)];
        const auto left = static_cast<std::int32_t>(end - at);
        switch (ch.state) {
        case 0: { // text, or ESC starting a packet
            const auto* esc = ch.isActive ? static_cast<const std::uint8_t*>(std::memchr(at, kEsc, left)) : nullptr;
            const std::uint8_t* runEnd = esc ? esc : end;
            writeRing(ch, at, static_cast<std::int32_t>(runEnd - at));
            at = runEnd;
            if (esc) {
                p.textStr.clear();
                p.binLen = 0;
                reserveData(p, 51);
                ch.state = 1;
                ++at;
            }
            break;
        }
        case 1: // type byte
            p.typeId = *at++;
            if (p.typeId == 0 || p.typeId == 255) {
                ch.blkSizeShort = -1;
                ch.state = p.typeId == 0 ? 4 : 5;
            } else {
                ch.state = 2;
            }
            break;
        case 2: { // text packet characters up to ETX; SI escapes the next byte
            const std::uint8_t* stop = at;
            while (stop < end && *stop != kEtx && *stop != kSi)
                ++stop;
            p.textStr.append(reinterpret_cast<const char*>(at), stop - at);
            at = stop;
            if (at < end) {
                if (*at++ == kEtx)
                    completePacket(ch);
                else
                    ch.state = 3;
            }
            break;
        }
        case 3: // escaped data byte
            appendData(p, at++, 1);
            ch.state = 2;
            break;
        case 4: // short binary block
            if (ch.blkSizeShort == -1) {
                ch.blkSizeShort = *at++;
                break;
            }
            if (ch.blkSizeShort > 0) {
                const std::int32_t run = std::min(ch.blkSizeShort, left);
                appendData(p, at, run);
                at += run;
                ch.blkSizeShort -= run;
            } else {
                ++at; // a zero-length block takes the byte after its length with it
            }
            if (ch.blkSizeShort <= 0)
                completePacket(ch);
            break;
        case 5: // long binary block: two length bytes, low first, then the data in runs
            if (ch.blkSizeShort == -1) {
                ch.blkSizeShort = *at++;
                ch.blkSizeLong = false;
            } else if (!ch.blkSizeLong) {
                ch.blkSizeShort += 256 * *at++;
                ch.blkSizeLong = true;
                reserveData(p, static_cast<std::size_t>(ch.blkSizeShort) + 1);
                p.binLen = 0;
            } else {
                const std::int32_t run = std::min(ch.blkSizeShort, left);
                if (run > 0) {
                    std::memcpy(p.data.data() + p.binLen, at, static_cast<std::size_t>(run));
                    p.binLen += run;
                    ch.blkSizeShort -= run;
                    at += run;
                } else {
                    ++at; // as for a zero-length short block
                }
                if (ch.blkSizeShort <= 0)
                    completePacket(ch);
            }
            break;
        }
    }
}

bool x_AsyncDataScan(std::int32_t id, QString& errorText)
{
    HwcChannel& ch = x_Channel(id);
    errorText.clear();
    std::uint8_t buffer[HWC_READ_SIZE + 1];
    do {
        if (ch.ringFree() < HWC_READ_SIZE)
            break; // the bytes stay waiting in the link
        std::int32_t received = 0;
        QString driverError;
        if (ch.type == HWC_LINK_RS232) {
            if (!z_RxMulti_RS232(ch.commIndex, buffer, HWC_READ_SIZE, received, driverError))
                driverError += " [z_RxMulti_RS232]";
        } else if (!z_RxMulti_USB(ch.usbh, buffer, HWC_READ_SIZE, received, driverError)) {
            driverError += " [z_RxMulti_USB]";
        }
        if (!driverError.isEmpty()) {
            errorText = driverError + " [x_AsyncDataScan]";
            break;
        }
        if (received == 0)
            break;
        x_ScanBytes(ch, buffer, received);
    } while (ch.state != 0); // inside a packet: read the rest at once if it is there
    return errorText.isEmpty();
}

void x_ClearPackets(std::int32_t id)
{
    HwcChannel& ch = x_Channel(id);
    for (HwcPacket& p : ch.packets)
        p = HwcPacket{};
    ch.packetCount = 0;
    ch.packetReadNdx = 0;
}

void x_CheckIfBufferFlush(std::int32_t id, bool noDelay)
{
    HwcChannel& ch = x_Channel(id);
    if (!ch.flushEnabled)
        return;
    if (!noDelay)
        lMisc_Wait(ch.flushDelay);
    QString errorText;
    if (!x_AsyncDataScan(id, errorText))
        x_ErrorLogAdd(id, "x_CheckIfBufferFlush: " + errorText, false);
    x_ErrorLogAdd(id, "Flush " + QString::number(ch.ringWaiting()) + " from the buffer.", true);
    ch.buffInNdx = 0;
    ch.buffOutNdx = 0;
    ch.ring.fill(0);
}

void Hwc_ChannelAsyncScan(std::int32_t id)
{
    if (!x_ValidId(id))
        return;
    HwcChannel& ch = x_Channel(id);
    if (!ch.open || !ch.active)
        return;
    QString errorText;
    if (x_AsyncDataScan(id, errorText))
        return;
    x_ErrorLogAdd(id, "Hwc_ChannelAsyncScan: " + errorText, false);
    ch.active = false;
    if (ch.errorMsg != 0 && x_CommErrorPrompt(id, "Hwc_ChannelAsyncScan()", QString(), QString()))
        Hwc_ChannelAsyncScan(id);
}

std::int32_t Hwc_ChannelAsyncCount(std::int32_t id)
{
    return x_ValidId(id) ? x_Channel(id).packetsWaiting() : 0;
}

void Hwc_ChannelAsyncRead(std::int32_t id, std::int32_t& type, QString& text, std::int32_t& count,
                          QByteArray& bytes)
{
    if (!x_ValidId(id))
        return;
    HwcChannel& ch = x_Channel(id);
    if (ch.packetsWaiting() == 0)
        return;
    const HwcPacket& p = ch.packets[static_cast<std::size_t>(ch.packetReadNdx)];
    type = p.typeId;
    text = QString::fromLatin1(p.textStr);
    count = p.binLen;
    bytes = QByteArray(reinterpret_cast<const char*>(p.data.data()), p.binLen);
    bytes.append('\0');
    ch.packetReadNdx = (ch.packetReadNdx + 1) % HWC_PACKET_SLOTS;
}
