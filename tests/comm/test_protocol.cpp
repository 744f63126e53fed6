// Text protocol: responses judged, retries, flushes, trace and error log, the
// refusal on an inactive channel, the reconnect prompt.

#include "CommFixture.h"

#include <QFile>

namespace commtest {
namespace {

// An empty subclass that only names the test group.
class ProtocolTest : public CommTest {};

// The error log without its clock times, as lines.
QStringList logLines(std::int32_t id)
{
    // stripTimes removes the clock times, and SkipEmptyParts drops the empty piece after the final
    // CRLF.
    return stripTimes(Hwc_ChannelErrorLog(id)).split(kCrLf, Qt::SkipEmptyParts);
}

// The newest trace entries (without tick texts), newest last.
QStringList lastTrace(std::int32_t id, int count)
{
    const QStringList lines = stripTimes(Hwc_ChannelTraceLog(id)).split(kCrLf, Qt::SkipEmptyParts);
    // mid takes the last count entries, oldest first; a count of 0 gives an empty list.
    return lines.mid(lines.size() - count);
}

TEST_F(ProtocolTest, ResponsesAreJudgedRetriedAndLogged)
{
    struct Case {
        const char* name;
        QString settings;
        QString command;
        bool exact;
        // The responder sends this same reply to every attempt, so a failing case makes RETRY + 1
        // attempts. For example, RETRY=2 gives 3 attempts.
        QByteArray reply;        // sent once per attempt
        int attempts;
        QStringList trace;       // newest entries
        QStringList log;
        bool active;
        QString rx;
    } cases[] = {
        {"exact write", "", ">HN2=3", true, "OK\r", 1, {"TX=>HN2=3  RX=OK  (EXPECTED)"}, {}, true, "OK"},
        {"plain read", "", "?HN2", false, "2.5\r", 1, {"TX=?HN2  RX=2.5"}, {}, true, "2.5"},
        {"error response, two retries", "RETRY=2\r\nFLUSHDELAY=5", "?HN2", false, "Err=505\r", 3,
         {"TX=?HN2  RX=ERROR:  GOT ERROR RESPONSE", "TX=?HN2  RX=ERROR:  GOT ERROR RESPONSE",
          "TX=?HN2  RX=ERROR:  GOT ERROR RESPONSE"},
         {"p_SendText:  Error Response:  TX=?HN2  RX=Err=505", "Flush 0 from the buffer.",
          "p_SendText:  Error Response:  TX=?HN2  RX=Err=505", "Flush 0 from the buffer.",
          "p_SendText:  Error Response:  TX=?HN2  RX=Err=505", "Flush 0 from the buffer."},
         false, "Err=505"},
        {"error responses off", "ERRORRESPONSE=", "?HN2", false, "Err=505\r", 1, {"TX=?HN2  RX=Err=505"}, {}, true,
         "Err=505"},
        {"wrong response", "RETRY=1", ">HN2=3", true, "NO\r", 2,
         {"TX=>HN2=3  RX=ERROR:  WRONG RESPONSE", "TX=>HN2=3  RX=ERROR:  WRONG RESPONSE"},
         {"p_SendText:  Bad Response:  TX=>HN2=3  RX=NO  WANT=OK",
          "p_SendText:  Bad Response:  TX=>HN2=3  RX=NO  WANT=OK"},
         false, "NO"},
        {"time-out", "RETRY=0\r\nRXTIMEOUT=150", "?HN2", false, "", 1, {"TX=?HN2  RX=ERROR:  RX TIMEOUT"},
         {"p_SendText:  RX TIMEOUT  TX=?HN2"}, false, ""},
    };
    // Each case sets up a fresh unit and opens its own channel, then closes it at the end, so
    // counts and logs do not carry over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = Peer::usb(runtime, "SN110001");
        // The command sent is ignored, so each attempt gets the same reply. An empty reply means
        // the unit stays silent, which produces the time-out case.
        unit->setResponder([&](const QByteArray&) { return Step{{}, c.reply}; });
        const std::int32_t id = openActive("SN110001", c.settings);
        ASSERT_GT(id, 0);
        // Earlier messages are cleared so the prompt count below covers this case alone.
        ui.clearMessages();
        // With exact set, rx goes in holding the wanted reply "OK". That is why the wrong-response
        // log reads "WANT=OK".
        QString rx = c.exact ? "OK" : "";
        Hwc_ChannelSendText(id, c.command, true, rx, c.exact);
        EXPECT_EQ(rx, c.rx);
        // The unit's received list counts the commands that actually reached it, one per attempt.
        EXPECT_EQ(unit->received().size(), c.attempts);
        EXPECT_EQ(lastTrace(id, c.trace.size()), c.trace);
        EXPECT_EQ(logLines(id), c.log);
        EXPECT_EQ(x_Channel(id).active, c.active);
        // Every failure is counted, flushes are not.
        EXPECT_EQ(x_Channel(id).errorCount, c.active ? 0 : c.attempts);
        // The reconnect prompt comes once, when the channel has failed.
        ASSERT_EQ(ui.messages().size(), c.active ? 0u : 1u);
        if (!c.active)
            EXPECT_EQ(ui.messages()[0].title, "Communication Errors");
        Hwc_ChannelClose(id);
    }
}

TEST_F(ProtocolTest, NoWaitLeavesTheReceiveRingAlone)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001");
    // Stray text is placed in front of the no-wait command.
    unit->send("stray\r");
    QString rx = "kept";
    // With wait false, rx keeps its old value and the trace records "no wait". Afterwards the ring
    // reports nothing waiting.
    Hwc_ChannelSendText(id, ">HN11=1", false, rx, false);
    EXPECT_EQ(rx, "kept");
    EXPECT_EQ(lastTrace(id, 1), QStringList{"TX=>HN11=1  RX=no wait"});
    EXPECT_EQ(x_Channel(id).ringWaiting(), 0);
}

