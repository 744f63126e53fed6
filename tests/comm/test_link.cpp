// Channel table and links: opening errors, settings, status text, USB listing,
// USB writes in pieces, serial-port controls.

#include "CommFixture.h"

#include "FtUsb.h"
#include "SerialPort.h"
#include "UnitFolders.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// The __real_/__wrap_ pair follows the GNU linker's --wrap convention: calls to FT_Write reach
// __wrap_FT_Write, which passes them on to the library through __real_FT_Write.
extern "C" FT_STATUS __real_FT_Write(FT_HANDLE, const void*, std::uint32_t, std::uint32_t*);
extern "C" FT_STATUS __wrap_FT_Write(FT_HANDLE h, const void* b, std::uint32_t n, std::uint32_t* w)
{
    // Records the byte count of each write before forwarding it, so a test can see how a text was
    // split into pieces. The result and the written count come back unchanged.
    commtest::ftWrites().push_back(n);
    return __real_FT_Write(h, b, n, w);
}

namespace commtest {

// A function-local static, built on first use and shared by the wrapper and every test in the
// process. Nothing here clears it, so a test that checks it clears it itself, as
// UsbTextIsWrittenInPiecesOfTen does between its two sends.
std::vector<std::uint32_t>& ftWrites()
{
    static std::vector<std::uint32_t> writes;
    return writes;
}

namespace {

// An empty subclass that only names the test group; the runtime, the ui and the openUsb/openActive
// helpers all come from CommTest.
class LinkTest : public CommTest {};

TEST_F(LinkTest, OpenFailuresGiveTheirTexts)
{
    // A real unit is on the bus, so each failure below comes from the device type, link type or
    // settings and not from an empty bus. The INDEX=7 case asks for a position past the single
    // unit and fails in the open call with the status shown in brackets.
    auto unit = Peer::usb(runtime, "SN110001");
    struct Case {
        std::int32_t device, link;
        QString settings, error;
    } cases[] = {
        {1, 2, "SERIAL=SN110001", "Unknown or invalid device type specified: 1"},
        {2, 2, "SERIAL=SN110001", "Unknown or invalid device type specified: 2"},
        {3, 5, "SERIAL=SN110001", "Unknown or invalid link type specified: 5"},
        {3, 2, "SERIAL=SN119999", "Can not find USB device with serial number of SN119999"},
        {3, 2, "", "Can not find USB device with serial number of "},
        {3, 2, "INDEX=7", "Can't open channel:  [FT-Open:2]"},
    };
    for (const Case& c : cases) {
        QString error;
        // A return of 0 means no channel was opened. The case's own text is streamed so a failing
        // case can be told apart.
        EXPECT_EQ(Hwc_ChannelOpen(c.device, c.link, c.settings, error), 0) << c.error.toStdString();
        // Every failure text carries the same prefix, which ends in two spaces.
        EXPECT_EQ(error, "Can not open communications channel.  " + c.error);
    }
    // No failed open takes a slot, so all ten channel ids stay closed.
    for (std::int32_t id = 1; id <= 10; ++id)
        EXPECT_FALSE(x_Channel(id).open);
}

TEST_F(LinkTest, EleventhOpenFindsNoFreeChannel)
{
    std::vector<std::unique_ptr<Peer>> units;
    // arg(i, 2, 10, '0') pads to two digits, so i = 1 gives "SN110001" and i = 11 gives
    // "SN110011".
    for (int i = 1; i <= 11; ++i)
        units.push_back(Peer::usb(runtime, QString("SN1100%1").arg(i, 2, 10, QChar('0'))));
    const auto settings = [](int unit) { return QString("SERIAL=SN1100%1").arg(unit, 2, 10, QChar('0')); };
    QString error;
    // Ids are handed out in order 1 to 10. ASSERT stops the test early because the later steps
    // rely on all ten being taken.
    for (std::int32_t i = 1; i <= 10; ++i)
        ASSERT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_USB, settings(i), error), i) << error.toStdString();
    // The eleventh unit exists, so this failure comes only from the ten-slot table being full.
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_USB, settings(11), error), 0);
    EXPECT_EQ(error, "Can not open communications channel.  All available channels are being used.");
    Hwc_ChannelClose(4);
    // Closing channel 4 frees the only slot, and the next open receives that id again.
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_USB, settings(11), error), 4);
}

