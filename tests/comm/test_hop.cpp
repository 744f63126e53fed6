// HOP definition files, commands by name, single reads and writes, HOP groups.

#include "CommFixture.h"

#include <cmath>
#include <limits>

namespace commtest {
namespace {

// Helpers that ask m_HopCommand for the command text of a HOP on an NK-4630 device record.
class HopTest : public CommTest {
protected:
    // Only the device id is set; the other fields keep their defaults.
    HwcDeviceInfo nk4630() const
    {
        HwcDeviceInfo dev;
        dev.id = HWC_DEVICE_NK4630;
        return dev;
    }
    // An empty text means the name is unknown; the numeric flag is discarded.
    QString command(bool write, const QString& name, const QVariant& value = {})
    {
        bool numeric = false;
        return m_HopCommand(nk4630(), write, name, numeric, value);
    }
};

TEST_F(HopTest, DefinitionFileFaultsEndTheProgram)
{
    // Each case writes case.dat, or leaves it absent, and loads it for the generic device; a fault
    // must count one fatal exit and show one Fatal Error message naming the file.
    struct Case {
        const char* name;
        QByteArray content; // empty: no file
        QString message;    // empty: loads
    } cases[] = {
        {"missing", {}, "Invalid file format or file missing."},
        {"1000 HOPs", "[GENERAL]\nNumHops=1000\n[HOPDATA]\nheading\n1,A,B,FLOATING,RW,NO,0,1\n",
         "Invalid file format or file missing."},
        {"999 HOPs, list ended by record 0", "[General]\nNUMHOPS=999\n[HOPDATA]\nheading\n1,A,B,FLOATING,RW,NO,0,1\n0,,,,,,,\n", {}},
        {"record cut short at the end", "[GENERAL]\nNumHops=2\n[HOPDATA]\nheading\n1,A,B,FLOATING,RW,NO,0,1\n2,A,C,FLOATING\n",
         "Input past end of file"},
    };
    // NumHops 1000 is refused, while 999 loads because record 0 ends the list early; a last record
    // with fewer fields than the others fails as reading past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = runtime.comData() + "/case.dat";
        // Removed first so the missing case does not see a file left by an earlier case.
        QFile::remove(path);
        if (!c.content.isEmpty())
            runtime.writeComData("case.dat", c.content);
        // Reset so each case's count starts at zero.
        fatalExits = 0;
        ui.clearMessages();
        m_LoadHopFile(HWC_DEVICE_GENERIC, path);
        if (c.message.isEmpty()) {
            EXPECT_EQ(fatalExits, 0);
            EXPECT_TRUE(ui.messages().empty());
            continue;
        }
        EXPECT_EQ(fatalExits, 1);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, c.message + "\r\nFile:  " + path);
        EXPECT_EQ(ui.messages()[0].title, "Fatal Error");
        EXPECT_EQ(ui.messages()[0].icon, bw::ui::Icon::Exclamation);
    }
}

