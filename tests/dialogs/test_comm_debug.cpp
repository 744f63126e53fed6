// The communication debug window and nkhwc log the same lines for the same
// actions on a simulated unit: the window's controls reach the operations with
// the values nkhwc's commands give.

#include "DialogTestSupport.h"

#include "frmHwcDebug.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// The device handle is a number of the process that opened the device.
QString withoutHandles(QString log)
{
    // The pattern takes "HANDLE=&H" and the uppercase hex digits after it. It is static, so it is
    // built once for all calls. The handle number differs between the console run and the window
    // run, so both logs must lose it before they are compared. For example, "HANDLE=&H1F40"
    // becomes "HANDLE=&H?".
    static const QRegularExpression handle(QStringLiteral("HANDLE=&H[0-9A-F]+"));
    // The log comes in by value, so replace() changes this copy only, and the caller's string
    // stays as it was.
    return log.replace(handle, QStringLiteral("HANDLE=&H?"));
}

// Members are built in the order they are declared, so ui and scoped exist before bench and
// window. They are destroyed in reverse order, so the window goes first.
class CommDebugTest : public ::testing::Test {
protected:
    // EXPECT_NE only records a failure that names the missing control, and the pointer is returned
    // as found.
    template <typename T> T* control(const char* name)
    {
        T* c = window.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(const char* name) { control<QPushButton>(name)->click(); }

    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    SimBench bench;
    frmHwcDebug window;
};

} // namespace

