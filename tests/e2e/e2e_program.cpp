// End to end: the program installed into a private prefix, started under a real
// X server against the simulated unit (nk4630-sim) or without one, driven as a
// user drives it (xdotool for keys and clicks), with screenshots of the screen
// saved into the build tree. Closing it writes settings.dat.
#include "RunEvents.h"
#include "fil_CfgFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kMainTitle = QStringLiteral("NK-4630 Instrument Suite");

// Runs events (the processes' output comes in) until `done` or `ms` have passed.
bool waitFor(const std::function<bool()>& done, int ms)
{
    return bw::RunEventsUntil(done, ms, {.eventsMs = 100, .sleepMs = 50});
}

// Runs xdotool with `args`; its standard output, trimmed.
QString xdo(const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(15000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QRect windowGeometry(const QString& id)
{
    const QString shell = xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    QRect r;
    for (const QString& line : shell.split(u'\n')) {
        const QString key = line.section(u'=', 0, 0);
        const int value = line.section(u'=', 1).toInt();
        if (key == QLatin1String("X"))
            r.moveLeft(value);
        else if (key == QLatin1String("Y"))
            r.moveTop(value);
        else if (key == QLatin1String("WIDTH"))
            r.setWidth(value);
        else if (key == QLatin1String("HEIGHT"))
            r.setHeight(value);
    }
    return r;
}

// The largest visible window whose whole title is `title`, or empty.
QString findWindow(const QString& title)
{
    const QString pattern = u'^' + QRegularExpression::escape(title) + u'$';
    QString best;
    int bestArea = -1;
    for (const QString& id : xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  pattern})
                                 .split(u'\n', Qt::SkipEmptyParts)) {
        const QRect r = windowGeometry(id);
        if (r.width() * r.height() > bestArea) {
            bestArea = r.width() * r.height();
            best = id;
        }
    }
    return best;
}

QString waitForWindow(const QString& title, int ms)
{
    QString id;
    waitFor([&] { return !(id = findWindow(title)).isEmpty(); }, ms);
    return id;
}