TEST_F(HopTest, CommandsByName)
{
    // Loads the NK-4630 definition file the runtime provides.
    m_LoadHopFile(HWC_DEVICE_NK4630, runtime.comData() + "/A4630h0200.dat");
    // Writes format 3.0 as 3 and a non-numeric text as 0, write text in quotes with inner quotes
    // doubled, and an unknown name gives an empty command.
    struct Case {
        bool write;
        QString name;
        QVariant value;
        QString command;
    } cases[] = {
        {false, "DSO.TriggerLevel", {}, "?HN2"},
        {false, "system.unitid", {}, "?HS1"},
        {false, "HALEXT.INDEX", {}, "?HN3"}, // written quoted and padded in the file
        {true, "DSO.TriggerLevel", 2.5, ">HN2=2.5"},
        {true, "DSO.TriggerLevel", 3.0, ">HN2=3"},
        {true, "DSO.TriggerLevel", 0.1, ">HN2=0.1"},
        {true, "DSO.TriggerLevel", QString("-4"), ">HN2=-4"},
        {true, "DSO.TriggerLevel", QString("abc"), ">HN2=0"},
        {true, "Inst.Name", QString("say \"hi\""), ">HS5=\"say \"\"hi\"\"\""},
        {false, "DSO.Nothing", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command(c.write, c.name, c.value), c.command) << c.name.toStdString();
}

// Numbers from the definition file, from the unit and from the models that a
// single cannot hold: the nearest single, never an undefined conversion.
TEST_F(HopTest, NumbersBeyondASingle)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    runtime.writeComData("A4630h0200.dat", "[GENERAL]\r\nNumHops=4\r\n[HOPDATA]\r\nheading\r\n"
                                           "1,A,Huge,FLOATING,RW,NO,-1e308,1e308\r\n"
                                           "2,A,NotNumbers,FLOATING,RW,NO,nan,inf\r\n"
                                           "3,A,Empty,FLOATING,RW,NO,,\r\n"
                                           "4,A,Tiny,FLOATING,RW,NO,1e-300,-1e-300\r\n");
    m_LoadHopFile(HWC_DEVICE_NK4630, runtime.comData() + "/A4630h0200.dat");
    // hops holds one entry ahead of the four file records, hence five entries and the i + 1 below.
    const std::vector<HwcHop>& hops = x_DeviceType(HWC_DEVICE_NK4630).hops;
    ASSERT_EQ(hops.size(), 5u);
    // ±1e308 becomes the largest single; nan, inf, the empty fields and 1e-300 all become 0.
    const std::pair<float, float> ranges[] = {{-kMax, kMax}, {0, 0}, {0, 0}, {0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hops[i + 1].minimum, ranges[i].first) << i + 1;
        EXPECT_EQ(hops[i + 1].maximum, ranges[i].second) << i + 1;
    }

    auto unit = Peer::usb(runtime, "SN110001");
    // One group request for six reads, answered with one line of six fields, one of them empty and
    // one 1e999.
    unit->script({{"?HN1:?HN2:?HN3:?HN4:?HN1:?HN1", "1e308:-1e308:nan:inf::1e999\r"}});
    const std::int32_t id = openActive("SN110001");
    QVariant unused;
    for (const char* name : {"A.Huge", "A.NotNumbers", "A.Empty", "A.Tiny", "A.Huge", "A.Huge"})
        Hwc_DeviceGetHop(unused, id, name, true);
    QVariantList results;
    Hwc_DeviceHopRelease(id, results, "OK");
    // Each field becomes a single: ±1e308 gives ±kMax, while nan, inf, the empty field and 1e999
    // give 0.
    EXPECT_EQ(results, QVariantList({kMax, -kMax, 0.0f, 0.0f, 0.0f, 0.0f, QVariant()}));
    EXPECT_TRUE(unit->mismatches().isEmpty()) << unit->mismatches().join(";").toStdString();

    // What a model hands over to write: a number beyond a single is sent as the
    // largest single, what is not a number as 0.
    const QString huge = command(true, "A.Huge", 1e308);
    EXPECT_TRUE(huge.startsWith(">HN1=3402823")) << huge.toStdString();
    // The largest single written out in full has 39 digits; mid(5) skips ">HN1=".
    EXPECT_EQ(huge.mid(5).size(), 39) << huge.toStdString();   // all digits, no exponent
    EXPECT_TRUE(command(true, "A.Huge", -1e308).startsWith(">HN1=-3402823"));
    EXPECT_EQ(command(true, "A.Huge", std::nan("")), ">HN1=0");
    EXPECT_EQ(command(true, "A.Huge", QString("")), ">HN1=0");
}

TEST_F(HopTest, RecordNumberedZeroStopsLoading)
{
    // Record 0 comes second, so loading ends after RunStop, and State and HSpan are unknown.
    runtime.writeComData("A4630h0200.dat", "[GENERAL]\r\nNumHops=3\r\n[HOPDATA]\r\nheading\r\n"
                                           "1,DSO,RunStop,FLOATING,RW,NO,0,1\r\n0,DSO,State,FLOATING,RW,NO,0,1\r\n"
                                           "3,DSO,HSpan,FLOATING,RW,NO,0,1\r\n");
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001");
    EXPECT_EQ(command(false, "DSO.RunStop"), "?HN1");
    EXPECT_EQ(command(false, "DSO.HSpan"), "");
    // The value is left as it was when the name is unknown.
    QVariant value = 7;
    Hwc_DeviceGetHop(value, id, "DSO.HSpan", false);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(stripTimes(Hwc_ChannelErrorLog(id)), "m_HopGet:  Unknown HOP name:  HopName=DSO.HSpan\r\n");
    Hwc_DeviceSetHop(id, "DSO.State", 1, false);
    // One error each for the unknown HSpan read and the unknown State write.
    EXPECT_EQ(x_Channel(id).errorCount, 2);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, "Internal program error:  invalid device command\r\nChannel=1  HopName=DSO.HSpan");
    EXPECT_EQ(ui.messages()[0].title, "Error");
    // Neither unknown name sends anything.
    EXPECT_TRUE(unit->received().isEmpty());
}

TEST_F(HopTest, SingleReadsAndWrites)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // Scripted replies: a number followed by junk, and a string with a doubled quote.
    unit->script({{"?HN2", "2.5e1xyz\r"}, {"?HS5", "\"A\"\"B\"\r"}, {">HN2=3", "OK\r"}, {">HS5=\"Q\"", "OK\r"}});
    const std::int32_t id = openActive("SN110001");
    QVariant value;
    Hwc_DeviceGetHop(value, id, "DSO.TriggerLevel", false);
    // Only the leading number is taken: 2.5e1 gives 25.
    EXPECT_EQ(value, QVariant(25.0));
    Hwc_DeviceGetHop(value, id, "Inst.Name", false);
    // A single read returns the string as the unit sent it, quotes included.
    EXPECT_EQ(value, QVariant(QString("\"A\"\"B\"")));
    Hwc_DeviceSetHop(id, "DSO.TriggerLevel", 3.0, false);
    Hwc_DeviceSetHop(id, "Inst.Name", QString("Q"), false);
    EXPECT_TRUE(unit->scriptDone());
    EXPECT_TRUE(unit->mismatches().isEmpty()) << unit->mismatches().join(";").toStdString();
    EXPECT_TRUE(x_Channel(id).active);
    EXPECT_EQ(Hwc_ChannelErrorLog(id), "");
}

