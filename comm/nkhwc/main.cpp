// nkhwc: the text twin of the communication debug window. Reads one command per
// line from standard input, runs the matching Hwc_ operation on its own channel
// table and prints the lines the debug window logs for that button.
//
//   nkhwc [--answer yes|no] [--comdata DIR] < script
//
// Commands: list; open DEVTYPE LINKTYPE SETTINGS (";" stands for each CR LF);
// close, status, elog, trace, init, info, count, read, scan, reset, reboot ID;
// send ID TEXT; sendnw ID TEXT; sethop ID NAME VALUE; gethop ID NAME;
// program ID ACTION PROCESS STARTPROGRAM PROGRAM [file]; statshort ID PROCESS;
// statlong ID PROCESS; setmode ID MODE; shutdown; wait MS. Empty lines and lines starting with #
// are skipped. Message boxes go to standard error as title and text.

#include "Hwc.h"

#include "UiService.h"
#include "lMisc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Message boxes on standard error; a question takes the answer given on the command line.
class ConsoleUi : public bw::ui::HeadlessUi {
public:
    explicit ConsoleUi(bool yes) : yes_(yes) {}
    bw::ui::Answer showMessage(const bw::ui::Message& m) override
    {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(m.title), qPrintable(QString(m.text).replace("\r\n", "\n")));
        if (m.buttons == bw::ui::Buttons::YesNo || m.buttons == bw::ui::Buttons::YesNoCancel)
            return yes_ ? bw::ui::Answer::Yes : bw::ui::Answer::No;
        return bw::ui::buttonAnswer(m.buttons, m.defaultButton);
    }

private:
    bool yes_;
};

QString flag(bool value)
{
    return value ? "-1" : "0";
}

// One entry of the log: its CR LF line breaks become line ends.
void out(const QString& text)
{
    std::cout << QString(text).replace("\r\n", "\n").toStdString() << '\n';
}

QString defaultComData()
{
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + "/Nardek/InstrumentSuite/ComData";
    if (QFile::exists(user + "/A4630h0200.dat"))
        return user;
    return QCoreApplication::applicationDirPath() + "/ComData";
}

// The words of a command; the last field takes the rest of the line.
QStringList fields(const QString& line, int count)
{
    QStringList words;
    QString rest = line.trimmed();
    while (words.size() < count - 1 && !rest.isEmpty()) {
        const qsizetype space = rest.indexOf(' ');
        words << rest.left(space < 0 ? rest.size() : space);
        rest = space < 0 ? QString() : rest.mid(space + 1).trimmed();
    }
    if (!rest.isEmpty())
        words << rest;
    return words;
}

void waitScanning(int ms)
{
    const std::uint32_t start = bw::ui::service().tickCount();
    while (lMisc_TicksElapsed(start, bw::ui::service().tickCount()) < static_cast<std::uint32_t>(ms)) {
        for (std::int32_t id = 1; id <= 10; ++id)
            Hwc_ChannelAsyncScan(id);
        lMisc_Wait(20);
    }
}