TEST_F(CommDebugTest, WindowLogsWhatNkhwcPrintsForTheSameActions)
{
    ASSERT_TRUE(bench.valid());
    // Every question the window asks that the script has not queued an answer for gets No.
    ui.setFallbackAnswer(bw::ui::Answer::No);

    // The window steps below follow this script line by line. The script's numbers are one-based
    // where the window's lists are zero-based: "open 3 2" is device index 2 and link index 1, and
    // "program 1 5" is operation index 4. The last "open 3 2 " carries empty settings, as the
    // cleared settings box does later.
    const QByteArray script = "list\n"
                              "open 3 2 SERIAL=SN110042;RETRY=2\n"
                              "init 1\n"
                              "info 1\n"
                              "sethop 1 DSO.TriggerLevel 0.5\n"
                              "gethop 1 DSO.TriggerLevel\n"
                              "send 1 ?HS2\n"
                              "program 1 5 0 0 X\n"
                              "program 1 6 1 0 GO TO 1\n"
                              "statshort 1 1\n"
                              "statlong 1 1\n"
                              "count 1\n"
                              "read 1\n"
                              "status 2\n"
                              "status 1\n"
                              "close 1\n"
                              "open 3 2 \n"
                              "shutdown\n";
    ASSERT_TRUE(bench.startUnit());
    QProcess console;
    // nkhwc is looked for beside the test program, and --comdata points it at the bench's
    // simulated unit.
    console.start(QCoreApplication::applicationDirPath() + "/nkhwc", {"--comdata", bench.comData()});
    ASSERT_TRUE(console.waitForStarted());
    console.write(script);
    // Closing the write channel ends the console's input after the last script line.
    console.closeWriteChannel();
    // The wait is 30000 ms, so 30 seconds; a hang fails the test here.
    ASSERT_TRUE(console.waitForFinished(30000));
    ASSERT_EQ(console.exitCode(), 0) << console.readAllStandardError().toStdString();
    const QString printed = QString::fromLatin1(console.readAllStandardOutput());
    const QStringList unitHeard = bench.commands();

    ASSERT_TRUE(bench.startUnit()); // the same unit, fresh from power-up
    window.ShowAndFocus();
    click("cmdListUsbDevices");
    control<QComboBox>("cmbDeviceType")->setCurrentIndex(2);
    control<QComboBox>("cmbLinkType")->setCurrentIndex(1);
    control<QPlainTextEdit>("txtChannelSettings")->setPlainText("SERIAL=SN110042\nRETRY=2");
    click("cmdChannelOpen");
    // Index 0 is the first opened channel, the one the script calls 1.
    control<QComboBox>("cmbChannelID")->setCurrentIndex(0);
    click("cmdDevInitComm");
    click("cmdDevInfo");
    control<QLineEdit>("txtHopName")->setText("DSO.TriggerLevel");
    control<QLineEdit>("txtHopValue")->setText("0.5");
    click("cmdSetHop");
    click("cmdGetHop");
    control<QLineEdit>("txtChannelSendText")->setText("?HS2");
    // This is asserted rather than set, so the window's default must be to wait for the response
    // to match the script's send.
    ASSERT_TRUE(control<QCheckBox>("chkWaitForResponse")->isChecked());
    pressEnter(control<QLineEdit>("txtChannelSendText"));
    control<QComboBox>("cmbDeviceProg0")->setCurrentIndex(4); // Stop
    control<QComboBox>("cmbDeviceProg1")->setCurrentIndex(0); // all processes
    control<QLineEdit>("txtProgram")->setText("X");
    click("cmdProgramControl");
    control<QComboBox>("cmbDeviceProg0")->setCurrentIndex(5); // Load
    control<QComboBox>("cmbDeviceProg1")->setCurrentIndex(1);
    control<QLineEdit>("txtProgram")->setText("GO TO 1");
    click("cmdProgramControl");
    control<QComboBox>("cmbDeviceProg2")->setCurrentIndex(0);
    click("cmdStatusShort");
    click("cmdStatusLong");
    click("cmdAsyncCount");
    click("cmdAsyncRead");
    // Index 1 is the channel the script calls 2, which was never opened.
    control<QComboBox>("cmbChannelID")->setCurrentIndex(1);
    click("cmdChannelStatus");
    control<QComboBox>("cmbChannelID")->setCurrentIndex(0);
    click("cmdChannelStatus");
    click("cmdChannelClose");
    // Clearing the settings makes the second open go out with empty settings, like the script's
    // "open 3 2 " line.
    control<QPlainTextEdit>("txtChannelSettings")->clear();
    click("cmdChannelOpen");
    click("cmdShutDown");

    const QString logged = window.LogText();
    ASSERT_TRUE(logged.startsWith("\r\n"));
    // The window's log starts with "\r\n" and uses CRLF, while the console prints LF and ends with
    // a newline. For example, "\r\nA\r\nB" becomes "A\nB\n" before both sides lose their handles.
    EXPECT_EQ(withoutHandles(logged.mid(2).replace("\r\n", "\n") + "\n"), withoutHandles(printed));
    EXPECT_EQ(bench.commands(), unitHeard) << "the unit must hear the same commands";
    EXPECT_TRUE(unitHeard.contains("PL\"GO TO 1\"")) << unitHeard.join(" | ").toStdString();
    // This shows the script really reached the unit, so the match is not two equal logs of
    // failures.
    EXPECT_TRUE(printed.contains("RX=\"NK-4630 [1.02] (2)\"")) << "the script reached the unit";
    // The second open, which has no serial number, is expected to report this.
    EXPECT_TRUE(printed.contains("Can not find USB device with serial number of "));
    // The on-screen log holds the same text with LF line ends.
    EXPECT_EQ(control<QPlainTextEdit>("txtChannelLog")->toPlainText(), QString(logged).replace("\r\n", "\n"));
}

TEST_F(CommDebugTest, LogKeepsTheNewestCharacters)
{
    // At 101 lines per click, 600 clicks exceed the limit, so the log must have been cut.
    for (int i = 0; i < 600; ++i)
        click("cmdChannelTrace"); // channel 1 is not open: 101 short lines each
    const QString log = window.LogText();
    // Only the newest kMaxLogChars characters are kept, and the total is exactly that.
    EXPECT_EQ(log.size(), frmHwcDebug::kMaxLogChars);
    // The log ends with the last trace line, which shows the oldest part was dropped, not the
    // newest.
    EXPECT_TRUE(log.endsWith("TX=  RX=\r\n")) << log.right(40).toStdString();
    click("cmdClearLog");
    EXPECT_EQ(window.LogText(), "");
}