TEST_F(ProtocolTest, InactiveChannelLeavesOneRefusalEntry)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // openUsb opens the channel without making it active, so every send is refused.
    const std::int32_t id = openUsb("SN110001"); // open, not initialised
    QString rx;
    for (int i = 0; i < 3; ++i)
        Hwc_ChannelSendText(id, "?HN2", true, rx, false);
    const QStringList trace = stripTimes(Hwc_ChannelTraceLog(id)).split(kCrLf, Qt::SkipEmptyParts);
    // The 101-entry trace ring holds one refusal and 100 empty entries, so three refused sends log
    // only once. None of them reaches the unit.
    EXPECT_EQ(trace.count("TX=ERROR:  Channel not open or active [p_SendText()]  RX=n/a"), 1);
    EXPECT_EQ(trace.count("TX=  RX="), 100);
    EXPECT_TRUE(unit->received().isEmpty());
}

TEST_F(ProtocolTest, TraceRingStartsWithTheOldestSurvivingEntry)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001");
    QString rx;
    // 105 entries go into the 101-entry ring, so C0 to C3 are overwritten; the oldest left is C4
    // and the newest is C104.
    for (int i = 0; i < 105; ++i)
        Hwc_ChannelSendText(id, "C" + QString::number(i), false, rx, false);
    const QStringList trace = stripTimes(Hwc_ChannelTraceLog(id)).split(kCrLf, Qt::SkipEmptyParts);
    ASSERT_EQ(trace.size(), 101);
    EXPECT_EQ(trace.first(), "TX=C4  RX=no wait");
    EXPECT_EQ(trace.last(), "TX=C104  RX=no wait");
    // Each entry carries the tick text.
    EXPECT_TRUE(QRegularExpression("^TX=C104:\\d{3} \\d{3} \\d{3} \\d{3}  RX=no wait$")
                    .match(Hwc_ChannelTraceLog(id).split(kCrLf)[100])
                    .hasMatch());
    // Ids 0 and 11 both fall outside the 1 to 10 range.
    EXPECT_EQ(Hwc_ChannelTraceLog(0), "(Invalid Channel ID Specified)");
    EXPECT_EQ(Hwc_ChannelErrorLog(11), "(Invalid Channel ID Specified)");
}

TEST_F(ProtocolTest, PacketDuringAWaitIsTracedAfterTheCommand)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // A text packet of type 5 (ESC, type, text, ETX) arrives ahead of the answer "2\r".
    unit->script({{"?HN2", QByteArray("\x1b\x05hi\x03", 5) + "2\r"}});
    const std::int32_t id = openActive("SN110001");
    QString rx;
    Hwc_ChannelSendText(id, "?HN2", true, rx, false);
    EXPECT_EQ(rx, "2");
    // The packet arrived first, but its entry is traced after the command's entry.
    EXPECT_EQ(lastTrace(id, 2), QStringList({"TX=?HN2  RX=2", "TX=n/a  RX=Async:  Type=5  Text=hi  #Bytes=0"}));
}

