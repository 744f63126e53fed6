// Text command protocol: sending a command and judging its response, retries,
// the command trace, the error log and the reconnect prompt.

#include "HwcChannel.h"

#include "FtUsb.h"
#include "UiService.h"

#include <QTime>

#include <cstdio>
#include <cstring>

namespace {

// Sends command lines over a channel's link and reads CR-ended responses from its receive ring.
// Each response is judged against an exact expected text or against the channel's error prefix.
// Failed attempts are resent until the retry count is spent; then the channel is marked inactive
// and, if errorMsg allows, the user is asked to reconnect and the command runs again. Every
// command and response fills a fixed ring of trace slots, and errors are appended with a time
// stamp to the channel's text log.
const QString kCrLf = QStringLiteral("\r\n");
const QString kNotActive = QStringLiteral("ERROR:  Channel not open or active [p_SendText()]");

bool sendLine(HwcChannel& ch, const QString& text, QString& errorText)
{
    // Any link type other than RS-232 goes to the USB driver.
    if (ch.type == HWC_LINK_RS232)
        return z_TxText_RS232(ch.commIndex, text, errorText);
    return z_TxText_USB(ch.usbh, text, errorText);
}

} // namespace

QString x_TickText(std::uint32_t tickCount)
{
    // Formats the count as a signed 32-bit number, zero-padded to 12 digits in groups of three.
    // For example, 1234567 gives "000 001 234 567", and a count above 0x7FFFFFFF gets a leading
    // '-'.
    const auto tick = static_cast<std::int32_t>(tickCount);
    const long long magnitude = tick < 0 ? -static_cast<long long>(tick) : tick;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%012lld", magnitude);
    char text[20];
    char* at = text;
    if (tick < 0)
        *at++ = '-';
    for (int group = 0; group < 4; ++group) {
        if (group)
            *at++ = ' ';
        std::memcpy(at, digits + group * 3, 3);
        at += 3;
    }
    return QString::fromLatin1(text, at - text);
}

QString x_TickText()
{
    return x_TickText(bw::ui::service().tickCount());
}

void HwcTraceText::setPacketTx(std::uint32_t tick)
{
    // Stores only the tick; it is turned into "n/a:" plus the tick text when read.
    kind_ = PacketTx;
    number_ = static_cast<std::int32_t>(tick);
    text_ = QString();
}

void HwcTraceText::setPacketRx(std::int32_t typeId, const QByteArray& text, std::int32_t binLen)
{
    kind_ = PacketRx;
    number_ = typeId;
    binLen_ = binLen;
    packetText_ = text;
    text_ = QString();
}

QString HwcTraceText::text() const
{
    // Packet entries are rendered only when asked for; a plain entry returns its stored text.
    switch (kind_) {
    case PacketTx:
        return "n/a:" + x_TickText(static_cast<std::uint32_t>(number_));
    case PacketRx:
        return "Async:  Type=" + QString::number(number_) + "  Text=" + QString::fromLatin1(packetText_)
               + "  #Bytes=" + QString::number(binLen_);
    case Plain:
        break;
    }
    return text_;
}

void x_TraceAdd(HwcChannel& ch, const QString& tx, const QString& rx)
{
    // traceNdx names the oldest slot, which is overwritten before the index advances. The tx text
    // gets ':' and the current tick appended.
    ch.traceTx[static_cast<std::size_t>(ch.traceNdx)] = tx + ":" + x_TickText();
    ch.traceRx[static_cast<std::size_t>(ch.traceNdx)] = rx;
    ch.traceNdx = (ch.traceNdx + 1) % HWC_TRACE_SIZE;
}

void x_ErrorLogAdd(std::int32_t id, const QString& text, bool notCounted)
{
    HwcChannel& ch = x_Channel(id);
    // When notCounted is true the entry is logged without raising errorCount. Each entry ends with
    // the local time and CR LF.
    if (!notCounted)
        ++ch.errorCount;
    ch.log += text + "  {@" + QTime::currentTime().toString("hh:mm:ss") + "}" + kCrLf;
}

