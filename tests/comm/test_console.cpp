// The nkhwc console drives a unit on the virtual bus from a script.

#include "CommFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace commtest {
namespace {

// Adds nothing to CommTest; the tests use its runtime, whose com-data directory is handed to the
// console with --comdata.
class ConsoleTest : public CommTest {};

TEST_F(ConsoleTest, ScriptDrivesAUnitOnTheVirtualBus)
{
    FakeUnit fake;
    // The simulated unit is found by serial SN110001, the same serial the script's first open line
    // asks for; the fake answers everything as FakeUnit does.
    auto unit = Peer::usb(runtime, "SN110001");
    unit->setResponder(fake.responder());
    QProcess console;
    // The nkhwc binary is expected beside the test binary; --comdata points it at the runtime's
    // directory, from which it loads the unit's definition file.
    console.start(QCoreApplication::applicationDirPath() + "/nkhwc", {"--comdata", runtime.comData()});
    ASSERT_TRUE(console.waitForStarted());
    // The last open line has no settings, so no serial is given and the open fails with ID#=0, its
    // message ending with an empty serial number.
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
    // Closing stdin ends the script; without it the console would keep waiting for input and
    // waitForFinished would time out.
    console.closeWriteChannel();
    ASSERT_TRUE(console.waitForFinished(20000));
    EXPECT_EQ(console.exitCode(), 0);
    const QString handle = "HANDLE=&H1"; // the console's first device handle
    // The output ends with a newline, so the split yields a last empty element; info and status
    // print one field per line.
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
    // Of the script's commands only sethop, gethop, send, program and sendnw reach the unit:
    // program 6 sends PC and then the text quoted in PL, and sethop writes the 2.5 that gethop and
    // send read back.
    const QStringList hops{">HN2=2.5", "?HN2", "?HN2", "PC", "PL\"GO TO 1\"", "?HN2"};
    EXPECT_EQ(unit->received(), kInitCommands + hops);
}

TEST_F(ConsoleTest, MissingDefinitionFileEndsTheProgramAtOnce)
{
    // An empty directory holds no A4630h0200.dat, so loading the definition file fails before any
    // script line runs.
    QTemporaryDir empty;
    QProcess console;
    console.start(QCoreApplication::applicationDirPath() + "/nkhwc", {"--comdata", empty.path()});
    ASSERT_TRUE(console.waitForStarted());
    console.write("open 3 2 SERIAL=SN110001\nlist\n");
    console.closeWriteChannel();
    ASSERT_TRUE(console.waitForFinished(20000));
    EXPECT_EQ(console.exitCode(), 1);
    EXPECT_EQ(console.readAllStandardOutput(), ""); // nothing after the fatal error runs
    // The fatal error goes to stderr as title, message and the full path of the missing file, one
    // per line.
    EXPECT_EQ(QString::fromLatin1(console.readAllStandardError()),
              "Fatal Error\nInvalid file format or file missing.\nFile:  " + empty.path() + "/A4630h0200.dat\n");
}

// Runs nkhwc on a script and gives it `seconds` to end; a run that does not end is killed.
struct ConsoleRun {
    // Stays false when the console does not start or has to be killed, so a caller can tell a hang
    // from a failure.
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

ConsoleRun runConsole(const TempRuntime& runtime, const QStringList& options, const QByteArray& script,
                      int seconds = 20)
{
    QProcess console;
    // Extra options follow --comdata; for example, {"--answer", "yes"} gives nkhwc --comdata <dir>
    // --answer yes.
    console.start(QCoreApplication::applicationDirPath() + "/nkhwc",
                  QStringList{"--comdata", runtime.comData()} + options);
    ConsoleRun run;
    if (!console.waitForStarted())
        return run;
    console.write(script);
    console.closeWriteChannel();
    run.finished = console.waitForFinished(seconds * 1000);
    if (!run.finished) {
        // Killing and then waiting again lets the exit code and the output up to that point be
        // read from an ended process.
        console.kill();
        console.waitForFinished();
    }
    run.exitCode = console.exitCode();
    run.out = QString::fromLatin1(console.readAllStandardOutput());
    run.err = QString::fromLatin1(console.readAllStandardError());
    return run;
}

TEST_F(ConsoleTest, AutomaticYesGivesUpOnAUnitThatKeepsAnsweringAnError)
{
    FakeUnit fake;
    auto unit = Peer::usb(runtime, "SN110001");
    // Only ?HN2 is answered with the unit's error reply Err=505; every other line, initialisation
    // included, goes to the normal fake.
    unit->setResponder([&fake](const QByteArray& line) -> std::optional<Step> {
        if (line == "?HN2")
            return Step{{}, "Err=505\r"};
        return fake.responder()(line);
    });
    // --answer yes lets the console answer its error prompts by itself, so the run must end
    // instead of waiting for a user.
    const ConsoleRun run = runConsole(runtime, {"--answer", "yes"},
                                      "open 3 2 SERIAL=SN110001;RETRY=0\n"
                                      "init 1\n"
                                      "send 1 ?HN2\n"
                                      "init 1\n"
                                      "send 1 ?HN2\n"
                                      "status 1\n");
    ASSERT_TRUE(run.finished) << "still prompting after 20 s";
    // Each failing command gets three automatic Yes answers, then a No; the second
    // command (on the channel initialised again) starts a new row of answers.
    EXPECT_EQ(run.err.count("Communication Errors\n"), 8);
    EXPECT_EQ(run.err.count("nkhwc: answering No after 3 automatic Yes answers in a row\n"), 2);
    EXPECT_EQ(run.out.count("RX=Err=505"), 2);
    // Active=0: after the last No the channel is left inactive.
    EXPECT_TRUE(run.out.contains("Hwc_ChannelStatus: ID#=1  Open=-1  Active=0"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ConsoleTest, BadArgumentsAreErrorsAndTheScriptGoesOn)
{
    // Each bad line costs one error message and leaves the exit status 1.
    const QByteArray badLines = "wait -5\n"
                                "wait 2.5\n"
                                "wait soon\n"
                                "wait\n"
                                "close one\n"
                                "status\n"
                                "open 3 USB SERIAL=SN110001\n"
                                "statshort 1 x\n"
                                "program 1 Start 1 0 X\n"
                                "setmode 1 2x\n";
    // Ten seconds is enough unless a bad wait argument is taken as a long wait; wait 0 and close 1
    // are good lines placed after the bad ones.
    const ConsoleRun run = runConsole(runtime, {}, badLines + "wait 0\nclose 1\n", 10);
    ASSERT_TRUE(run.finished) << "a bad wait argument became a long wait";
    EXPECT_EQ(run.exitCode, 1);
    // SkipEmptyParts drops the empty piece after the last newline, leaving one entry per message.
    const QStringList errors = run.err.split('\n', Qt::SkipEmptyParts);
    // badLines holds ten lines, so ten messages are expected.
    ASSERT_EQ(errors.size(), badLines.count('\n')) << run.err.toStdString();
    for (const QString& e : errors)
        EXPECT_TRUE(e.startsWith("nkhwc: invalid argument: ")) << e.toStdString();
    EXPECT_EQ(run.out, "Hwc_ChannelClose: ID#=1\n"); // the good lines after them still ran
}

} // namespace
} // namespace commtest
