// Device initialisation over USB and RS-232, mode change, reset and restart,
// program control and status.

#include "CommFixture.h"

#include <QFile>

namespace commtest {
namespace {

class DeviceTest : public CommTest {};

// The text Hwc_DeviceInfo hands back for the fake unit in mode 2, one KEY=value pair per
// CRLF-separated line; the USB test swaps the MODE value for each pass.
const QString kInfoMode2 = "TYPE=3\r\nNAME=Bench unit\r\nSN=SN110001\r\nUID=0123456789ABCDEF\r\nVRSSOFT=1.02\r\n"
                           "VRSHARD=1.50\r\nOPTSOFT=0\r\nOPTHARD=7\r\nMODE=2";

// Tells whether the definition data loaded for the NK-4630 has a HOP of that name: m_HopCommand
// returns an empty read command for an unknown name. The numeric flag it sets is not used.
bool knows(const QString& hopName)
{
    HwcDeviceInfo dev;
    dev.id = HWC_DEVICE_NK4630;
    bool numeric = false;
    return !m_HopCommand(dev, false, hopName, numeric).isEmpty();
}

TEST_F(DeviceTest, UsbInitialisationIdentifiesTheUnit)
{
    // Mode 2 first, then 1, so the second pass shows that initialisation loads the definition file
    // of the mode the unit reports rather than keeping the one loaded before.
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        FakeUnit fake;
        fake.mode = mode;
        auto unit = Peer::usb(runtime, "SN110001");
        unit->setResponder(fake.responder());
        // RXTIMEOUT=500 is the channel's own timeout, checked below to be back in place once
        // initialisation is done.
        const std::int32_t id = openUsb("SN110001", "RETRY=2\r\nRXTIMEOUT=500\r\nFLUSHDELAY=250");
        unit->send("\x1b\x05stale\x03"); // a packet received during identification is not delivered
        // Preset to a non-empty text so the check below shows that a successful initialisation
        // clears it.
        QString error = "x";
        ASSERT_TRUE(Hwc_DeviceInitComm(id, error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(unit->received(), kInitCommands);
        QString info;
        Hwc_DeviceInfo(id, info);
        EXPECT_EQ(info, QString(kInfoMode2).replace("MODE=2", "MODE=" + QString::number(mode)));
        EXPECT_TRUE(x_Channel(id).active);
        EXPECT_EQ(x_Channel(id).rxTimeout, 500); // restored after initialisation
        EXPECT_TRUE(x_Channel(id).flushEnabled);
        EXPECT_EQ(Hwc_ChannelAsyncCount(id), 0);
        EXPECT_EQ(knows("Mode2.Only"), mode == 2); // the definition file of the unit's mode
        // Closing the channel lets the next pass open the unit again.
        Hwc_ChannelClose(id);
    }
}

TEST_F(DeviceTest, InitialisationFailures)
{
    // Each case sets the model text and unit ID the fake reports, and the error initialisation
    // must return. A model text without a bracketed version reads as version 0.00; a different
    // model number or a four-character unit ID each fail with their own message.
    struct Case {
        const char* name;
        QString model;
        QByteArray uid;
        QString error;
    } cases[] = {
        {"no version", "NK-4630 Monitor (2)", "\"0123456789ABCDEF\"",
         "NK-4630 Software version 0.00 is not supported by this application.  Please upgrade to the latest version available."},
        {"another model", "NK-2950 [1.00] (2)", "\"0123456789ABCDEF\"",
         "Unable to confirm connection to NK-4630.  Invalid model number returned."},
        {"short unit ID", "NK-4630 [1.02] (2)", "\"0123\"", "Unable to establish communications with NK-4630."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUnit fake;
        fake.model = c.model;
        fake.uid = c.uid;
        auto unit = Peer::usb(runtime, "SN110001");
        unit->setResponder(fake.responder());
        const std::int32_t id = openUsb("SN110001");
        QString error;
        EXPECT_FALSE(Hwc_DeviceInitComm(id, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(x_Channel(id).active);
        // Initialisation failures come back only through the error text; no message box is shown.
        EXPECT_TRUE(ui.messages().empty());
        Hwc_ChannelClose(id);
    }
    QString error;
    // Id 12 is refused as invalid, while id 3 is accepted as an id but was never opened, so each
    // gets its own message.
    EXPECT_FALSE(Hwc_DeviceInitComm(12, error));
    EXPECT_EQ(error, "Invalid communication channel ID specified: 12");
    EXPECT_FALSE(Hwc_DeviceInitComm(3, error));
    EXPECT_EQ(error, "The specified communications channel has not been opened: 3");
}

TEST_F(DeviceTest, SerialInitialisationNegotiatesTheBaudRate)
{
    FakeUnit fake;
    // A unit on serial port 1, opened below with PORT=1.
    auto unit = Peer::rs232(runtime, 1);
    unit->setResponder(fake.responder());
    QString error;
    const std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_RS232, "PORT=1\r\nRETRY=0", error);
    // The first open channel gets id 1.
    ASSERT_EQ(id, 1) << error.toStdString();
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    // Built from the USB sequence: its second command becomes the baud switch >HN27=4, and ?HS1 is
    // inserted before everything and again right after the switch, so {a, b, c} becomes {?HS1, a,
    // >HN27=4, ?HS1, c}.
    QStringList expected = kInitCommands;
    expected.replace(1, ">HN27=4");
    expected.insert(0, "?HS1");
    expected.insert(3, "?HS1");
    EXPECT_EQ(unit->received(), expected);
    EXPECT_EQ(x_Channel(id).format, "115200,n,8,1"); // the channel's own setting is kept
    QString info;
    Hwc_DeviceInfo(id, info);
    EXPECT_EQ(info, kInfoMode2);
}

TEST_F(DeviceTest, SerialUnitThatDoesNotComeBackAfterTheSwitch)
{
    FakeUnit fake;
    auto unit = Peer::rs232(runtime, 1);
    // True between a >HN27= switch and the next ?HS1; the fake answers ?HS1 only while this is
    // false.
    bool switched = false;
    unit->setResponder([&](const QByteArray& line) -> std::optional<Step> {
        if (line.startsWith(">HN27="))
            switched = true;
        if (line == "?HS1" && !switched)
            return Step{{}, fake.uid + "\r"};
        if (line == "?HS1")
            switched = false; // silent at 115200; the next attempt starts over at 9600
        return std::nullopt;
    });
    QString error;
    const std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_RS232, "PORT=1\r\nRETRY=0", error);
    ASSERT_EQ(id, 1);
    EXPECT_FALSE(Hwc_DeviceInitComm(id, error));
    EXPECT_EQ(error, "Unable to negotiate baud rate with NK-4630.");
    // One attempt is two ?HS1 checks, the switch and the unanswered ?HS1; the unit sees exactly
    // two attempts before the error.
    const QStringList attempt{"?HS1", "?HS1", ">HN27=4", "?HS1"};
    EXPECT_EQ(unit->received(), attempt + attempt);
}

TEST_F(DeviceTest, ModeChangeClosesAndReopensTheLink)
{
    FakeUnit fake;
    fake.mode = 1;
    auto unit = Peer::usb(runtime, "SN110001");
    unit->setResponder(fake.responder());
    const std::int32_t id = openUsb("SN110001");
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error));
    EXPECT_TRUE(Hwc_DeviceSetMode(id, 1, error)); // already there: nothing sent
    // An unchanged size means SetMode sent nothing beyond initialisation.
    EXPECT_EQ(unit->received().size(), kInitCommands.size());

    ASSERT_TRUE(Hwc_DeviceSetMode(id, 2, error)) << error.toStdString();
    EXPECT_EQ(x_Channel(id).dev.mode, 2);
    EXPECT_TRUE(x_Channel(id).active);
    // Three connections, matching the three runs of kInitCommands in the expected sequence below.
    EXPECT_EQ(unit->connections(), 3);
    // First initialisation, then the mode change commands ending in PS1F6, a fresh initialisation,
    // then >HN3=1, ?HN4 and >HN11=1, followed by a third initialisation.
    const QStringList expected = kInitCommands + QStringList{"PX0", ">HN3=0", ">HN4=1", "PS1F6"} + kInitCommands
                                 + QStringList{">HN3=1", "?HN4", ">HN11=1"} + kInitCommands;
    EXPECT_EQ(unit->received(), expected);
    // After the change the mode 2 definition file is loaded.
    EXPECT_TRUE(knows("Mode2.Only"));

    EXPECT_FALSE(Hwc_DeviceSetMode(id, 0, error));
    EXPECT_EQ(error, "Invalid device mode specified:  0");
    // Clearing active by hand reaches the guard that refuses a channel that is not active.
    x_Channel(id).active = false;
    EXPECT_FALSE(Hwc_DeviceSetMode(id, 1, error));
    EXPECT_EQ(error, "Communications channel is either not open or not active.");
}

TEST_F(DeviceTest, ModeChangeReportsAUnitThatStaysAway)
{
    FakeUnit fake;
    fake.mode = 1;
    auto unit = Peer::usb(runtime, "SN110001");
    unit->setResponder(fake.responder());
    const std::int32_t id = openUsb("SN110001");
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error));
    // Polls every millisecond until PS1F6 has arrived, then unplugs the unit so the reopening
    // after it cannot find the device.
    std::thread watcher([&] {
        while (!unit->received().contains("PS1F6"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unit->unplug();
    });
    EXPECT_FALSE(Hwc_DeviceSetMode(id, 2, error));
    // Joined before the checks so the watcher never outlives the unit it uses.
    watcher.join();
    EXPECT_EQ(error, "Unable to re-open communications.  Can not find USB device with serial number of SN110001");
    // The failed reopening leaves the channel closed, not only inactive.
    EXPECT_FALSE(x_Channel(id).open);
}

TEST_F(DeviceTest, ProgramControlCommands)
{
    // 300 characters go out as PL lines of at most 128 each: 128 + 128 + 44.
    const QString program300 = QString(300, 'p');
    // Read by the file case below; the none.txt case names a file that does not exist.
    runtime.writeComData("prog.txt", "LINE1\r\nLINE2\r\n");
    // Action 1 sends PS<process>, then F<start>, or M when start is 0 or 40000; action 6 sends PC,
    // or PA<offset> when the offset is non-zero, then the program text in quoted PL lines with
    // inner quotes doubled. The last five cases are refused values.
    struct Case {
        std::int32_t action, process, start;
        QString program;
        bool isFile;
        std::int32_t offset;
        QStringList commands;
        QString error;
    } cases[] = {
        {1, 1, 0, {}, false, 0, {"PS1M"}, {}},
        {1, 4, 6, {}, false, 0, {"PS4F6"}, {}},
        {1, 2, 40000, {}, false, 0, {"PS2M"}, {}},
        {2, 0, 0, {}, false, 0, {"PH0"}, {}},
        {3, 3, 0, {}, false, 0, {"PR3"}, {}},
        {4, 4, 0, {}, false, 0, {"PT4"}, {}},
        {5, 0, 0, {}, false, 0, {"PX0"}, {}},
        {6, 0, 0, program300, false, 0,
         {"PC", "PL\"" + QString(128, 'p') + "\"", "PL\"" + QString(128, 'p') + "\"", "PL\"" + QString(44, 'p') + "\""}, {}},
        {6, 0, 0, "a\"b", false, 5, {"PA5", "PL\"a\"\"b\""}, {}},
        {6, 0, 0, runtime.comData() + "/prog.txt", true, 0, {"PC", "PL\"LINE1\""}, {}},
        {1, 0, 0, {}, false, 0, {}, "Invalid 'Process' parameter value:  0"},
        {2, 5, 0, {}, false, 0, {}, "Invalid 'Process' parameter value:  5"},
        {7, 1, 0, {}, false, 0, {}, "Invalid 'Action' parameter value:  7"},
        {6, 0, 0, "x", false, 4096, {}, "Invalid program address offset:  4096"},
        {6, 0, 0, runtime.comData() + "/none.txt", true, 0, {},
         "Load program file:  " + runtime.comData() + "/none.txt - No such file or directory [2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.join(" ").toStdString() + c.error.toStdString());
        auto unit = Peer::usb(runtime, "SN110001");
        // Every line is answered OK, so only the commands sent matter.
        unit->setResponder([](const QByteArray&) { return Step{{}, "OK\r"}; });
        const std::int32_t id = openActive("SN110001");
        // Cleared so the message count covers only this call.
        ui.clearMessages();
        Hwc_DeviceProgramControl(id, c.action, c.process, c.start, c.program, c.isFile, c.offset);
        EXPECT_EQ(unit->received(), c.commands);
        if (c.error.isEmpty()) {
            EXPECT_EQ(Hwc_ChannelErrorLog(id), "");
        } else {
            EXPECT_EQ(stripTimes(Hwc_ChannelErrorLog(id)), "Hwc_DeviceProgramControl: " + c.error + "\r\n");
            ASSERT_EQ(ui.messages().size(), 1u);
            // Each refused value is both logged and shown once in an Error box giving the method
            // name and the reason.
            EXPECT_EQ(ui.messages()[0].text, "Internal program error:  Hwc_DeviceProgramControl:  \r\n" + c.error);
            EXPECT_EQ(ui.messages()[0].title, "Error");
        }
        Hwc_ChannelClose(id);
    }
}

TEST_F(DeviceTest, ResetRestartAndStatus)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // Answers by variable: ?VN102 gives the stack count 2, so stack places 110 and 111 are read;
    // 110 answers Err=505 as a number and "top" as a string, while 111 fails in every form.
    unit->setResponder([](const QByteArray& line) -> std::optional<Step> {
        static const QMap<QByteArray, QByteArray> answers{
            {"?VN100", "1"}, {"?VN101", "22"}, {"?VN102", "2"}, {"?VN103", "3"}, {"?VN104", "0"},
            {"?VN105", "-1"}, {"?VN106", "6.5"}, {"?VS106", "\"acc\""}, {"?VN107", "8"}, {"?VS107", "\"scr\""},
            {"?VN110", "Err=505"}, {"?VS110", "\"top\""}, {"?VN111", "Err=505"}, {"?VS111", "Err=505"},
            {"?VA111", "Err=505"}, {"?VI111", "Err=505"},
        };
        if (answers.contains(line))
            return Step{{}, answers[line] + "\r"};
        if (line == ">HN11=1")
            return std::nullopt; // the unit restarts
        return Step{{}, "OK\r"};
    });
    const std::int32_t id = openActive("SN110001");
    x_Channel(id).dev.id = HWC_DEVICE_NK4630;
    Hwc_DeviceReset(id, true);
    Hwc_DeviceReset(id, false);
    // Reset with true sends only >HN11=1, which gets no reply; with false it sends PX0 and then
    // PS1F2.
    EXPECT_EQ(unit->received(), QStringList({">HN11=1", "PX0", "PS1F2"}));

    std::int32_t status = -1;
    Hwc_DeviceProgramStatusShort(id, 1, status);
    EXPECT_EQ(status, 3);
    QVariantList values;
    QStringList stack;
    Hwc_DeviceProgramStatusLong(id, 1, values, stack);
    // Six numbers for 100 to 105, then a number and a quoted string each for 106 and 107, ten
    // values in all, the numbers as doubles.
    EXPECT_EQ(values, QVariantList({1.0, 22.0, 2.0, 3.0, 0.0, -1.0, 6.5, "\"acc\"", 8.0, "\"scr\""}));
    // Stack entries are tagged by the form that answered: S for the string at 110, X when every
    // form at 111 failed.
    EXPECT_EQ(stack, QStringList({"S:\"top\"", "X:Err=505"}));
    EXPECT_EQ(x_Channel(id).response, "Err="); // restored
    EXPECT_TRUE(x_Channel(id).active);
    Hwc_DeviceProgramStatusShort(id, 5, status);
    EXPECT_EQ(stripTimes(Hwc_ChannelErrorLog(id)),
              "Hwc_DeviceProgramStatusShort: Invalid 'Process' parameter value:  5\r\n");
}

// A stack count beyond what the unit's variables can hold (or a wild one) reads
// the stack's 90 places and no more.
TEST_F(DeviceTest, LongStatusReadsNoMoreThanTheStackCanHold)
{
    auto unit = Peer::usb(runtime, "SN110001");
    unit->setResponder([](const QByteArray& line) -> std::optional<Step> {
        if (line == "?VN102")
            return Step{{}, "1e10\r"};
        return Step{{}, line.startsWith("?VN") ? "1\r" : "\"t\"\r"};
    });
    const std::int32_t id = openActive("SN110001");
    x_Channel(id).dev.id = HWC_DEVICE_NK4630;
    QVariantList values;
    QStringList stack;
    Hwc_DeviceProgramStatusLong(id, 1, values, stack);
    // Places 110 to 199 are read, 90 in all, so the last request is ?VN199.
    ASSERT_EQ(stack.size(), 90);
    EXPECT_EQ(stack.front(), "N:1");
    EXPECT_EQ(unit->received().last(), "?VN199");
}

} // namespace
} // namespace commtest