QString Hwc_ChannelErrorLog(std::int32_t id)
{
    return x_ValidId(id) ? x_Channel(id).log : QStringLiteral("(Invalid Channel ID Specified)");
}

QString Hwc_ChannelTraceLog(std::int32_t id)
{
    if (!x_ValidId(id))
        return QStringLiteral("(Invalid Channel ID Specified)");
    const HwcChannel& ch = x_Channel(id);
    QString text;
    for (int i = 0; i < HWC_TRACE_SIZE; ++i) {
        // Starts at traceNdx, so the oldest entry comes first and the newest last.
        const auto at = static_cast<std::size_t>((ch.traceNdx + i) % HWC_TRACE_SIZE);
        text += "TX=" + ch.traceTx[at].text() + "  RX=" + ch.traceRx[at].text() + kCrLf;
    }
    return text;
}

void p_SendText(std::int32_t id, const QString& tx, bool wait, QString& rx, bool exact, bool events,
                bool raw)
{
    // On entry rx holds the expected response, which is used when exact is set and restored before
    // each round; on return rx holds the last response read. Nothing is sent while the channel is
    // not open or not active.
    if (!x_ValidId(id))
        return;
    HwcChannel& ch = x_Channel(id);
    const QString expected = rx;
    for (;;) {
        if (!ch.open || !ch.active) {
            const auto latest = static_cast<std::size_t>((ch.traceNdx + HWC_TRACE_SIZE - 1) % HWC_TRACE_SIZE);
            // Only one "not active" entry is traced for a run of refused calls, so repeated calls
            // do not fill the trace.
            if (!ch.traceTx[latest].startsWith(kNotActive + ":"))
                x_TraceAdd(ch, kNotActive, "n/a");
            return;
        }
        rx = expected;
        std::int32_t attempts = 0;
        bool last = false;
        do {
            // The command keeps its own trace slot: packets completed while the
            // response is awaited take the slots after it.
            const auto slot = static_cast<std::size_t>(ch.traceNdx);
            x_TraceAdd(ch, tx, QString());

            QString sendError;
            // Unless raw is set, a carriage return ends the line. A send error halts the channel,
            // but the response is still awaited when wait is set.
            if (!sendLine(ch, raw ? tx : tx + "\r", sendError)) {
                x_ErrorLogAdd(id, "p_SendText:  Send Error=" + sendError, false);
                ch.active = false;
                last = true;
            }
            // Without waiting, rx keeps the expected text.
            if (!wait) {
                ch.traceRx[slot] = "no wait";
                last = true;
                continue;
            }
            QString response, errorText;
            const bool got = u_GetRxText(id, response, events, errorText, 0);
            rx = response;
            const std::int32_t n = attempts + 1;
            bool failed = true;
            if (!got) {
                ch.traceRx[slot] = "ERROR:  RX TIMEOUT";
                x_ErrorLogAdd(id, "p_SendText:  " + errorText + "  TX=" + tx, false);
            } else if (exact && response != expected) {
                ch.traceRx[slot] = "ERROR:  WRONG RESPONSE";
                x_ErrorLogAdd(id, "p_SendText:  Bad Response:  TX=" + tx + "  RX=" + response + "  WANT=" + expected,
                              false);
            } else if (exact) {
                ch.traceRx[slot] = response + "  (EXPECTED)";
                failed = false;
            } else if (!ch.response.isEmpty() && response.startsWith(ch.response)) {
                ch.traceRx[slot] = "ERROR:  GOT ERROR RESPONSE";
                x_ErrorLogAdd(id, "p_SendText:  Error Response:  TX=" + tx + "  RX=" + response, false);
            } else {
                ch.traceRx[slot] = response;
                failed = false;
            }
            if (!failed) {
                last = true;
                continue;
            }
            // With retry 1, a failed first attempt is resent once, and a failed second attempt
            // halts the channel.
            if (ch.retry < n) {
                ch.active = false;
                last = true;
            }
            x_CheckIfBufferFlush(id, false);
            attempts = n;
        } while (!last);

        // Returns unless the channel was halted, prompts are enabled and the user chose to
        // reconnect.
        if (ch.active || ch.errorMsg == 0 || !x_CommErrorPrompt(id, "p_SendText()", tx, rx))
            return;
        rx = expected; // reconnected: the same command again
    }
}