bool run(const QString& line)
{
    const QString command = fields(line, 2).value(0);
    // The last field of a command takes the rest of the line (settings, texts, values, programs).
    const int count = command == "send" || command == "sendnw" ? 3
                      : command == "open" || command == "sethop" ? 4
                      : command == "program"                     ? 6
                                                                 : 8;
    const QStringList f = fields(line, count);
    const std::int32_t id = f.value(1).toInt();
    const QString idText = QString::number(id);
    if (command == "list") {
        std::int32_t count = 0;
        QStringList descriptions, serials;
        QString error;
        const bool ok = Hwc_LinkUsbListDevices(count, descriptions, serials, error);
        out("Hwc_LinkUsbListDevices=" + flag(ok) + "   Msg=" + error);
        out("  NumDev=" + QString::number(count));
        for (std::int32_t i = 0; i < count; ++i)
            out("   " + QString::number(i) + ":  SN=" + serials[i] + "    DESC=" + descriptions[i]);
    } else if (command == "open") {
        QString error;
        const std::int32_t opened = Hwc_ChannelOpen(f.value(1).toInt(), f.value(2).toInt(),
                                                     f.value(3).replace(";", "\r\n"), error);
        out("Hwc_ChannelOpen: ID#=" + QString::number(opened) + "   ErrorMsg=" + error);
    } else if (command == "close") {
        Hwc_ChannelClose(id);
        out("Hwc_ChannelClose: ID#=" + idText);
    } else if (command == "status") {
        bool open = false, active = false;
        QString status;
        Hwc_ChannelStatus(id, open, active, status);
        out("Hwc_ChannelStatus: ID#=" + idText + "  Open=" + flag(open) + "  Active=" + flag(active));
        out(status);
    } else if (command == "elog") {
        out("Hwc_ChannelErrorLog: ID#=" + idText);
        out(Hwc_ChannelErrorLog(id));
    } else if (command == "trace") {
        out("Hwc_ChannelTraceLog: ID#=" + idText);
        out(Hwc_ChannelTraceLog(id));
    } else if (command == "init") {
        QString error;
        const bool ok = Hwc_DeviceInitComm(id, error);
        out("Hwc_DeviceInitComm: ID#=" + idText + "  Returns=" + flag(ok) + "  Error=" + error);
    } else if (command == "info") {
        QString info;
        Hwc_DeviceInfo(id, info);
        out("Hwc_DeviceInfo: ID#=" + idText);
        out(info);
    } else if (command == "count") {
        out("Hwc_ChannelAsyncCount: ID#=" + idText + "  Count=" + QString::number(Hwc_ChannelAsyncCount(id)));
    } else if (command == "read") {
        std::int32_t type = 0, count = 0;
        QString text;
        QByteArray bytes;
        Hwc_ChannelAsyncRead(id, type, text, count, bytes);
        out("Hwc_ChannelAsyncRead: ID#=" + idText);
        out("TypeID=" + QString::number(type) + "  BinaryCount=" + QString::number(count));
        out("TextStr=" + text);
        for (std::int32_t i = 0; i < count; ++i)
            out("Byte #" + QString::number(i) + "  "
                + QString::number(static_cast<std::uint8_t>(bytes[i]), 16).toUpper() + "h");
    } else if (command == "scan") {
        Hwc_ChannelAsyncScan(id);
    } else if (command == "send" || command == "sendnw") {
        const bool wait = command == "send";
        QString response;
        Hwc_ChannelSendText(id, f.value(2), wait, response, false);
        out("Hwc_ChannelSendText:  TX=" + f.value(2));
        if (wait)
            out("RX=" + response);
    } else if (command == "sethop") {
        Hwc_DeviceSetHop(id, f.value(2), f.value(3), false);
        out("Hwc_DeviceSetHop:  name=" + f.value(2) + "  set to=" + f.value(3));
    } else if (command == "gethop") {
        QVariant value;
        Hwc_DeviceGetHop(value, id, f.value(2), false);
        out("Hwc_DeviceGetHop:  name=" + f.value(2) + "  returns=" + value.toString());
    } else if (command == "setmode") {
        QString error;
        const bool ok = Hwc_DeviceSetMode(id, f.value(2).toInt(), error);
        out("Hwc_DeviceSetMode: ID#=" + idText + "  Returns=" + flag(ok) + "  Error=" + error);
    } else if (command == "reset" || command == "reboot") {
        Hwc_DeviceReset(id, command == "reboot");
    } else if (command == "program") {
        // The program text may hold blanks; a last word "file" makes it the path of a program file.
        QString program = f.value(5);
        const bool isFile = program.endsWith(" file");
        if (isFile)
            program = program.chopped(5).trimmed();
        Hwc_DeviceProgramControl(id, f.value(2).toInt(), f.value(3).toInt(), f.value(4).toInt(), program, isFile,
                                 0);
        out("Hwc_DeviceProgramControl:");
    } else if (command == "statshort") {
        std::int32_t status = 0;
        Hwc_DeviceProgramStatusShort(id, f.value(2).toInt(), status);
        out("Hwc_DeviceProgramStatusShort:  Process=" + f.value(2) + "  Status=" + QString::number(status));
    } else if (command == "statlong") {
        QVariantList values;
        QStringList stack;
        Hwc_DeviceProgramStatusLong(id, f.value(2).toInt(), values, stack);
        out("Hwc_DeviceProgramStatusLong:  Process=" + f.value(2));
        static const char* labels[] = {"0: Source       : ", "1: PC           : ", "2: Stack Cnt.   : ",
                                       "3: Status       : ", "4: Suspend Cnt. : ", "5: BreakPoint   : ",
                                       "6: Accum. Num   : ", "7: Accum. Str   : ", "8: Scratch Num  : ",
                                       "9: Scratch Str  : "};
        for (int i = 0; i < 10; ++i)
            out(labels[i] + values.value(i).toString());
        for (int i = 0; i < stack.size(); ++i)
            out("Stack Top - " + QString::number(i).rightJustified(2, '0') + ":  " + stack[i]);
    } else if (command == "shutdown") {
        Hwc_Shutdown();
        out("Hwc_Shutdown:");
    } else if (command == "wait") {
        waitScanning(f.value(1).toInt());
    } else {
        std::cerr << "nkhwc: unknown command: " << line.toStdString() << '\n';
        return false;
    }
    std::cout.flush();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool yes = false;
    QString comData;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--answer" && i + 1 < args.size())
            yes = args[++i] == "yes";
        else if (args[i] == "--comdata" && i + 1 < args.size())
            comData = args[++i];
        else {
            std::cerr << "usage: nkhwc [--answer yes|no] [--comdata DIR] < script\n";
            return 2;
        }
    }
    ConsoleUi ui(yes);
    bw::ui::ScopedService scoped(ui);
    Hwc_Initialize();
    Hwc_SetComDataFolder(comData.isEmpty() ? defaultComData() : comData);

    int failures = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line).trimmed();
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        if (!run(text))
            ++failures;
    }
    Hwc_Shutdown();
    return failures ? 1 : 0;
}
