// Start-up and shutdown of the layer, and the communication dump written when
// a channel fails.

#include "HwcChannel.h"

#include "UiService.h"
#include "lMisc.h"

#include <QDateTime>
#include <QFile>

namespace {

// Separator for every line of the dump and of the save-error message.
const QString kCrLf = QStringLiteral("\r\n");

// Numbers in the dump: a leading blank (or the minus sign) and a trailing blank.
QString num(std::int64_t value)
{
    // Example: num(5) gives " 5 " and num(-3) gives "-3 ", so signed values line up in the dump.
    return (value < 0 ? "" : " ") + QString::number(value) + " ";
}

QString real(float value)
{
    // Same padding as num, with the text from lMisc_FormatInvariant.
    return (value < 0 ? "" : " ") + lMisc_FormatInvariant(value) + " ";
}

QString flag(bool value)
{
    // The dump writes Booleans as words, unlike the debug log's -1 and 0.
    return value ? "True" : "False";
}

// The dump is three lists joined with CR LF. The channel's own log and the trace text are spliced
// in raw between them, right after their "Log=" and "Trace=" header lines.
QString dumpText(std::int32_t id, const QString& location, const QString& tx, const QString& rx)
{
    // A fixed English month table, so the header does not depend on the locale; month() runs 1 to
    // 12, hence the -1.
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const HwcChannel& ch = x_Channel(id);
    const QString dashes(40, '-');
    const QDateTime now = QDateTime::currentDateTime();
    // The header is a month abbreviation followed by "-dd-yyyy, hh:mm:ss" in local time.
    QStringList lines{
        "Communication State:  " + QString(months[now.date().month() - 1]) + now.toString("-dd-yyyy, hh:mm:ss"),
        dashes,
        "",
        "Channel ID=" + num(id),
        "Sending (len=" + num(tx.size()) + ")=" + tx,
        "Response(len=" + num(rx.size()) + ")=" + rx,
        "Location=" + location,
        "",
        dashes,
        "Device:",
        "  ID=" + num(ch.dev.id),
        "  Name=" + ch.dev.name,
        "  SN=" + ch.dev.sn,
        "  UID=" + ch.dev.uid,
        "  VrsSoft=" + real(ch.dev.vrsSoft),
        "  VrsHard=" + real(ch.dev.vrsHard),
        "",
        "Link:",
        "  Type=" + num(ch.type),
        "  Port=" + num(ch.port),
        "  USBI=" + num(ch.usbi),
        "  USBS=" + ch.usbs,
        "  USBH=" + num(ch.usbh),
        "",
        dashes,
        "Errors:",
        "  Response=" + ch.response,
        "  RetryCount=" + num(ch.retry),
        "  ErrorCount=" + num(ch.errorCount),
        "  Log=",
    };
    QString text = lines.join(kCrLf) + kCrLf + ch.log + kCrLf;
    lines = QStringList{
        dashes,
        "Trace=",
    };
    text += lines.join(kCrLf) + kCrLf + Hwc_ChannelTraceLog(id) + kCrLf;
    lines = QStringList{
        dashes,
        "Async Packets:",
        "  IsActive=" + flag(ch.isActive),
        "  BuffInNdx=" + num(ch.buffInNdx),
        "  BuffOutNdx=" + num(ch.buffOutNdx),
        "  State=" + num(ch.state),
        "  BlkSizeShort=" + num(ch.blkSizeShort),
        "  BlkSizeLong=" + flag(ch.blkSizeLong),
        "",
        "  PacketCount=" + num(ch.packetsWaiting()),
    };
    // Walks the waiting packets without consuming them. It starts at packetReadNdx and wraps
    // modulo HWC_PACKET_SLOTS, so from the last slot the next one is slot 0. packetReadNdx itself
    // is left unchanged, so the packets can still be read after the dump.
    for (std::int32_t i = 0, at = ch.packetReadNdx; i < ch.packetsWaiting(); ++i, at = (at + 1) % HWC_PACKET_SLOTS) {
        const HwcPacket& p = ch.packets[static_cast<std::size_t>(at)];
        lines << "  PacketReadNdx=" + num(at) << "    TypeID=" + num(p.typeId)
              << "    TextStr=" + QString::fromLatin1(p.textStr) << "    BinLen=" + num(p.binLen);
    }
    lines << "" << dashes << "End of file.";
    return text + lines.join(kCrLf) + kCrLf;
}

} // namespace

// Overwrites CommError.txt in the comm data path with the Latin-1 dump. A failed open or a short
// write only shows a message box, and the path is returned either way.
QString x_WriteCommDump(std::int32_t id, const QString& location, const QString& tx, const QString& rx)
{
    const QString path = x_ComDataPath("CommError.txt");
    QFile file(path);
    const QByteArray bytes = dumpText(id, location, tx, rx).toLatin1();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        bw::ui::message(file.errorString() + kCrLf + path, bw::ui::Buttons::Ok,
                        "Error in Saving Communication Dump File", bw::ui::Icon::Exclamation);
    return path;
}

// Only flags each made channel closed and inactive, without calling Hwc_ChannelClose; ids that
// were never made are skipped.
void Hwc_Initialize()
{
    for (std::int32_t id = 1; id <= HWC_MAX_CHANNELS; ++id) {
        if (!x_ChannelMade(id))
            continue;
        x_Channel(id).open = false;
        x_Channel(id).active = false;
    }
    x_CloseSerialPorts();
    x_FillDeviceTypes();
}

// Clearing active before the close makes Hwc_ChannelAsyncScan return early for the channel. Serial
// ports are closed only after every channel is closed.
void Hwc_Shutdown()
{
    for (std::int32_t id = 1; id <= HWC_MAX_CHANNELS; ++id) {
        if (!x_ChannelMade(id))
            continue;
        x_Channel(id).active = false;
        if (x_Channel(id).open)
            Hwc_ChannelClose(id);
    }
    x_CloseSerialPorts();
}