void Hwc_ChannelSendText(std::int32_t id, const QString& command, bool wait, QString& response, bool exact,
                         bool events, bool raw)
{
    p_SendText(id, command, wait, response, exact, events, raw);
}

bool u_GetRxText(std::int32_t id, QString& rx, bool events, QString& errorText, std::int32_t length)
{
    // Takes one byte from the ring per pass. With length 0, a carriage return ends the text and is
    // not kept; with length above 0, exactly that many bytes are taken, CR included. The timeout
    // is counted in ticks from entry, and the unsigned subtraction stays correct across a tick
    // wraparound.
    HwcChannel& ch = x_Channel(id);
    auto& ui = bw::ui::service();
    rx.clear();
    errorText.clear();
    const std::uint32_t start = ui.tickCount();
    for (;;) {
        QString scanError;
        if (!x_AsyncDataScan(id, scanError)) {
            errorText = "u_GetRxText: " + scanError;
            return false;
        }
        const bool took = ch.ringWaiting() > 0;
        if (took) {
            const std::uint8_t b = ch.ring[static_cast<std::size_t>(ch.buffOutNdx)];
            ch.buffOutNdx = (ch.buffOutNdx + 1) % HWC_RING_SIZE;
            if (b == '\r' && length == 0)
                return true;
            rx += QChar(b);
            if (length > 0 && rx.size() >= length)
                return true;
        }
        if (static_cast<std::int64_t>(ui.tickCount() - start) > ch.rxTimeout) {
            errorText = "RX TIMEOUT";
            return false;
        }
        if (events)
            ui.processEvents();
        if (!took)
            ui.idle(); // nothing arrived yet: give the processor away for a moment
    }
}

bool x_CommErrorPrompt(std::int32_t id, const QString& location, const QString& tx, const QString& rx)
{
    HwcChannel& ch = x_Channel(id);
    // The dump is written before asking, so its path can be shown in the message.
    const QString path = x_WriteCommDump(id, location, tx, rx);
    const QString text = "Errors have been detected during data exchange with:" + kCrLf + ch.dev.name + " ("
                         + ch.dev.sn + ")" + kCrLf + kCrLf + "All communication has been halted.  "
                         + "  Do you wish to try to re-connect?" + kCrLf + kCrLf + kCrLf
                         + "(error log file written to:  " + path + ")";
    using namespace bw::ui;
    if (message(text, Buttons::YesNo, "Communication Errors", Icon::Exclamation) != Answer::Yes)
        return false;
    ch.active = true;
    std::uint32_t waiting = 0;
    // Only a USB device whose queue can no longer be read is reopened; other links are just marked
    // active again.
    if (ch.type == HWC_LINK_USB && FT_GetQueueStatus(ch.usbh, &waiting) != FT_OK) {
        // The device has gone: find it again by its serial number.
        z_LinkClose(id);
        // Clearing the index makes x_ChannelOpen find the device again by its serial number.
        ch.usbi = -1;
        QString openError;
        if (!x_ChannelOpen(id, openError)) {
            message("Can not find " + ch.dev.name + " on USB port.  Unable to re-connect.", Buttons::Ok,
                    "Communication Errors", Icon::Exclamation);
            ch.active = false;
            ch.open = false;
            return false;
        }
        ch.open = true;
    }
    x_CheckIfBufferFlush(id, true);
    return true;
}
