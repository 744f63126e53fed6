// The fault-injection soak of the whole program: Benchware (bin/Benchware, started
// as a user starts it) under an X server against a simulated unit (nk4630-sim) that
// garbles, delays and drops its answers, sends records of the wrong length and is
// unplugged again and again. A user at the screen, played through xdotool, starts
// both instruments, works the scope's volts per division from the keyboard and
// steps the analyzer's window type round with its button, reads
// and answers every message box with its default button (Return), and reconnects
// through Instrument > "Connect to NK-4630" once the program has given the unit up.
// At the end it reports, from what it measured:
//
// - crashes of the program (its exit status or signal; must be 0), hangs, failed exits;
// - the messages shown (the dialogs that came up, with what the program logs of
//   each: title, text, answer);
// - the reconnections made (the connections the unit saw, beyond the first);
// - the resident memory of the program (/proc) after the first minute and at the
//   end (growth below 2 %);
// - where every record the unit sent went: acknowledged by the program, or lost to
//   an injected fault (records of the wrong length are refused, an unplug takes the
//   record in flight), to the end of a connection, or otherwise (must be 0).
//
//   soak [--minutes M | --seconds S] [--scene N] [--seed N] [--no-faults] [--check]
//
// --check makes the exit status say whether every bar was met. Run it under
// xvfb-run (scripts/soak.sh); screenshots, the unit's trace and the program's
// standard error land in <build>/soak.

#include "HopTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

constexpr qint64 kGrowthRunS = 180;      // memory growth after the first minute is judged in runs this long
constexpr qint64 kPollMs = 250;
constexpr qint64 kSilentMs = 15000;      // a connected program talks to its unit on every tick
const QString kMainTitle = QStringLiteral("NK-4630 Instrument Suite");
// Where the docked instruments' controls are in the main window (a new profile, a
// 1600 x 1000 screen at 96 dpi): the Run buttons, and a free spot on the scope's display.
constexpr QPoint kScopeRun{882, 64}, kSpectrumRun{757, 515}, kScopeDisplay{300, 200};
// The analyzer's Window Type button (a click steps its window round Rectangular,
// Blackman and Hanning).
constexpr QPoint kSpectrumWindowType{794, 622};

struct Options {
    qint64 seconds = 600;
    int scene = 2;
    unsigned seed = 1;
    bool faults = true;
    bool check = false;
};

// What the unit says about its records when it stops.
struct UnitFigures {
    bool found = false;
    long commands = 0, connections = 0, sent = 0, acked = 0, spectra = 0, givenUp = 0, givenUpOdd = 0,
         unplugged = 0, stopped = 0, inFlight = 0, superseded = 0, outputDropped = 0;
};

