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
// are skipped. Message boxes go to standard error as title and text. A numeric
// argument must be a whole number (a wait one of 0 or more); a line with a bad
// one runs nothing and is reported, as an unknown command is, and the exit
// status becomes 1. The log lines come from the debug window's own layer.

#include "Hwc.h"
#include "HwcDebugLog.h"

#include "SystemPaths.h"
#include "UiService.h"
#include "lMisc.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

namespace {

namespace dbg = bw::hwcdebug;

// Message boxes on standard error; a question takes the answer given on the command
// line. A scripted Yes must not loop without end (a unit that keeps answering an
// error prompts again after every reconnection): after kYesInARow automatic Yes
// answers to the same question during one script command the answer is No.
class ConsoleUi : public bw::ui::HeadlessUi {
public:
    static constexpr int kYesInARow = 3;

    explicit ConsoleUi(bool yes) : yes_(yes) {}

    // A new script command begins a new row of answers.
    void newCommand()
    {
        lastQuestion_.clear();
        yesInARow_ = 0;
    }

    bw::ui::Answer showMessage(const bw::ui::Message& m) override
    {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(m.title), qPrintable(QString(m.text).replace("\r\n", "\n")));
        if (m.buttons != bw::ui::Buttons::YesNo && m.buttons != bw::ui::Buttons::YesNoCancel)
            return bw::ui::buttonAnswer(m.buttons, m.defaultButton);
        if (!yes_)
            return bw::ui::Answer::No;
        const QString question = m.title + u'\n' + m.text;
        yesInARow_ = question == lastQuestion_ ? yesInARow_ + 1 : 1;
        lastQuestion_ = question;
        if (yesInARow_ > kYesInARow) {
            std::fprintf(stderr, "nkhwc: answering No after %d automatic Yes answers in a row\n", kYesInARow);
            yesInARow_ = 0;
            lastQuestion_.clear();
            return bw::ui::Answer::No;
        }
        return bw::ui::Answer::Yes;
    }

private:
    bool yes_;
    QString lastQuestion_;
    int yesInARow_ = 0;
};

// The entries of one operation; their CR LF line breaks become line ends.
void out(const QStringList& entries)
{
    for (const QString& entry : entries)
        std::cout << QString(entry).replace("\r\n", "\n").toStdString() << '\n';
}

QString defaultComData()
{
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + "/Nardek/InstrumentSuite/ComData";
    if (QFile::exists(user + "/A4630h0200.dat"))
        return user;
    // The installation's own copy: <prefix>/share/benchware, or the build folder.
    return cls_SystemPaths::installationFolder() + "/ComData";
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

// A numeric argument that is not a whole number in its range.
struct BadArgument {};

std::int32_t integer(const QStringList& f, int i, std::int32_t minimum = std::numeric_limits<std::int32_t>::min())
{
    bool ok = false;
    const std::int32_t value = f.value(i).toInt(&ok);
    if (!ok || value < minimum)
        throw BadArgument{};
    return value;
}

void waitScanning(std::int32_t ms)
{
    const std::uint32_t start = bw::ui::service().tickCount();
    while (lMisc_TicksElapsed(start, bw::ui::service().tickCount()) < static_cast<std::uint32_t>(ms)) {
        for (std::int32_t id = 1; id <= 10; ++id)
            Hwc_ChannelAsyncScan(id);
        lMisc_Wait(20);
    }
}

// Runs one command; false when there is no such command.
bool run(const QString& command, const QStringList& f)
{
    const auto id = [&f] { return integer(f, 1); };
    if (command == "list") {
        out(dbg::ListUsbDevices());
    } else if (command == "open") {
        out(dbg::ChannelOpen(integer(f, 1), integer(f, 2), f.value(3).replace(";", "\r\n")));
    } else if (command == "close") {
        out(dbg::ChannelClose(id()));
    } else if (command == "status") {
        out(dbg::ChannelStatus(id()));
    } else if (command == "elog") {
        out(dbg::ChannelErrorLog(id()));
    } else if (command == "trace") {
        out(dbg::ChannelTraceLog(id()));
    } else if (command == "init") {
        out(dbg::DeviceInitComm(id()));
    } else if (command == "info") {
        out(dbg::DeviceInfo(id()));
    } else if (command == "count") {
        out(dbg::AsyncCount(id()));
    } else if (command == "read") {
        out(dbg::AsyncRead(id()));
    } else if (command == "scan") {
        out(dbg::AsyncScan(id()));
    } else if (command == "send" || command == "sendnw") {
        out(dbg::SendText(id(), f.value(2), command == "send"));
    } else if (command == "sethop") {
        out(dbg::SetHop(id(), f.value(2), f.value(3)));
    } else if (command == "gethop") {
        out(dbg::GetHop(id(), f.value(2)));
    } else if (command == "setmode") {
        out(dbg::DeviceSetMode(id(), integer(f, 2)));
    } else if (command == "reset" || command == "reboot") {
        out(dbg::DeviceReset(id(), command == "reboot"));
    } else if (command == "program") {
        // The program text may hold blanks; a last word "file" makes it the path of a program file.
        QString program = f.value(5);
        const bool isFile = program.endsWith(" file");
        if (isFile)
            program = program.chopped(5).trimmed();
        out(dbg::ProgramControl(id(), integer(f, 2), integer(f, 3), integer(f, 4), program, isFile));
    } else if (command == "statshort") {
        out(dbg::ProgramStatusShort(id(), integer(f, 2)));
    } else if (command == "statlong") {
        out(dbg::ProgramStatusLong(id(), integer(f, 2)));
    } else if (command == "shutdown") {
        out(dbg::Shutdown());
    } else if (command == "wait") {
        waitScanning(integer(f, 1, 0));
    } else {
        return false;
    }
    return true;
}

// Runs one script line; false (with a message on standard error) when it could not run.
bool runLine(const QString& line)
{
    const QString command = fields(line, 2).value(0);
    // The last field of a command takes the rest of the line (settings, texts, values, programs).
    const int count = command == "send" || command == "sendnw" ? 3
                      : command == "open" || command == "sethop" ? 4
                      : command == "program"                     ? 6
                                                                 : 8;
    try {
        if (!run(command, fields(line, count))) {
            std::cerr << "nkhwc: unknown command: " << line.toStdString() << '\n';
            return false;
        }
    } catch (const BadArgument&) {
        std::cerr << "nkhwc: invalid argument: " << line.toStdString() << '\n';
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
        ui.newCommand();
        if (!runLine(text))
            ++failures;
    }
    Hwc_Shutdown();
    return failures ? 1 : 0;
}