// A unit that a channel holds is not opened a second time, by this program or
// another: the open fails as for any device that cannot be opened.
TEST_F(LinkTest, AUnitHeldByAChannelDoesNotOpenAgain)
{
    auto unit = Peer::usb(runtime, "SN110001");
    auto com = Peer::rs232(runtime, 1);
    QString error;
    ASSERT_EQ(Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_USB, "SERIAL=SN110001", error), 1);
    ASSERT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_RS232, "PORT=1", error), 2);
    const struct {
        std::int32_t link;
        QString settings, error;
    } cases[] = {
        {HWC_LINK_USB, "SERIAL=SN110001", "Can't open channel:  [FT-Open:3]"},
        {HWC_LINK_USB, "INDEX=0", "Can't open channel:  [FT-Open:3]"},
        {HWC_LINK_RS232, "PORT=1", "8010 [The port is not available: "},
    };
    for (const auto& c : cases) {
        // Each case fails while channel 1 holds the unit and channel 2 holds port 1. The RS232
        // text is checked with startsWith because the text that follows the colon is not fixed
        // here.
        EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, c.link, c.settings, error), 0) << c.settings.toStdString();
        EXPECT_TRUE(error.startsWith("Can not open communications channel.  " + c.error)) << error.toStdString();
    }
    // The held unit still shows one connection, so neither failed USB attempt connected to it.
    EXPECT_EQ(unit->connections(), 1);
    for (std::int32_t id = 3; id <= 10; ++id)
        EXPECT_FALSE(x_Channel(id).open);

    // Let go, the unit opens again; the hold leaves nothing behind on the bus.
    Hwc_ChannelClose(1);
    // Once channel 1 is closed, id 1 is free again and the unit opens under it.
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_USB, "SERIAL=SN110001", error), 1) << error.toStdString();
    Hwc_ChannelClose(1);
    // Only the unit's own entry is left in the bus folder, so neither the hold nor the close
    // leaves any extra files.
    EXPECT_EQ(QDir(runtime.usbFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"SN110001"});
}

TEST_F(LinkTest, StatusTextListsTheSettingsInEffect)
{
    auto unit = Peer::usb(runtime, "SN110001");
    // Key names are matched without regard to case, and spaces around keys and values are dropped.
    // The status below shows RETRY=5 from the first of the two retry lines and RXTIMEOUT=250 from
    // the last line. An empty ERRORRESPONSE appears as an empty value.
    const std::int32_t id = openUsb("SN110001", "retry=5\r\nRETRY=9\r\n  RxTimeout = 300\r\nRXTIMEOUT=  250  \r\n"
                                                 "ERRORRESPONSE=\r\nFLUSHDELAY=40");
    ASSERT_EQ(id, 1);
    // active starts as true so the test can show that Hwc_ChannelStatus writes false to it.
    bool open = false, active = true;
    QString status;
    Hwc_ChannelStatus(id, open, active, status);
    EXPECT_TRUE(open);
    EXPECT_FALSE(active);
    // The status gives the USB handle in upper-case hex after "&H". It is read from the channel
    // table so the expected text can match exactly.
    const QString handle = QString::number(x_Channel(id).usbh, 16).toUpper();
    EXPECT_EQ(status, "LINKTYPE=2\r\nRETRY=5\r\nERRORCOUNT=0\r\nERRORRESPONSE=\r\nRXTIMEOUT=250\r\nALLOWASYNC=1\r\n"
                      "FLUSHDELAY=40\r\nINDEX=0\r\nSERIAL=SN110001\r\nHANDLE=&H" + handle);

    // The communication object's settings once a unit is initialised.
    Hwc_ChannelSetRxTimeout(id, 2000);
    // With a flush delay of 0, the FLUSHDELAY line drops out of the status text below.
    Hwc_ChannelSetFlushDelay(id, 0);
    Hwc_ChannelStatus(id, open, active, status);
    EXPECT_EQ(status, "LINKTYPE=2\r\nRETRY=5\r\nERRORCOUNT=0\r\nERRORRESPONSE=\r\nRXTIMEOUT=2000\r\nALLOWASYNC=1\r\n"
                      "INDEX=0\r\nSERIAL=SN110001\r\nHANDLE=&H" + handle);

    // Id 11 lies beyond the ten-slot table, so it reports not open and an empty status.
    Hwc_ChannelStatus(11, open, active, status);
    EXPECT_FALSE(open);
    EXPECT_EQ(status, "");
}