// Presses keys in the window (it gets the keyboard first).
void pressKeys(const QString& window, const QString& keys)
{
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// Saves the whole screen into the build tree and returns it.
QImage screenshot(const QString& name)
{
    QDir().mkpath(QStringLiteral(BW_SCREENSHOT_DIR));
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(QStringLiteral(BW_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    return image;
}

// Pixels of the trace colour (the general settings' default, pure green) on the screen.
int tracePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == QColor(0, 255, 0);
    return n;
}

QString settingOf(const QString& path, const char* section, const char* name, int type)
{
    fil_CfgFile file;
    QString error, value;
    if (!file.ckelm_ReadConfigFile(path, error))
        return QStringLiteral("<unreadable: ") + error + u'>';
    file.cfg_GetSetting(QString::fromLatin1(section), QString::fromLatin1(name), type, value, QStringLiteral("<none>"));
    return value;
}

class InstalledProgram : public ::testing::Test {
protected:
    // `cmake --install` of this build into a private prefix, once.
    static void SetUpTestSuite()
    {
        prefix_ = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(BW_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(BW_BINARY_DIR), QStringLiteral("--prefix"),
                       prefix_->path()});
        install.waitForFinished(120000);
        installLog_ = QString::fromLocal8Bit(install.readAll());
        installed_ = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        prefix_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(installed_) << installLog_.toStdString();
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under xvfb-run";
        const QString runtime = root_.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_DATA_HOME"), root_.filePath(QStringLiteral("data")));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The library lies in the prefix's library folder: the loader is told, as
        // for any program installed under a prefix of its own.
        env_.insert(QStringLiteral("LD_LIBRARY_PATH"), prefix_->path() + QStringLiteral("/lib"));
        settingsPath_ = root_.filePath(QStringLiteral("data/Nardek/InstrumentSuite/settings.dat"));
    }

    void TearDown() override
    {
        for (QProcess* p : {program_.get(), unit_.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    QString bin(const char* name) const { return prefix_->path() + QStringLiteral("/bin/") + QLatin1String(name); }

    void startUnit(int scene)
    {
        unit_ = std::make_unique<QProcess>();
        unit_->setProcessEnvironment(env_);
        unit_->setProcessChannelMode(QProcess::MergedChannels);
        unit_->start(bin("nk4630-sim"), {QStringLiteral("--scene"), QString::number(scene), QStringLiteral("--trace")});
        ASSERT_TRUE(unit_->waitForStarted(5000));
        const QString socket = root_.filePath(QStringLiteral("run/nk4630-usb/SN110001"));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 5000));
    }

    // What the simulated unit has heard and answered so far.
    QString unitTrace()
    {
        unitLog_ += QString::fromLocal8Bit(unit_->readAll());
        return unitLog_;
    }

    // Its output goes to the test's, or is kept for reading (MergedChannels).
    void startProgram(QProcess::ProcessChannelMode output = QProcess::ForwardedChannels)
    {
        program_ = std::make_unique<QProcess>();
        program_->setProcessEnvironment(env_);
        program_->setProcessChannelMode(output);
        program_->start(bin("Benchware"), {});
        ASSERT_TRUE(program_->waitForStarted(5000));
    }

    // File > Exit by its shortcut, and Yes to "Confirm Close".
    void closeProgram(const QString& mainWindow)
    {
        pressKeys(mainWindow, QStringLiteral("ctrl+q"));
        const QString confirm = waitForWindow(QStringLiteral("Confirm Close"), 10000);
        ASSERT_FALSE(confirm.isEmpty()) << "the close prompt";
        pressKeys(confirm, QStringLiteral("Return"));
        ASSERT_TRUE(program_->waitForFinished(20000));
        EXPECT_EQ(program_->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_->exitCode(), 0);
    }

    static QTemporaryDir* prefix_;
    static bool installed_;
    static QString installLog_;
    QTemporaryDir root_;
    QProcessEnvironment env_;
    QString settingsPath_;
    std::unique_ptr<QProcess> unit_;
    std::unique_ptr<QProcess> program_;
    QString unitLog_;
};

QTemporaryDir* InstalledProgram::prefix_ = nullptr;
bool InstalledProgram::installed_ = false;
QString InstalledProgram::installLog_;

TEST_F(InstalledProgram, ConnectsToTheSimulatedUnitAndWritesItsSettingsWhenClosed)
{
    startUnit(2);
    startProgram();
    // Connected: the unit was told to send its records (Xfer.Enable, HOP 31, = 1),
    // and the instruments poll it on every tick.
    ASSERT_TRUE(waitFor([&] { return unitTrace().contains(QStringLiteral(">HN31=1")); }, 20000)) << unitTrace().right(2000).toStdString();
    waitFor([] { return false; }, 1500);
    const QString main = findWindow(kMainTitle);
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(findWindow(QStringLiteral("Communications failed")).isEmpty());
    EXPECT_TRUE(findWindow(kMainTitle + QStringLiteral("  (Demonstration Mode)")).isEmpty());
    EXPECT_TRUE(findWindow(QStringLiteral("Demo Data Selector")).isEmpty());
    EXPECT_EQ(xdo({QStringLiteral("getwindowname"), main}), kMainTitle);
    screenshot(QStringLiteral("connected"));

    EXPECT_FALSE(QFile::exists(settingsPath_));
    closeProgram(main);
    EXPECT_EQ(settingOf(settingsPath_, "GEN_SETTINGS", "Docked", fil_CfgFile::TypeInteger), QStringLiteral("1"));
    EXPECT_NE(settingOf(settingsPath_, "DSO_SETTINGS", "TriggerMode", fil_CfgFile::TypeInteger), QStringLiteral("<none>"));
    EXPECT_NE(settingOf(settingsPath_, "SPECT_SETTINGS", "Decindex", fil_CfgFile::TypeInteger), QStringLiteral("<none>"));
}

TEST_F(InstalledProgram, WithoutAUnitItOffersTheDemonstrationFiles)
{
    startProgram();
    const QString failed = waitForWindow(QStringLiteral("Communications failed"), 20000);
    ASSERT_FALSE(failed.isEmpty()) << "the reason is shown";
    screenshot(QStringLiteral("demo-message"));
    pressKeys(failed, QStringLiteral("Return"));

    const QString main = waitForWindow(kMainTitle + QStringLiteral("  (Demonstration Mode)"), 10000);
    ASSERT_FALSE(main.isEmpty());
    const QString demo = waitForWindow(QStringLiteral("Demo Data Selector"), 10000);
    ASSERT_FALSE(demo.isEmpty());

    // The first signal button ("1 kHz Test Tone"): 600 twips from the left and
    // 2020 twips from the top of the window, 3200 by 420 twips (96 dots per inch).
    xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), demo, QStringLiteral("146"), QStringLiteral("148"),
         QStringLiteral("click"), QStringLiteral("1")});
    waitFor([] { return false; }, 1500);
    EXPECT_GT(tracePixels(screenshot(QStringLiteral("demo-loaded"))), 100) << "the file's traces are on the screen";

    closeProgram(main);
    // The demonstration file's scope settings were loaded: 5 ms time base, 5 V range, Single.
    EXPECT_EQ(settingOf(settingsPath_, "DSO_SETTINGS", "HSpanIndex", fil_CfgFile::TypeInteger), QStringLiteral("2"));
    EXPECT_EQ(settingOf(settingsPath_, "DSO_SETTINGS", "VSpanIndex", fil_CfgFile::TypeInteger), QStringLiteral("2"));
    EXPECT_EQ(settingOf(settingsPath_, "DSO_SETTINGS", "TriggerMode", fil_CfgFile::TypeInteger), QStringLiteral("2"));
}

// A second start (a file double-clicked while the program runs) hands its file to
// the running program and ends, instead of contending for the unit; so does a
// start with no file, which only brings the running program forward.
TEST_F(InstalledProgram, ASecondStartHandsItsFileToTheRunningProgramAndEnds)
{
    startUnit(2);
    startProgram(QProcess::MergedChannels);
    ASSERT_TRUE(waitFor([&] { return unitTrace().contains(QStringLiteral(">HN31=1")); }, 20000));
    const QString main = waitForWindow(kMainTitle, 10000);
    ASSERT_FALSE(main.isEmpty());

    // A file that is not there: the running program says so, as for one named on its own command line.
    const QString missing = root_.filePath(QStringLiteral("gone away.cfg"));
    QString output;
    for (const QStringList& arguments : {QStringList{missing}, QStringList{}}) {
        QProcess second;
        second.setProcessEnvironment(env_);
        second.start(bin("Benchware"), arguments);
        ASSERT_TRUE(second.waitForFinished(10000)) << "the second start ends";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_TRUE(waitFor(
        [&] {
            output += QString::fromLocal8Bit(program_->readAll());
            return output.contains(QStringLiteral("cannot read ") + missing);
        },
        10000))
        << output.toStdString();
    EXPECT_EQ(program_->state(), QProcess::Running);
    closeProgram(main);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