void out(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

long residentKb(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The faults of a run of `seconds`: stray bytes before every 9th data packet, the
// first records one byte too long, every answer 20 ms late, every 211th answer
// lost, and the unit unplugged for 5 s every 45 s (every 20 s in runs shorter
// than five minutes).
QStringList faultOptions(qint64 seconds)
{
    const bool shortRun = seconds < 300;
    return {QStringLiteral("--garbage"),      QStringLiteral("9"),
            QStringLiteral("--odd-records"),  QString::number(shortRun ? 1 : 3),
            QStringLiteral("--delay"),        QStringLiteral("20"),
            QStringLiteral("--drop-answer"),  QStringLiteral("211"),
            QStringLiteral("--unplug-after"), QString::number(shortRun ? 20000 : 45000),
            QStringLiteral("--unplug-for"),   QStringLiteral("5000"),
            QStringLiteral("--repeat-faults")};
}

UnitFigures parseUnitFigures(const QString& text)
{
    UnitFigures f;
    static const QRegularExpression stop(
        QStringLiteral("stopped: (\\d+) commands, (\\d+) host connections; records: (\\d+) sent, (\\d+) acknowledged "
                       "\\((\\d+) of them spectra\\), (\\d+) given up unacknowledged \\((\\d+) of them odd\\), (\\d+) "
                       "lost in unplugs, (\\d+) lost when the transfer stopped, (\\d+) in flight; (\\d+) superseded "
                       "before sending, (\\d+) packets dropped"));
    const QRegularExpressionMatch m = stop.match(text);
    if (!m.hasMatch())
        return f;
    long* fields[] = {&f.commands,  &f.connections, &f.sent,    &f.acked,    &f.spectra,    &f.givenUp,
                      &f.givenUpOdd, &f.unplugged,  &f.stopped, &f.inFlight, &f.superseded, &f.outputDropped};
    for (int i = 0; i < 12; ++i)
        *fields[i] = m.captured(i + 1).toLong();
    f.found = true;
    return f;
}

// Runs xdotool (or another X tool) and returns its standard output, trimmed.
QString xtool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString xdo(const QStringList& args)
{
    return xtool(QStringLiteral("xdotool"), args);
}

class Soak {
public:
    explicit Soak(const Options& o)
        : o_(o), rng_(o.seed),
          ackCommand_(hopWrite("Xfer.Ack")), analyzerOn_(hopWrite("Spect.Enable") + '1'),
          analyzerOff_(hopWrite("Spect.Enable") + '0')
    {
    }

    int run()
    {
        const QString bin = QCoreApplication::applicationDirPath();
        shots_ = QDir(bin).absoluteFilePath(QStringLiteral("../soak"));
        QDir().mkpath(shots_);
        unitLog_.setFileName(shots_ + QStringLiteral("/unit-trace.txt"));
        unitLog_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        programLog_.setFileName(shots_ + QStringLiteral("/program-stderr.txt"));
        programLog_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QString runtime = home_.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        const QStringList unitArgs = QStringList{QStringLiteral("--scene"), QString::number(o_.scene)}
                                     + (o_.faults ? faultOptions(o_.seconds) : QStringList());
        out(QStringLiteral("soak: %1 s of %2/Benchware streaming both instruments from nk4630-sim %3")
                .arg(o_.seconds)
                .arg(bin, unitArgs.join(u' ')));
        unit_.setProcessEnvironment(env_);
        unit_.start(bin + QStringLiteral("/nk4630-sim"), unitArgs + QStringList{QStringLiteral("--trace")});
        if (!unit_.waitForStarted(5000) || !waitFor([&] {
                return QFile::exists(runtime + QStringLiteral("/nk4630-usb/SN110001"));
            }, 5000)) {
            out(QStringLiteral("soak: nk4630-sim did not start"));
            return 2;
        }

        clock_.start();
        while (clock_.elapsed() < o_.seconds * 1000) {
            const qint64 left = o_.seconds * 1000 - clock_.elapsed();
            if (starts_ > 0 && left < 20000)
                break; // too little left for a program started again to connect
            runProgram(bin + QStringLiteral("/Benchware"));
        }

        unit_.terminate();
        unit_.waitForFinished(10000);
        readUnit();
        const UnitFigures unit = parseUnitFigures(QString::fromUtf8(unit_.readAllStandardOutput()));
        const bool unitFailed = unit_.exitStatus() != QProcess::NormalExit || unit_.exitCode() != 0;
        return summary(unit, unitFailed);
    }

private:
    struct Window {
        QString title;
        enum Kind { Main, Dialog, Other } kind = Other;
    };

    // A message box or dialog on the screen, being read.
    struct OpenDialog {
        QString id, title;
        qint64 seenMs = 0, readMs = 0, answeredMs = -1;
    };

    // How the unit's trace shows the host writing the parameter `name` (mode 2).
    static QByteArray hopWrite(const char* name)
    {
        return ">HN" + QByteArray::number(nksim::hopTable(2).byName(name)->number) + '=';
    }

    bool waitFor(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    int pause(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    qint64 now() const { return clock_.elapsed(); }
    QString stamp() const { return QStringLiteral("%1 s  ").arg(now() / 1000.0, 6, 'f', 1); }

    // ---- the unit's log -------------------------------------------------------------------

    // With --trace the unit logs every command it hears, and its own events.
    void readUnit()
    {
        QCoreApplication::processEvents(); // takes in what the processes wrote
        unit_.setReadChannel(QProcess::StandardError);
        while (unit_.canReadLine()) {
            const QByteArray line = unit_.readLine();
            unitLog_.write(QByteArray::number(now()) + ' ' + line);
            if (line.startsWith("USB  > ")) {
                lastCommandMs_ = now();
                if (line.contains(ackCommand_))
                    ackTimes_.append(now());
                if (line.contains(analyzerOn_)) {
                    analyzerRunning_ = true;
                } else if (line.contains(analyzerOff_)) {
                    // The program stopped the analyzer (a new connection starts
                    // with both instruments stopped): the user starts it again.
                    analyzerRunning_ = false;
                    runPending_ = true;
                }
            } else if (line.contains(": host connected")) {
                ++hostConnections_;
                connectedAtMs_ = now();
                runPending_ = true;
                if (unplugged_) { // the first connection since the unit was pulled out
                    unplugged_ = false;
                    ++reconnections_;
                }
                out(stamp() + QStringLiteral("unit: host connected"));
            } else if (line.contains(": off the bus")) {
                // Pulled out by the fault, or away for a moment (the unit changing mode).
                unitPresent_ = false;
                if (line.contains("(unplugged)")) {
                    unplugged_ = true;
                    ++unplugs_;
                    out(stamp() + QStringLiteral("unit: unplugged"));
                }
            } else if (line.contains(": back on the bus")) {
                unitPresent_ = true;
            }
        }
        unit_.setReadChannel(QProcess::StandardOutput);
    }

    // ---- the program ----------------------------------------------------------------------

    void runProgram(const QString& path)
    {
        ++starts_;
        QProcess program;
        program.setProcessEnvironment(env_);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(path, {});
        if (!program.waitForStarted(10000)) {
            out(QStringLiteral("soak: the program did not start: ") + program.errorString());
            ++badExits_;
            return;
        }
        programPid_ = program.processId();
        out(stamp() + QStringLiteral("program started (pid %1)").arg(programPid_));
        windows_.clear();
        dialog_ = {};
        lost_ = false;
        closing_ = false;
        lastCommandMs_ = now();
        const qint64 started = now();
        qint64 nextSample = started, nextWork = started + 20000, closeAskedMs = -1;
        bool closeRepeated = false;
        qint64 minutesShown = 0;
        stderrTail_.clear();
        while (!program.waitForFinished(static_cast<int>(kPollMs))) {
            readUnit();
            readProgram(program);
            const qint64 t = now();
            if (t >= nextSample) {
                nextSample = t + 2000;
                if (const long kb = residentKb(program.processId()); kb > 0) {
                    peakKb_ = std::max(peakKb_, kb);
                    if (starts_ == 1)
                        rss_.append({t - started, kb});
                    if ((t - started) / 60000 > minutesShown) {
                        minutesShown = (t - started) / 60000;
                        out(stamp() + QStringLiteral("program resident memory %1 MB").arg(kb / 1024.0, 0, 'f', 1));
                    }
                }
            }
            if (closing_ && t - closeAskedMs > 60000) {
                out(stamp() + QStringLiteral("soak: the program did not close within a minute: killed"));
                ++hangs_;
                program.kill();
                program.waitForFinished(5000);
                break;
            }
            if (!closing_ && lastCommandMs_ >= 0 && t - lastCommandMs_ > kSilentMs && !dialogOpen() && !lost_
                && t - started > 30000 && !unitGoneRecently(t)) {
                ++stalls_;
                out(stamp() + QStringLiteral("soak: the program has not talked to the unit for %1 s")
                                  .arg((t - lastCommandMs_) / 1000));
                lastCommandMs_ = t; // counted once per silence
            }
            look(t);
            if (!closing_ && t >= o_.seconds * 1000 && !dialogOpen()) {
                screenshot(QStringLiteral("end"));
                takeStreamingFigures();
                closing_ = true;
                closeAskedMs = t;
                if (windows_.contains(mainId_)) {
                    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainId_});
                    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")});
                }
                out(stamp() + QStringLiteral("user: File > Exit (Ctrl+Q)"));
            } else if (closing_ && !closeRepeated && t - closeAskedMs > 15000 && !dialogOpen()) {
                closeRepeated = true; // the keys went to a box that was closing: once more
                xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainId_});
                xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")});
            }
            if (!closing_ && t >= nextWork) {
                nextWork = t + pause(5000, 12000);
                work();
            }
        }
        readProgram(program);
        programPid_ = 0;
        if (program.exitStatus() != QProcess::NormalExit) {
            ++crashes_;
            out(stamp() + QStringLiteral("soak: the program CRASHED after %1 s (%2); its last words:")
                              .arg((now() - started) / 1000)
                              .arg(program.errorString()));
            for (const QString& l : stderrTail_)
                out(QStringLiteral("    ") + l);
        } else if (program.exitCode() != 0) {
            ++badExits_;
            out(stamp() + QStringLiteral("soak: the program ended with status %1").arg(program.exitCode()));
        } else {
            out(stamp() + QStringLiteral("program ended (status 0)"));
        }
        endedNormally_ = closing_ && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    }

    // The program logs every message box with its answer on standard error.
    void readProgram(QProcess& program)
    {
        static const QRegularExpression logged(QStringLiteral("^Benchware: message \"(.*?)\" answered (\\w+): (.*)$"));
        program.setReadChannel(QProcess::StandardError);
        while (program.canReadLine()) {
            const QByteArray raw = program.readLine();
            programLog_.write(QByteArray::number(now()) + ' ' + raw);
            const QString line = QString::fromUtf8(raw).trimmed();
            stderrTail_.append(line);
            if (stderrTail_.size() > 30)
                stderrTail_.removeFirst();
            const QRegularExpressionMatch m = logged.match(line);
            if (!m.hasMatch())
                continue;
            const QString title = m.captured(1), answer = m.captured(2), text = m.captured(3);
            ++messages_[title + QStringLiteral(": ") + text + QStringLiteral("  [") + answer + u']'];
            ++messageCount_;
            out(stamp() + QStringLiteral("message \"%1\": %2  [%3]").arg(title, text, answer));
            // The program has let the unit go: the user connects again from the menu.
            cannotFind_ += text.startsWith(QLatin1String("Can not find")) ? 1 : 0;
            if (text.startsWith(QLatin1String("Can not find")) || title == QLatin1String("Communications failed")
                || (title == QLatin1String("Communication Errors") && answer == QLatin1String("No"))) {
                lost_ = true;
                lostAtMs_ = now();
                reconnectAfterMs_ = pause(1000, 4000);
                impatient_ = pause(0, 3) == 0;
            }
            if (title == QLatin1String("Communication Errors") && answer == QLatin1String("Yes")) {
                ++promptYes_;
                runPending_ = true; // the user looks whether both instruments still run
            }
        }
        program.setReadChannel(QProcess::StandardOutput);
    }

    // ---- the user at the screen -----------------------------------------------------------

    bool dialogOpen() const { return !dialog_.id.isEmpty(); }

    // The program's windows on the screen, and what the user does about them.
    void look(qint64 t)
    {
        if (!programPid_)
            return;
        const QString dialog = scanWindows(t);
        if (!dialog.isEmpty()) {
            answerDialog(dialog, t);
            return;
        }
        dialog_ = {};
        if (closing_ || mainId_.isEmpty())
            return;
        // Mostly the user waits for the unit to be back; now and then they try at
        // once, and the program, finding none, goes on in demonstration mode.
        if (lost_ && (unitPresent_ || impatient_) && t - lostAtMs_ >= reconnectAfterMs_) {
            lost_ = false;
            connectFromMenu();
            return;
        }
        // Once the search window has gone, the user starts the instruments; a press
        // that did not start the analyzer is made again.
        if (runPressedMs_ >= 0 && !analyzerRunning_ && t - runPressedMs_ > 8000)
            runPending_ = true;
        if (runPending_ && !lost_ && connectedAtMs_ >= 0 && t - connectedAtMs_ > 3000 && t - searchSeenMs_ > 1500
            && t - lastCommandMs_ < 2000) {
            runPending_ = false;
            runPressedMs_ = t;
            pressRun();
        }
    }

    // Takes stock of the program's windows; returns a message box or dialog on the
    // screen, if any.
    QString scanWindows(qint64 t)
    {
        const QStringList ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(programPid_), QStringLiteral("--name"), QStringLiteral(".")})
                                    .split(u'\n', Qt::SkipEmptyParts);
        QMap<QString, Window> seen;
        for (const QString& id : ids)
            seen.insert(id, windows_.contains(id) ? windows_.value(id) : describe(id));
        windows_ = seen;
        mainId_.clear();
        QString dialog;
        for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
            if (it->title == QLatin1String("Searching for NK-4630"))
                searchSeenMs_ = t;
            switch (it->kind) {
            case Window::Main:
                mainId_ = it.key();
                break;
            case Window::Dialog:
                dialog = it.key();
                break;
            case Window::Other:
                break;
            }
        }
        return dialog;
    }

    Window describe(const QString& id)
    {
        Window w;
        w.title = xdo({QStringLiteral("getwindowname"), id});
        const QString type = xtool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG")))
            w.kind = Window::Dialog;
        else if (w.title.startsWith(kMainTitle) && type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL")))
            w.kind = Window::Main;
        return w;
    }

    // The user reads the box for a moment, then presses Return (its default button).
    void answerDialog(const QString& id, qint64 t)
    {
        if (dialog_.id != id) {
            dialog_ = {id, windows_.value(id).title, t, pause(300, 1500), -1};
            if (++dialogsSeen_ <= 3)
                screenshot(QStringLiteral("dialog-%1").arg(dialogsSeen_));
            return;
        }
        if (t - dialog_.seenMs < dialog_.readMs || (dialog_.answeredMs >= 0 && t - dialog_.answeredMs < 3000))
            return;
        dialog_.answeredMs = t;
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
    }

    // Instrument > Connect to NK-4630, from the keyboard.
    void connectFromMenu()
    {
        ++menuConnects_;
        out(stamp() + QStringLiteral("user: Instrument > Connect to NK-4630"));
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainId_});
        xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+i")});
        QThread::msleep(400);
        xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
        lastCommandMs_ = now();
    }

    // Clicks Run on the oscilloscope and on the spectrum analyzer (Run only ever
    // starts an instrument, so a running one goes on running). Both windows are
    // docked in the main window where a new profile puts them on this screen: the
    // scope below the menu bar, the analyzer below the scope.
    void pressRun()
    {
        click(mainId_, kScopeRun);
        click(mainId_, kSpectrumRun);
        ++runPresses_;
        out(stamp() + QStringLiteral("user: Run on the oscilloscope and on the spectrum analyzer"));
    }

    void click(const QString& window, QPoint at)
    {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // The scope's volts per division, one step up or down from the keyboard (a
    // click on the display gives the scope the keyboard); every other time also
    // the analyzer's window type, one step on (its settings, captions and
    // display change while the spectra stream).
    void work()
    {
        if (dialogOpen() || lost_ || mainId_.isEmpty() || now() - lastCommandMs_ > 2000)
            return;
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainId_});
        click(mainId_, kScopeDisplay);
        if (!scanWindows(now()).isEmpty())
            return; // a box came up meanwhile: the keys would choose its buttons
        xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
             ++changes_ % 2 ? QStringLiteral("ctrl+Down") : QStringLiteral("ctrl+Up")});
        if (changes_ % 2 == 0 && scanWindows(now()).isEmpty()) {
            click(mainId_, kSpectrumWindowType);
            ++windowTypes_;
        }
    }

    bool unitGoneRecently(qint64 t) const { return !unitPresent_ || t - lostAtMs_ < kSilentMs; }

    void screenshot(const QString& name)
    {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).toImage().save(shots_ + u'/' + name + QStringLiteral(".png"));
    }

    // The acknowledgements in the last 20 s before the end.
    void takeStreamingFigures()
    {
        const qint64 t = now();
        acksAtEnd_ = std::count_if(ackTimes_.cbegin(), ackTimes_.cend(), [t](qint64 at) { return t - at <= 20000; });
    }

    // ---- the report -----------------------------------------------------------------------

    int summary(const UnitFigures& u, bool unitFailed)
    {
        QStringList missed;
        const auto row = [](const QString& what, const QString& value) {
            out(QStringLiteral("  %1 %2").arg(what, -46).arg(value));
        };
        out(QString());
        out(QStringLiteral("== soak of %1 s (load average %2)").arg(now() / 1000).arg(QString::fromLatin1(readLoad())));
        row(QStringLiteral("crashes of the program"), QString::number(crashes_) + QStringLiteral("   (bar: 0)"));
        if (crashes_ > 0)
            missed << QStringLiteral("crashes");
        row(QStringLiteral("hangs, failed exits, unit failures"),
            QStringLiteral("%1, %2, %3").arg(hangs_).arg(badExits_).arg(unitFailed ? 1 : 0));
        if (hangs_ > 0 || badExits_ > 0 || unitFailed)
            missed << QStringLiteral("hangs or failed exits");
        row(QStringLiteral("program started / closed normally"),
            QStringLiteral("%1 time(s) / %2").arg(starts_).arg(endedNormally_ ? QStringLiteral("yes") : QStringLiteral("no")));
        if (!endedNormally_)
            missed << QStringLiteral("normal end");
        row(QStringLiteral("silences of a connected program (> 15 s)"), QString::number(stalls_));
        if (stalls_ > 0)
            missed << QStringLiteral("silences");

        row(QStringLiteral("messages shown"), QString::number(messageCount_));
        for (auto it = messages_.cbegin(); it != messages_.cend(); ++it)
            out(QStringLiteral("    %1 x  %2").arg(it.value(), 4).arg(it.key()));
        if (messageCount_ < dialogsSeen_ - 1) // the last one may be the close prompt still being logged
            missed << QStringLiteral("dialogs shown but not logged (%1 of %2)").arg(dialogsSeen_ - messageCount_).arg(dialogsSeen_);

        const long reconnections = reconnections_;
        row(QStringLiteral("reconnections made"),
            QStringLiteral("%1 after %2 unplugs   (Instrument > Connect used %3 times; the unit saw %4 host "
                           "connections, a mode change at start-up included)")
                .arg(reconnections)
                .arg(unplugs_)
                .arg(menuConnects_)
                .arg(hostConnections_));
        row(QStringLiteral("exchanges taken up again after a prompt"),
            QStringLiteral("%1   (\"re-connect?\" answered Yes %2 times, %3 of them found no unit)")
                .arg(promptYes_ - cannotFind_)
                .arg(promptYes_)
                .arg(cannotFind_));
        row(QStringLiteral("Run pressed on both instruments"), QStringLiteral("%1 times").arg(runPresses_));
        row(QStringLiteral("scope volts per division changed"), QStringLiteral("%1 times").arg(changes_));
        row(QStringLiteral("analyzer window type stepped on"), QStringLiteral("%1 times").arg(windowTypes_));

        if (o_.seconds >= kGrowthRunS) {
            const auto meanKb = [&](qint64 fromMs, qint64 toMs) {
                double sum = 0;
                int n = 0;
                for (const auto& [at, kb] : rss_)
                    if (at >= fromMs && at < toMs) {
                        sum += kb;
                        ++n;
                    }
                return n ? sum / n : 0.0;
            };
            const qint64 lastAt = rss_.isEmpty() ? 0 : rss_.back().first;
            const double first = meanKb(60000, 70000), last = meanKb(lastAt - 10000, lastAt + 1);
            if (first > 0 && last > 0) {
                const double growth = 100.0 * (last - first) / first;
                row(QStringLiteral("resident memory growth after the first minute"),
                    QStringLiteral("%1 %   (%2 MB at 1 min -> %3 MB at %4 min, peak %5 MB; bar: < 2 %)")
                        .arg(growth, 0, 'f', 2)
                        .arg(first / 1024.0, 0, 'f', 1)
                        .arg(last / 1024.0, 0, 'f', 1)
                        .arg(lastAt / 60000.0, 0, 'f', 1)
                        .arg(peakKb_ / 1024.0, 0, 'f', 1));
                if (growth >= 2.0)
                    missed << QStringLiteral("memory growth");
            } else {
                row(QStringLiteral("resident memory"), QStringLiteral("not measured (the first program run was short)"));
                missed << QStringLiteral("memory not measured");
            }
        } else {
            row(QStringLiteral("resident memory"),
                QStringLiteral("peak %1 MB (growth after the first minute is judged in runs of 3 minutes or more)")
                    .arg(peakKb_ / 1024.0, 0, 'f', 1));
        }

        if (!u.found) {
            row(QStringLiteral("records"), QStringLiteral("the unit gave no figures"));
            missed << QStringLiteral("record figures");
        } else {
            // A connection ends once, by an unplug or by the program (a new
            // connection's start, or its end at exit); each may take the record in flight.
            const long stoppedBeyond = std::max(0L, u.stopped - u.connections);
            const long lost = (u.givenUp - u.givenUpOdd) + stoppedBeyond;
            const long accounted = u.acked + u.givenUp + u.unplugged + u.stopped + u.inFlight;
            row(QStringLiteral("records sent by the unit"), QString::number(u.sent));
            row(QStringLiteral("  acknowledged by the program"),
                QStringLiteral("%1 (%2 scope, %3 spectra; %4 acknowledgements heard by the unit)")
                    .arg(u.acked)
                    .arg(u.acked - u.spectra)
                    .arg(u.spectra)
                    .arg(ackTimes_.size()));
            row(QStringLiteral("  refused for their length (injected)"), QString::number(u.givenUpOdd));
            row(QStringLiteral("  in flight when unplugged (injected)"), QString::number(u.unplugged));
            row(QStringLiteral("  in flight when a connection ended"), QString::number(u.stopped));
            row(QStringLiteral("  in flight at the end"), QString::number(u.inFlight));
            row(QStringLiteral("  never acknowledged otherwise"), QString::number(u.givenUp - u.givenUpOdd));
            row(QStringLiteral("records lost outside the injected faults"), QString::number(lost) + QStringLiteral("   (bar: 0)"));
            row(QStringLiteral("commands answered by the unit"), QString::number(u.commands));
            if (lost > 0)
                missed << QStringLiteral("records lost");
            if (accounted != u.sent)
                missed << QStringLiteral("record accounting (%1 of %2)").arg(accounted).arg(u.sent);
            if (u.spectra == 0 || u.acked - u.spectra == 0)
                missed << QStringLiteral("both instruments streaming");
            if (o_.faults && (unplugs_ == 0 || reconnections == 0))
                missed << QStringLiteral("the unplugs were met");
        }
        row(QStringLiteral("acknowledgements in the last 20 s"), QString::number(acksAtEnd_));
        if (acksAtEnd_ == 0)
            missed << QStringLiteral("streaming at the end");

        out(missed.isEmpty() ? QStringLiteral("every bar met") : QStringLiteral("MISSED: ") + missed.join(QStringLiteral(", ")));
        return o_.check && !missed.isEmpty() ? 1 : 0;
    }

    static QByteArray readLoad()
    {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
    }

    const Options o_;
    std::mt19937 rng_;
    QTemporaryDir home_;
    QString shots_; // screenshots, the unit's trace and the program's standard error
    QFile unitLog_, programLog_;
    QProcessEnvironment env_;
    QProcess unit_;
    QElapsedTimer clock_;
    const QByteArray ackCommand_, analyzerOn_, analyzerOff_;
    qint64 programPid_ = 0;

    // The unit's side.
    long hostConnections_ = 0;
    int unplugs_ = 0, reconnections_ = 0;
    bool unitPresent_ = true, unplugged_ = false;
    qint64 lastCommandMs_ = -1, connectedAtMs_ = -1;
    QList<qint64> ackTimes_;
    qint64 acksAtEnd_ = 0;

    // The program's side.
    int starts_ = 0, crashes_ = 0, hangs_ = 0, badExits_ = 0, stalls_ = 0;
    bool endedNormally_ = false;
    QStringList stderrTail_;
    QList<std::pair<qint64, long>> rss_;
    long peakKb_ = 0;
    QMap<QString, int> messages_;
    int messageCount_ = 0, dialogsSeen_ = 0;

    // The user's.
    QMap<QString, Window> windows_;
    QString mainId_;
    OpenDialog dialog_;
    bool lost_ = false, impatient_ = false, closing_ = false, runPending_ = false, analyzerRunning_ = false;
    qint64 runPressedMs_ = -1, searchSeenMs_ = -100000;
    qint64 lostAtMs_ = -100000;
    int promptYes_ = 0, cannotFind_ = 0, reconnectAfterMs_ = 0, menuConnects_ = 0, runPresses_ = 0, changes_ = 0,
        windowTypes_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--minutes") && i + 1 < args.size()) {
            o.seconds = static_cast<qint64>(value.toDouble() * 60);
            ++i;
        } else if (a == QLatin1String("--seconds") && i + 1 < args.size()) {
            o.seconds = value.toLongLong();
            ++i;
        } else if (a == QLatin1String("--scene") && i + 1 < args.size()) {
            o.scene = value.toInt();
            ++i;
        } else if (a == QLatin1String("--seed") && i + 1 < args.size()) {
            o.seed = value.toUInt();
            ++i;
        } else if (a == QLatin1String("--no-faults")) {
            o.faults = false;
        } else if (a == QLatin1String("--check")) {
            o.check = true;
        } else {
            std::fprintf(stderr, "usage: soak [--minutes M | --seconds S] [--scene N] [--seed N] [--no-faults] [--check]\n");
            return 2;
        }
    }
    if (o.seconds < 40) {
        std::fprintf(stderr, "soak: a run takes at least 40 seconds\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "soak: runs under an X server (xvfb-run, see scripts/soak.sh)\n");
        return 2;
    }
    return Soak(o).run();
}