TEST_F(HopTest, GroupOfReadsAndWrites)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // The four known HOPs go out as one colon-joined line; spaces around the reply's fields are
    // allowed.
    unit->script({{"?HN2:?HN4:?HS5:>HN6=12", "1.5 : 2:\"AB\":OK\r"}});
    const std::int32_t id = openActive("SN110001");
    QVariant unused;
    Hwc_DeviceGetHop(unused, id, "DSO.TriggerLevel", true);
    Hwc_DeviceGetHop(unused, id, "HALEXT.FLOAT", true);
    Hwc_DeviceGetHop(unused, id, "Inst.Name", true);
    Hwc_DeviceGetHop(unused, id, "Nope.Nope", true); // reported, and the group is one shorter
    Hwc_DeviceSetHop(id, "Xfer.Ack", 12, true);
    // Queued HOPs are sent only on release.
    EXPECT_TRUE(unit->received().isEmpty());
    QVariantList results;
    Hwc_DeviceHopRelease(id, results, "OK");
    ASSERT_EQ(results.size(), 5);
    // Group numbers come back as singles, unlike the double of a single read.
    EXPECT_EQ(results[0], QVariant(1.5f));
    EXPECT_EQ(results[1], QVariant(2.0f));
    // Quotes are removed in group results.
    EXPECT_EQ(results[2], QVariant(QString("AB")));
    // The unknown name keeps its place as an invalid value.
    EXPECT_FALSE(results[3].isValid());
    EXPECT_TRUE(unit->mismatches().isEmpty()) << unit->mismatches().join(";").toStdString();
    // Release empties the group.
    EXPECT_EQ(x_Channel(id).hopCount, 0);
    EXPECT_TRUE(x_Channel(id).active);
}

TEST_F(HopTest, GroupFailures)
{
    // Per case: the settings, the reply to every send, the answer expected for the write, how many
    // sends, the log and how many prompts. RETRY=1 sends the group twice and RETRY=0 once; a colon
    // inside a quoted text counts as an extra field, and NO differs from the expected OK.
    struct Case {
        const char* name;
        QString settings;
        QByteArray reply;
        QString expectedWrite;
        int sends;
        QString log;
        int prompts;
    } cases[] = {
        {"too few answers, sent again after a flush", "RETRY=1\r\nFLUSHDELAY=5", "1:2\r", "", 2,
         "m_HopRelease:  ERROR - Incorrect number of responses\r\n    TX=?HN2:?HN4:>HN6=1\r\n    RX=1:2\r\n"
         "Flush 0 from the buffer.\r\n"
         "m_HopRelease:  ERROR - Incorrect number of responses\r\n    TX=?HN2:?HN4:>HN6=1\r\n    RX=1:2\r\n",
         1},
        {"a text with a colon splits into an extra field", "RETRY=0\r\nERRORMSG=0", "1:2:\"a:b\"\r", "", 1,
         "m_HopRelease:  ERROR - Incorrect number of responses\r\n    TX=?HN2:?HN4:>HN6=1\r\n    RX=1:2:\"a:b\"\r\n",
         0},
        {"a refused write", "RETRY=1", "1:2:NO\r", "OK", 2,
         "m_HopRelease:  ERROR - Invalid response\r\n    TX=?HN2:?HN4:>HN6=1\r\n    RX=1:2:NO\r\n"
         "m_HopRelease:  ERROR - Invalid response\r\n    TX=?HN2:?HN4:>HN6=1\r\n    RX=1:2:NO\r\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = Peer::usb(runtime, "SN110001");
        // Every send, a retry included, gets the same reply.
        unit->setResponder([&](const QByteArray&) { return Step{{}, c.reply}; });
        const std::int32_t id = openActive("SN110001", c.settings);
        ui.clearMessages();
        QVariant unused;
        Hwc_DeviceGetHop(unused, id, "DSO.TriggerLevel", true);
        Hwc_DeviceGetHop(unused, id, "HALEXT.FLOAT", true);
        Hwc_DeviceSetHop(id, "Xfer.Ack", 1, true);
        QVariantList results;
        Hwc_DeviceHopRelease(id, results, c.expectedWrite);
        EXPECT_EQ(unit->received().size(), c.sends);
        EXPECT_EQ(stripTimes(Hwc_ChannelErrorLog(id)), c.log);
        // Each failure leaves the channel inactive and the group empty.
        EXPECT_FALSE(x_Channel(id).active);
        EXPECT_EQ(static_cast<int>(ui.messages().size()), c.prompts);
        EXPECT_EQ(x_Channel(id).hopCount, 0);
        Hwc_ChannelClose(id);
    }
}

} // namespace
} // namespace commtest
