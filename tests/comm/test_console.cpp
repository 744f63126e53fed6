// The nkhwc console drives a unit on the virtual bus from a script.

#include "CommFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace commtest {
namespace {

class ConsoleTest : public CommTest {};

TEST_F(ConsoleTest, ScriptDrivesAUnitOnTheVirtualBus)
{
    FakeUnit fake;
    auto unit = Peer::usb(runtime, "SN110001");
    unit->setResponder(fake.responder());
    QProcess console;
    console.start(QCoreApplication::applicationDirPath() + "/nkhwc", {"--comdata", runtime.comData()});
    ASSERT_TRUE(console.waitForStarted());
    console.write("list\n"
                  "open 3 2 SERIAL=SN110001;RETRY=2;FLUSHDELAY=10\n"
                  "# comments and empty lines are skipped\n\n"
                  "init 1\n"
                  "info 1\n"
                  "sethop 1 DSO.TriggerLevel 2.5\n"
                  "gethop 1 DSO.TriggerLevel\n"
                  "send 1 ?HN2\n"
                  "program 1 6 0 0 GO TO 1\n"
                  "sendnw 1 ?HN2\n"
                  "wait 100\n"
                  "count 1\n"
                  "status 1\n"
                  "close 1\n"
                  "open 3 2 \n");
    console.closeWriteChannel();
    ASSERT_TRUE(console.waitForFinished(20000));
    EXPECT_EQ(console.exitCode(), 0);
    const QString handle = "HANDLE=&H1"; // the console's first device handle
    const QStringList expected{
        "Hwc_LinkUsbListDevices=-1   Msg=",
        "  NumDev=1",
        "   0:  SN=SN110001    DESC=NK-4630 Simulator",
        "Hwc_ChannelOpen: ID#=1   ErrorMsg=",
        "Hwc_DeviceInitComm: ID#=1  Returns=-1  Error=",
        "Hwc_DeviceInfo: ID#=1",
        "TYPE=3", "NAME=Bench unit", "SN=SN110001", "UID=0123456789ABCDEF", "VRSSOFT=1.02", "VRSHARD=1.50",
        "OPTSOFT=0", "OPTHARD=7", "MODE=2",
        "Hwc_DeviceSetHop:  name=DSO.TriggerLevel  set to=2.5",
        "Hwc_DeviceGetHop:  name=DSO.TriggerLevel  returns=2.5",
        "Hwc_ChannelSendText:  TX=?HN2",
        "RX=2.5",
        "Hwc_DeviceProgramControl:",
        "Hwc_ChannelSendText:  TX=?HN2",
        "Hwc_ChannelAsyncCount: ID#=1  Count=0",
        "Hwc_ChannelStatus: ID#=1  Open=-1  Active=-1",
        "LINKTYPE=2", "RETRY=2", "ERRORCOUNT=0", "ERRORRESPONSE=Err=", "RXTIMEOUT=2000", "ALLOWASYNC=1",
        "FLUSHDELAY=10", "INDEX=0", "SERIAL=SN110001", handle,
        "Hwc_ChannelClose: ID#=1",
        "Hwc_ChannelOpen: ID#=0   ErrorMsg=Can not open communications channel.  "
        "Can not find USB device with serial number of ",
        "",
    };
    EXPECT_EQ(QString::fromLatin1(console.readAllStandardOutput()).split('\n'), expected);
    const QStringList hops{">HN2=2.5", "?HN2", "?HN2", "PC", "PL\"GO TO 1\"", "?HN2"};
    EXPECT_EQ(unit->received(), kInitCommands + hops);
}

TEST_F(ConsoleTest, MissingDefinitionFileEndsTheProgramAtOnce)
{
    QTemporaryDir empty;
    QProcess console;
    console.start(QCoreApplication::applicationDirPath() + "/nkhwc", {"--comdata", empty.path()});
    ASSERT_TRUE(console.waitForStarted());
    console.write("open 3 2 SERIAL=SN110001\nlist\n");
    console.closeWriteChannel();
    ASSERT_TRUE(console.waitForFinished(20000));
    EXPECT_EQ(console.exitCode(), 1);
    EXPECT_EQ(console.readAllStandardOutput(), ""); // nothing after the fatal error runs
    EXPECT_EQ(QString::fromLatin1(console.readAllStandardError()),
              "Fatal Error\nInvalid file format or file missing.\nFile:  " + empty.path() + "/A4630h0200.dat\n");
}

} // namespace
} // namespace commtest
