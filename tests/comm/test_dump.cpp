// Start-up, shutdown and the communication dump written at the reconnect prompt.

#include "CommFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace commtest {
namespace {

class DumpTest : public CommTest {};

TEST_F(DumpTest, DumpLayout)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // ?HN2 and ?HN3 get the error replies Err=505 and Err=506, so each of the two sends below
    // fails once.
    unit->script({{"?HN2", "Err=505\r"}, {"?HN3", "Err=506\r"}});
    const std::int32_t id = openActive("SN110001", "RETRY=0");
    // Five bytes with an explicit length, listed in the dump as packet type 7 with text hi.
    unit->send(QByteArray("\x1b\x07hi\x03", 5));
    // Gives the packet time to arrive before the failing send writes the dump.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QString rx;
    Hwc_ChannelSendText(id, "?HN2", true, rx, false); // fails: the prompt writes the dump, answered No
    ASSERT_EQ(ui.messages().size(), 1u);

    QFile file(runtime.comData() + "/CommError.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    const QString dashes(40, '-');
    const HwcChannel& ch = x_Channel(id);
    // Port and USB handle vary from run to run, so they are taken from the channel, and both logs
    // come from the channel's own accessors.
    const QString expected =
        "Communication State:  DATE\r\n" + dashes + "\r\n\r\n"
        "Channel ID= 1 \r\n"
        "Sending (len= 4 )=?HN2\r\n"
        "Response(len= 7 )=Err=505\r\n"
        "Location=p_SendText()\r\n\r\n" + dashes + "\r\n"
        "Device:\r\n  ID= 3 \r\n  Name=(unknown)\r\n  SN=(unknown)\r\n  UID=(unknown)\r\n  VrsSoft= 0 \r\n  VrsHard= 0 \r\n\r\n"
        "Link:\r\n  Type= 2 \r\n  Port= " + QString::number(ch.port) + " \r\n"
        "  USBI= 0 \r\n  USBS=SN110001\r\n  USBH= " + QString::number(ch.usbh) + " \r\n\r\n"
        + dashes + "\r\nErrors:\r\n  Response=Err=\r\n  RetryCount= 0 \r\n  ErrorCount= 1 \r\n  Log=\r\n"
        + Hwc_ChannelErrorLog(id) + "\r\n"
        + dashes + "\r\nTrace=\r\n" + Hwc_ChannelTraceLog(id) + "\r\n"
        + dashes + "\r\nAsync Packets:\r\n  IsActive=True\r\n  BuffInNdx= 8 \r\n  BuffOutNdx= 8 \r\n  State= 0 \r\n"
        "  BlkSizeShort= 0 \r\n  BlkSizeLong=False\r\n\r\n"
        "  PacketCount= 1 \r\n  PacketReadNdx= 0 \r\n    TypeID= 7 \r\n    TextStr=hi\r\n    BinLen= 0 \r\n"
        "\r\n" + dashes + "\r\nEnd of file.\r\n";
    // The time stamp is a capitalised three-letter word, two digits and four digits joined by
    // dashes, then a clock time.
    static const QRegularExpression date("^Communication State:  [A-Z][a-z]{2}-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d");
    ASSERT_TRUE(date.match(text).hasMatch()) << text.left(60).toStdString();
    // Only the time stamp is replaced; everything else must match exactly.
    EXPECT_EQ(QString(text).replace(date, "Communication State:  DATE"), expected);

    // A second prompt replaces the dump; with no packet waiting none is listed.
    std::int32_t type, count;
    QString packetText;
    QByteArray data;
    // Reading the packet empties the queue, so the second dump lists none.
    Hwc_ChannelAsyncRead(id, type, packetText, count, data);
    // The No answer left the channel inactive; it must be active again to send.
    x_Channel(id).active = true;
    Hwc_ChannelSendText(id, "?HN3", true, rx, false);
    ASSERT_EQ(ui.messages().size(), 2u);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString second = QString::fromLatin1(file.readAll());
    // One header only: the new dump overwrites the file instead of appending to it.
    EXPECT_EQ(second.count("Communication State:"), 1);
    EXPECT_TRUE(second.contains("\r\nResponse(len= 7 )=Err=506\r\n"));
    EXPECT_TRUE(second.endsWith("  BlkSizeLong=False\r\n\r\n  PacketCount= 0 \r\n\r\n" + dashes + "\r\nEnd of file.\r\n"));
}

TEST_F(DumpTest, ShutdownClosesEveryChannel)
{
    auto unit = Peer::usb(runtime, "SN110001");
    auto other = Peer::usb(runtime, "SN110002");
    const std::int32_t a = openActive("SN110001");
    const std::int32_t b = openActive("SN110002");
    Hwc_Shutdown();
    for (std::int32_t id : {a, b}) {
        EXPECT_FALSE(x_Channel(id).open);
        EXPECT_FALSE(x_Channel(id).active);
    }
    // The devices are free again: a new channel takes the first slot.
    EXPECT_EQ(openUsb("SN110001"), 1);
}

} // namespace
} // namespace commtest