TEST_F(ProtocolTest, UnplugDuringACommandAndReconnectAtThePrompt)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // The expectations below show that the first "?HN2" gets no answer and the link breaks. After
    // the reconnect, the second "?HN2" is answered with "4".
    unit->script({{"?HN2", {}, true}, {"?HN2", "4\r"}});
    const std::int32_t id = openActive("SN110001", "RETRY=0\r\nRXTIMEOUT=1000\r\nFLUSHDELAY=5");
    // The queued Yes answers the reconnect prompt, so the command runs again on the new
    // connection.
    ui.queueAnswer(bw::ui::Answer::Yes);
    QString rx;
    Hwc_ChannelSendText(id, "?HN2", true, rx, false);
    EXPECT_EQ(rx, "4");
    EXPECT_TRUE(x_Channel(id).active);
    EXPECT_TRUE(x_Channel(id).open);
    // Two connections are counted: the original one and the reconnect.
    EXPECT_EQ(unit->connections(), 2);
    EXPECT_TRUE(unit->mismatches().isEmpty());
    const QStringList log = logLines(id);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], "p_SendText:  u_GetRxText: Error in [FT-GETQUEUESTATUS:4] [z_RxMulti_USB] [x_AsyncDataScan]  "
                      "TX=?HN2");
    EXPECT_EQ(lastTrace(id, 2), QStringList({"TX=?HN2  RX=ERROR:  RX TIMEOUT", "TX=?HN2  RX=4"}));
    ASSERT_EQ(ui.messages().size(), 1u);
    const bw::ui::Message& prompt = ui.messages()[0];
    EXPECT_EQ(prompt.buttons, bw::ui::Buttons::YesNo);
    EXPECT_EQ(prompt.icon, bw::ui::Icon::Exclamation);
    EXPECT_EQ(prompt.text, "Errors have been detected during data exchange with:\r\n(unknown) ((unknown))\r\n\r\n"
                           "All communication has been halted.    Do you wish to try to re-connect?\r\n\r\n\r\n"
                           "(error log file written to:  " + runtime.comData() + "/CommError.txt)");
}

TEST_F(ProtocolTest, ReconnectFailsWhenTheUnitIsGone)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001", "RETRY=0\r\nRXTIMEOUT=300");
    // The unit leaves the bus altogether, so the write fails and the reconnect cannot find it.
    unit->unplug(); // off the bus altogether
    ui.queueAnswer(bw::ui::Answer::Yes);
    QString rx;
    Hwc_ChannelSendText(id, "?HN2", true, rx, false);
    EXPECT_FALSE(x_Channel(id).active);
    EXPECT_FALSE(x_Channel(id).open);
    // value(0) gives an empty string if the log is empty, so the check fails cleanly rather than
    // indexing past the end.
    EXPECT_EQ(logLines(id).value(0), "p_SendText:  Send Error=Error in [FT-WRITE:4]");
    // Two messages appear: the reconnect prompt, then the notice that the unit could not be found.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text, "Can not find (unknown) on USB port.  Unable to re-connect.");
    EXPECT_EQ(ui.messages()[1].title, "Communication Errors");
}

TEST_F(ProtocolTest, ScanOfAVanishedUnitStopsTheChannel)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001");
    unit->unplug();
    // The scan hits the unit that has gone. It logs under its own name, stops the channel and
    // writes the dump file checked below.
    Hwc_ChannelAsyncScan(id);
    EXPECT_EQ(logLines(id), QStringList{"Hwc_ChannelAsyncScan: Error in [FT-GETQUEUESTATUS:4] [z_RxMulti_USB] "
                                        "[x_AsyncDataScan]"});
    EXPECT_FALSE(x_Channel(id).active);
    ASSERT_EQ(ui.messages().size(), 1u); // the reconnect prompt, answered No
    QFile dump(runtime.comData() + "/CommError.txt");
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dump.readAll().contains("\r\nLocation=Hwc_ChannelAsyncScan()\r\n"));
    // The channel is inactive now, so this scan adds no message.
    Hwc_ChannelAsyncScan(id); // inactive: nothing more happens
    EXPECT_EQ(ui.messages().size(), 1u);
}

} // namespace
} // namespace commtest