TEST_F(LinkTest, GenericDeviceTakesNoPacketsByDefault)
{
    auto unit = Peer::usb(runtime, "SN110001");
    QString error;
    // No settings beyond the serial are given, so the checks below show the generic device's
    // defaults.
    const std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_USB, "SERIAL=SN110001", error);
    // isActive off means ESC bytes are taken as text rather than as packet starts (see the
    // scanner's framing table).
    EXPECT_FALSE(x_Channel(id).isActive);
    EXPECT_EQ(x_Channel(id).retry, 1);
    EXPECT_EQ(x_Channel(id).response, "Err=");
    EXPECT_EQ(x_Channel(id).rxTimeout, 2000);
    EXPECT_FALSE(x_Channel(id).flushEnabled);
}

TEST_F(LinkTest, UsbListShowsListeningSimulatorsSortedAndSkipsStaleSockets)
{
    // The units are created in reverse order, so the sorted result shows that the list does not
    // follow creation order.
    auto second = Peer::usb(runtime, "SN110002");
    auto first = Peer::usb(runtime, "SN110001");
    {
        // A socket file left behind by a simulator that is gone.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, (runtime.usbFolder() + "/SN110000").toLocal8Bit().constData());
        // The socket is bound and then closed without listening. Its file stays in the bus folder,
        // but nothing accepts connections on it.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    std::int32_t count = -1;
    QStringList descriptions, serials;
    // error starts as "x" to show that a successful listing empties it.
    QString error = "x";
    ASSERT_TRUE(Hwc_LinkUsbListDevices(count, descriptions, serials, error));
    EXPECT_EQ(error, "");
    // The stale SN110000 is left out. Each list has one extra empty entry after the last device,
    // so its length is count + 1.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(serials, QStringList({"SN110001", "SN110002", ""}));
    EXPECT_EQ(descriptions, QStringList({"NK-4630 Simulator", "NK-4630 Simulator", ""}));
}

TEST_F(LinkTest, FoldersWithoutARuntimeFolder)
{
    // Without XDG_RUNTIME_DIR, the bus folder falls back to a per-user folder in /tmp named with
    // the numeric uid.
    qunsetenv("XDG_RUNTIME_DIR"); // the fixture puts the previous value back
    const QString uid = QString::number(::getuid());
    EXPECT_EQ(QString::fromStdString(bw::usb::virtualBusFolder()), "/tmp/nk4630-usb-" + uid);

    // COM<n> names the link in the fallback folder while it exists, else /dev/ttyS<n-1>.
    const int port = static_cast<int>(::getpid()); // unique to this test process
    const QString folder = "/tmp/nk4630-com-" + uid;
    const QString link = folder + "/COM" + QString::number(port);
    // The folder is created owner-only when it is missing, which isPrivateFolder (checked below)
    // requires.
    ASSERT_TRUE(QDir(folder).exists() || QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link("/dev/null", link));
    EXPECT_EQ(bw::serial::SerialPortControl::portPath(port), link);
    QFile::remove(link);
    // With the link gone, port n maps to /dev/ttyS<n-1>; for example, port 1234 gives
    // /dev/ttyS1233.
    EXPECT_EQ(bw::serial::SerialPortControl::portPath(port), "/dev/ttyS" + QString::number(port - 1));

    // Those folders lie in the shared /tmp: only a folder of this user that no one
    // else may write to is taken, never a link to one.
    const QString own = runtime.comData() + "/own";
    ASSERT_TRUE(QDir().mkdir(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link(own, own + "-link"));
    EXPECT_TRUE(bw::unitfolders::isPrivateFolder(own.toStdString()));
    // A symbolic link is refused even when its target is an owner-only folder of this user.
    EXPECT_FALSE(bw::unitfolders::isPrivateFolder((own + "-link").toStdString()));
    EXPECT_FALSE(bw::unitfolders::isPrivateFolder((own + "-none").toStdString()));
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::WriteGroup | QFile::ExeGroup);
    // The same real folder is refused once its group may write to it.
    EXPECT_FALSE(bw::unitfolders::isPrivateFolder(own.toStdString()));
}

TEST_F(LinkTest, UsbTextIsWrittenInPiecesOfTen)
{
    auto unit = Peer::usb(runtime, "SN110001");
    const std::int32_t id = openActive("SN110001");
    QString rx;
    // 24 characters plus CR make 25 bytes, which go out as writes of 10, 10 and 5.
    Hwc_ChannelSendText(id, "?HN1:?HN2:?HN3:?HN4:?HN5", false, rx, false); // 24 characters and CR
    EXPECT_EQ(ftWrites(), (std::vector<std::uint32_t>{10, 10, 5}));
    ftWrites().clear();
    // 9 characters plus CR make exactly 10 bytes, so a single write is made.
    Hwc_ChannelSendText(id, "?HN123456", false, rx, false);
    EXPECT_EQ(ftWrites(), (std::vector<std::uint32_t>{10}));
}

TEST_F(LinkTest, ThirdSerialChannelFindsBothPortsTaken)
{
    auto a = Peer::rs232(runtime, 1);
    auto b = Peer::rs232(runtime, 2);
    auto c = Peer::rs232(runtime, 3);
    QString error;
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_RS232, "PORT=1", error), 1) << error.toStdString();
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_RS232, "PORT=2\r\nFORMAT=57600,n,8,1", error), 2) << error.toStdString();
    // At most two serial channels can be open, so the third fails with its own text even though
    // unit 3 exists.
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_RS232, "PORT=3", error), 0);
    EXPECT_EQ(error, "Can not open communications channel.  Both communication ports are being used.");
    EXPECT_FALSE(x_Channel(3).open);

    bool open, active;
    QString status;
    Hwc_ChannelStatus(2, open, active, status);
    // The RS232 status has no FLUSHDELAY line, because flushing is off by default. The FORMAT
    // given at open is echoed back.
    EXPECT_EQ(status, "LINKTYPE=1\r\nRETRY=1\r\nERRORCOUNT=0\r\nERRORRESPONSE=Err=\r\nRXTIMEOUT=2000\r\n"
                      "ALLOWASYNC=0\r\nCOMMINDEX=1\r\nPORT=2\r\nFORMAT=57600,n,8,1");

    // A port that does not exist is a run-time error of the control.
    Hwc_ChannelClose(1);
    // Channel 1 was just closed, so a port slot is free and the failure comes from port 77 alone.
    EXPECT_EQ(Hwc_ChannelOpen(HWC_DEVICE_GENERIC, HWC_LINK_RS232, "PORT=77", error), 0);
    EXPECT_EQ(error, "Can not open communications channel.  8002 [Invalid port number]");
}

TEST_F(LinkTest, SerialChannelCarriesTextBothWays)
{
    auto unit = Peer::rs232(runtime, 1);
    // The unit answers "2.5\r" to "?HN2" and records any command that does not match its script.
    unit->script({{"?HN2", "2.5\r"}});
    QString error;
    const std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_RS232, "PORT=1\r\nRXTIMEOUT=1500", error);
    ASSERT_EQ(id, 1) << error.toStdString();
    // The channel is marked active directly, because Hwc_ChannelSendText refuses a channel that is
    // not active.
    x_Channel(id).active = true;
    QString rx;
    Hwc_ChannelSendText(id, "?HN2", true, rx, false);
    // The CR that ends the reply is not returned in rx.
    EXPECT_EQ(rx, "2.5");
    EXPECT_TRUE(unit->mismatches().isEmpty());
}

} // namespace
} // namespace commtest
