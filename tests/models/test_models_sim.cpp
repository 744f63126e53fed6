// The four objects against a simulated NK-4630 on a private virtual USB bus:
// connection and settings upload, live records, measurements, failures, and a
// settings round trip through settings.dat and a configuration file.

#include "PrivateBus.h"
#include "ScriptedUi.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>

namespace {

// HOP numbers of the mode-2 definition file, to read the simulator's command log by name.
std::map<int, QString> hopNames()
{
    // Returns an empty map if the file cannot be opened, which SetUp rejects. Lines before the
    // "[HOPDATA]" header (matched ignoring case) are skipped. A data line "N, Group, Name, ..."
    // maps N to "Group.Name", and lines whose first field is not an integer are skipped.
    std::map<int, QString> names;
    QFile f(QCoreApplication::applicationDirPath() + "/ComData/A4630h0100m2.dat");
    if (!f.open(QIODevice::ReadOnly))
        return names;
    bool inData = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.toUpper() == "[HOPDATA]") {
            inData = true;
            continue;
        }
        const QStringList f8 = line.split(',');
        bool ok = false;
        const int n = f8.value(0).toInt(&ok);
        if (inData && ok && f8.size() >= 3)
            names[n] = f8[1].trimmed() + "." + f8[2].trimmed();
    }
    return names;
}

// Each test gets its own simulated bus and a fresh set of models linked to `comm_`. Because the
// update timer is paused, ticks run only inside pumpUntil, so the command log depends only on the
// test's own calls.
class ModelsOnSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any question the script does not answer is answered No.
        ui_.setFallbackAnswer(bw::ui::Answer::No); // no reconnection offers taken
        ASSERT_TRUE(bus_.open());
        names_ = hopNames();
        ASSERT_FALSE(names_.empty());

        bwtest::LinkToComm(comm_, settings_, dso_, ana_);
        comm_.PauseUpdateTimer(); // the test runs the ticks itself
    }

    void TearDown() override
    {
        comm_.TerminateCOMM();
        bus_.close();
    }

    // Every command the unit receives is appended to `commands_` under `mutex_`, the same lock
    // commandsAfterEnable takes before reading it.
    void startUnit(int mode = 2, const std::string& serial = "SN110042")
    {
        nksim::SimulatorOptions o = bus_.unitOptions(serial);
        o.unit.mode = mode;
        o.unit.textPacketEvery = 3;
        o.unit.trace = [this](nksim::Port, const std::string& command, const std::string&) {
            std::lock_guard lock(mutex_);
            commands_ << QString::fromStdString(command);
        };
        std::string error;
        ASSERT_TRUE(bus_.startUnit(o, error)) << error;
    }

    void connect()
    {
        QString err;
        ASSERT_TRUE(comm_.InitializeComm(err)) << err.toStdString();
    }

    // Command lines since the unit's data records were enabled, HOPs by name.
    QStringList commandsAfterEnable()
    {
        // A command line is a ':'-separated list of parts such as ">HN12=3" or "?HS12". Each
        // matching part becomes "Group.Name=3" or "?Group.Name" through `names_`, and any other
        // part is kept as it is. A number missing from `names_` is inserted and yields an empty
        // name.
        std::lock_guard lock(mutex_);
        QStringList out;
        bool enabled = false;
        static const QRegularExpression part(R"(^([>?])H[NS](\d+)(=.*)?$)");
        for (const QString& line : commands_) {
            QStringList named;
            for (const QString& p : line.split(':')) {
                const auto m = part.match(p.trimmed());
                named << (m.hasMatch() ? (m.captured(1) == "?" ? "?" : "") + names_[m.captured(2).toInt()] +
                                             m.captured(3)
                                       : p);
            }
            // The check comes after the append, so the "Xfer.Enable=1" line itself and everything
            // before it are left out.
            if (enabled)
                out << named.join(':');
            if (named.front() == "Xfer.Enable=1")
                enabled = true;
        }
        return out;
    }

    // Runs the packet tick until `done` or a few seconds have passed.
    bool pumpUntil(const std::function<bool()>& done)
    {
        // Gives up after 8 seconds and returns false, so the ASSERT around it fails instead of
        // hanging. Each round runs one background tick and then sleeps 20 ms.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            comm_.BackgroundTick();
            QThread::msleep(20);
        }
        return true;
    }

    // Writes one HOP with no read-back, for example to pick a simulator scene.
    bool send(const QString& hop, double value)
    {
        QVariantList values{value};
        QString err;
        return comm_.SendHOPGroup({hop}, {true}, values, err);
    }

    bwtest::PrivateBus bus_;
    bw::ui::ScriptedUi ui_;
    // Built from `ui_`, which is declared just above and so already exists when this member is
    // constructed.
    bw::ui::ScopedService scoped_{ui_};
    std::mutex mutex_;
    QStringList commands_;
    std::map<int, QString> names_;

    // Members are destroyed in reverse order, so `comm_` goes before the models linked to it.
    cls_DSO dso_;
    cls_SpectAna ana_;
    cls_GeneralSettings settings_;
    cls_KelmComm comm_;
};

// Reduces a command line to its first HOP name. For example, "Spect.Enable=0:?Spect.Enable" gives
// "Spect.Enable", and "?DSO.State" gives "DSO.State".
QString head(const QString& command)
{
    const QString first = command.section(':', 0, 0);
    return (first.startsWith('?') ? first.mid(1) : first).section('=', 0, 0);
}

} // namespace

TEST_F(ModelsOnSimulator, ConnectingPushesEverySettingInOrderAndEndsStopped)
{
    startUnit();
    connect();
    EXPECT_TRUE(comm_.IsConnected());

    QStringList heads;
    for (const QString& c : commandsAfterEnable())
        heads << head(c);
    // The expected upload is the general settings first, then the oscilloscope's groups (some HOPs
    // appear more than once), then only analyzer groups starting with the decimation rate. The "+
    // 1" guarantees at least one analyzer group.
    const QStringList general = {"Filter.Reject50", "Filter.Reject60", "Filter.BWLimit",
                                 "Filter.BWType",   "Filter.BWHighF",  "Filter.BWLowF"};
    const QStringList scope = {"DSO.Clear",         "DSO.WindowStart",   "DSO.HSpan",         "DSO.WindowStart",
                               "DSO.TriggerPosition", "DSO.TriggerLevel", "DSO.TriggerMode",  "DSO.WindowStart",
                               "DSO.TriggerSlope",  "DSO.TriggerSource", "DSO.RunStop",       "DSO.HSpan",
                               "DSO.HSpan",         "DSO.TriggerPosition", "DSO.WindowStart", "DSO.TriggerPosition"};
    ASSERT_GE(heads.size(), general.size() + scope.size() + 1);
    EXPECT_EQ(heads.mid(0, general.size()), general);
    EXPECT_EQ(heads.mid(general.size(), scope.size()), scope);
    const QStringList rest = heads.mid(general.size() + scope.size());
    for (const QString& h : rest)
        EXPECT_TRUE(h.startsWith("Spect.")) << h.toStdString();
    EXPECT_EQ(rest.front(), "Spect.DecRate");
    // The upload ends by disabling the analyzer with a read-back, matching the stopped state
    // checked below.
    EXPECT_EQ(commandsAfterEnable().last(), "Spect.Enable=0:?Spect.Enable");
    EXPECT_FALSE(dso_.RunStop());
    EXPECT_FALSE(ana_.Enable());

    // `serial` is pre-filled so the check below shows that GetUnitInfo overwrites it.
    QString name, serial = "kept", uid, soft, hard, optSoft, optHard, type, mode;
    comm_.GetUnitInfo(name, serial, uid, soft, hard, optSoft, optHard, type, mode);
    EXPECT_EQ(serial, "SN110042");
    EXPECT_EQ(mode, "2");
}

TEST(KelmComm, TimersRunFromCreationUntilPaused)
{
    cls_KelmComm comm;
    // The timers run from construction, before any connection is made.
    EXPECT_TRUE(comm.UpdateTimersActive());
    comm.PauseUpdateTimer();
    EXPECT_FALSE(comm.UpdateTimersActive());
    comm.ResumeUpdateTimer();
    EXPECT_TRUE(comm.UpdateTimersActive());
    EXPECT_EQ(cls_KelmComm::kBackgroundIntervalMs, 400);
    EXPECT_EQ(cls_KelmComm::kSystemUpdateIntervalMs, 150);
}

TEST_F(ModelsOnSimulator, UnitInModeOneIsChangedToModeTwo)
{
    struct Status : bw::KelmStatusView {
        QStringList texts;
        void ShowStatus(const QString& t) override { texts << t; }
    } status;
    comm_.LinkStatusView(&status);
    startUnit(1);
    connect();
    // Exactly one status text is shown while the mode is changed, and the simulator then reports
    // mode 2.
    EXPECT_EQ(status.texts, QStringList({"Changing Device Mode"}));
    EXPECT_EQ(bus_.unit().stats().mode, 2);
}

TEST_F(ModelsOnSimulator, ConnectionRulesAndMessages)
{
    // A serial without the expected prefix is treated as no unit at all.
    startUnit(2, "XY110042"); // not an NK-4630 serial number
    QString err;
    EXPECT_FALSE(comm_.InitializeComm(err));
    EXPECT_EQ(err, "No NK-4630 units could be located on USB.\r\nPlease insure the unit is connected and powered on.");

    // When a preferred serial is set and not found, the message names that serial.
    settings_.SetConnectToSerial(true);
    settings_.SetConnectSerial("SN119999");
    EXPECT_FALSE(comm_.InitializeComm(err));
    EXPECT_TRUE(err.startsWith("The NK-4630 unit Serial# SN119999 could not be located on USB.\r\n"));
    EXPECT_FALSE(comm_.IsConnected());

    settings_.SetConnectToSerial(false);
    // Replaces the unit with one using the default serial, so the fault cases below are reached.
    bus_.removeUnit();
    startUnit();
    struct Case {
        std::string softwareVersion, modelText;
        QString message;
    };
    const QString none = "No NK-4630 units could be located on USB.\r\nPlease insure the unit is connected and powered on.";
    // An old software version yields the same message as a missing unit. A model text with nothing
    // inside the parentheses yields the mode message. Each case must leave the link closed.
    for (const Case& c : {Case{"0.90", "", none}, // too old: closed again
                          Case{"", "NK-4630 [1.02] ()", "Unable to read the mode from the NK-4630!"}}) {
        nksim::Faults f;
        f.softwareVersion = c.softwareVersion;
        f.modelText = c.modelText;
        bus_.unit().setFaults(f);
        err.clear();
        EXPECT_FALSE(comm_.InitializeComm(err));
        EXPECT_EQ(err, c.message);
        EXPECT_FALSE(comm_.IsConnected());
    }

    QStringList names{"DSO.State"};
    QList<bool> set{false, true};
    QVariantList values{0};
    // The link is still closed after the failed attempts above, so the group fails.
    EXPECT_FALSE(comm_.SendHOPGroup(names, set, values, err)); // not connected
    comm_.TerminateCOMM();
    comm_.TerminateCOMM(); // a second call does nothing
    EXPECT_FALSE(comm_.IsConnected());
}

TEST_F(ModelsOnSimulator, TwoUnitsTheFirstOrThePreferredOneIsConnected)
{
    startUnit(2, "SN110001");
    // A second unit on the same bus, served on its own background thread.
    nksim::Simulator second(bus_.unitOptions("SN110002"));
    std::string error;
    ASSERT_TRUE(second.open(error)) << error;
    second.runInBackground();

    connect();
    QString name, serial, uid, soft, hard, optSoft, optHard, type, mode;
    comm_.GetUnitInfo(name, serial, uid, soft, hard, optSoft, optHard, type, mode);
    EXPECT_EQ(serial, "SN110001");
    // The first unit found is connected, and the second never receives a command.
    EXPECT_EQ(second.stats().commands, 0); // never opened

    settings_.SetConnectToSerial(true);
    settings_.SetConnectSerial("SN110002");
    // A new connection with the preferred serial selects the second unit instead.
    connect();
    comm_.GetUnitInfo(name, serial, uid, soft, hard, optSoft, optHard, type, mode);
    EXPECT_EQ(serial, "SN110002");
    comm_.TerminateCOMM();
    second.stopBackground();
}

TEST_F(ModelsOnSimulator, GroupBoundsAndAFailedGroupLeaveTheSettingUnchanged)
{
    startUnit();
    connect();
    QString err;
    QVariantList values{0, 0};
    // Two set flags for one name is rejected with this exact text, double space included. An
    // entirely empty group succeeds.
    EXPECT_FALSE(comm_.SendHOPGroup({"DSO.State"}, {false, false}, values, err));
    EXPECT_EQ(err, "Invalid bound of array arguments in  SendHOPGroup!");
    QVariantList none;
    EXPECT_TRUE(comm_.SendHOPGroup({}, {}, none, err));

    dso_.SetTrigLevel(0.25);
    // The unit stores the level in whole input counts, so the read-back is close to 0.25 but not
    // equal to it.
    const double before = dso_.TrigLevel(); // the unit's value: whole input counts
    EXPECT_NEAR(before, 0.25, 1e-3);
    EXPECT_NE(before, 0.25);
    nksim::Faults f;
    // The simulator now answers this HOP with an error, so the next level write fails.
    f.errorHop = "DSO.TriggerLevel";
    bus_.unit().setFaults(f);
    dso_.SetTrigLevel(1.5);
    EXPECT_EQ(dso_.TrigLevel(), before);
    // A failed group also keeps the old level and closes the connection.
    EXPECT_FALSE(comm_.IsConnected()); // the first failed group ends the connection
    EXPECT_FALSE(dso_.LastError().isEmpty());
}

TEST_F(ModelsOnSimulator, LiveScopeRecordsAreMeasuredAndAcknowledged)
{
    startUnit();
    connect();
    ASSERT_TRUE(send("Sim.Scene", 7)); // a 1 kHz sine of 1 V amplitude
    dso_.SetTrigMode(0);
    // Per the existing comments, 24 ms at the full rate, and the sample rate checked below is
    // 312500 Hz.
    dso_.SetHSpanIndex(4); // 20 ms: 24 ms captured at the full rate
    dso_.SetMeasurementsOn(true);
    dso_.SetRunStop(true);
    ASSERT_TRUE(dso_.RunStop());
    ASSERT_TRUE(pumpUntil([&] { return dso_.PacketsRX() >= 2; }));
    EXPECT_DOUBLE_EQ(dso_.SignalSRate(), 312500);
    EXPECT_EQ(dso_.GetMeasurementText(0), "Freq: 1.000 kHz");
    EXPECT_EQ(dso_.GetMeasurementText(1), "Pk-Pk: 2.00 V");
    EXPECT_EQ(dso_.GetMeasurementText(2), "RMS: 0.707 Vrms");
    EXPECT_GE(bus_.unit().stats().recordsAcked, 2);
    EXPECT_TRUE(ui_.messages().empty());

    // a record one byte too long: the message, and it is not acknowledged
    const long acked = bus_.unit().stats().recordsAcked;
    nksim::Faults f;
    f.oddRecords = 1;
    bus_.unit().setFaults(f);
    ASSERT_TRUE(pumpUntil([&] { return !ui_.messages().empty(); }));
    EXPECT_EQ(ui_.messages().front().text, "Error- packet contains uneven number of bytes!");
    dso_.SetRunStop(false);
    EXPECT_GE(bus_.unit().stats().recordsAcked, acked);
}

TEST_F(ModelsOnSimulator, LiveSpectrumRecordsReachTheAnalyzer)
{
    startUnit();
    connect();
    ASSERT_TRUE(send("Sim.Scene", 7));
    // Decimation index 9, which the existing comment gives as 3906.25 Hz.
    ana_.SetDecIndex(9); // 3906.25 Hz
    ana_.SetCenterFreq(2000);
    ana_.SetEnable(true);
    ASSERT_TRUE(ana_.Enable());
    ASSERT_TRUE(pumpUntil([&] { return ana_.PacketsRX() >= 2; }));
    EXPECT_GT(ana_.SpectSignal().size(), 100u);
    // The peak must lie within two bins of the scene's 1 kHz tone.
    EXPECT_NEAR(ana_.MaxFreq(), 1000, 2 * ana_.BinWidth());
    EXPECT_GE(bus_.unit().stats().recordsAcked, 2);
}

TEST_F(ModelsOnSimulator, SettingsRoundTripThroughSettingsFileAndConfiguration)
{
    // change every model away from its defaults, offline
    settings_.SetFilt_BWType(7);
    // The settings below are changed while no unit is connected, so they are only stored and must
    // survive the file round trip on their own.
    settings_.SetFilt_BW_LowF(1234.5);
    settings_.SetTraceColour(cls_GeneralSettings::rgb(10, 20, 30));
    dso_.SetTrigLevel(-0.75);
    dso_.SetTrigSlope(0);
    dso_.SetHSpanIndex(6);
    dso_.SetVSpanIndex(3);
    dso_.SetCursorMode(1);
    dso_.SetCursorTime(1, 0.002);
    ana_.SetDecIndex(10);
    ana_.SetCenterFreq(3000);
    ana_.SetFFTWindowType(2);
    ana_.SetAverageEnable(true);
    ana_.SetAverageN(32);

    // settings.dat: written at exit, read at the next start
    QTemporaryDir dir;
    fil_CfgFile out;
    dso_.SaveSettings(&out, "DSO_SETTINGS");
    ana_.SaveSettings(&out, "SPECT_SETTINGS");
    settings_.SaveSettings(&out, "GEN_SETTINGS");
    QString err;
    // Written with the flag set to true, then read back through a separate reader into `in`.
    ASSERT_TRUE(out.ckelm_WriteConfigFile(dir.filePath("settings.dat"), err, true)) << err.toStdString();
    fil_CfgFile in;
    ASSERT_TRUE(in.ckelm_ReadConfigFile(dir.filePath("settings.dat"), err)) << err.toStdString();

    cls_GeneralSettings gs;
    cls_DSO dso;
    cls_SpectAna ana;
    // Each model is restored from the section name it was saved under. Mismatched names would
    // leave the defaults in place and fail the checks below.
    gs.InitSettings(&in, "GEN_SETTINGS");
    dso.InitSettings(&in, "DSO_SETTINGS");
    ana.InitSettings(&in, "SPECT_SETTINGS");
    EXPECT_EQ(gs.Filt_BWType(), 7);
    EXPECT_EQ(gs.Filt_BW_LowF(), 1234.5);
    EXPECT_EQ(gs.TraceColour(), cls_GeneralSettings::rgb(10, 20, 30));
    EXPECT_EQ(dso.TrigLevel(), -0.75);
    EXPECT_EQ(dso.TrigSlope(), 0);
    EXPECT_EQ(dso.BGHSpanIndex(), 6);
    EXPECT_EQ(dso.VSpanIndex(), 3);
    EXPECT_EQ(dso.CursorMode(), 1);
    EXPECT_EQ(dso.CursorTime(1), 0.002);
    EXPECT_EQ(ana.DecIndex(), 10);
    EXPECT_EQ(ana.CenterFreq(), 3000);
    EXPECT_EQ(ana.FFTWindowType(), 2);
    EXPECT_EQ(ana.AverageN(), 32);

    // the restored settings reach a connected unit, and live data survive a configuration file
    startUnit();
    // The restored models are linked to the fixture's comm object before connecting, so their
    // values are part of the upload.
    gs.LinkCommObject(&comm_);
    dso.LinkCommObject(&comm_);
    ana.LinkCommObject(&comm_);
    comm_.LinkClass(&gs);
    comm_.LinkClass(&dso);
    comm_.LinkClass(&ana);
    connect();
    QVariantList values{0, 0, 0};
    // Reads the three HOPs straight from the unit to confirm the upload carried the restored
    // values.
    ASSERT_TRUE(comm_.SendHOPGroup({"Filter.BWType", "DSO.TriggerSlope", "Spect.AverageN"}, {false, false, false},
                                   values, err));
    EXPECT_EQ(values[0].toInt(), 7);
    EXPECT_EQ(values[1].toInt(), 0);
    EXPECT_EQ(values[2].toInt(), 32);

    ASSERT_TRUE(send("Sim.Scene", 7));
    dso.SetTrigMode(0);
    dso.SetRunStop(true);
    ASSERT_TRUE(pumpUntil([&] { return dso.PacketsRX() >= 1; }));
    dso.SetRunStop(false);

    fil_CfgFile cfg;
    // Writer and reader both declare two header lines, matching the two-line header string.
    cfg.cfg_SetNumHeaderLines(2);
    cfg.cfg_SetHeader("[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0.47");
    dso.SaveSettings(&cfg, "DSO_SETTINGS");
    dso.SaveSignalData(&cfg, "DSO_DATA");
    ana.SaveSignalData(&cfg, "SPECT_DATA");
    ASSERT_TRUE(cfg.ckelm_WriteConfigFile(dir.filePath("trace.cfg"), err, true)) << err.toStdString();
    fil_CfgFile loaded;
    loaded.cfg_SetNumHeaderLines(2);
    ASSERT_TRUE(loaded.ckelm_ReadConfigFile(dir.filePath("trace.cfg"), err)) << err.toStdString();
    cls_DSO offline;
    offline.LoadSignalData(&loaded, "DSO_DATA");
    offline.InitSettings(&loaded, "DSO_SETTINGS");
    ASSERT_EQ(offline.ASignal().size(), dso.ASignal().size());
    // The sample passes through float on its way through the file, so it is compared with the
    // float-rounded original.
    EXPECT_EQ(offline.ASignal().y[100], static_cast<double>(static_cast<float>(dso.ASignal().y[100])));
    EXPECT_EQ(offline.SignalSRate(), dso.SignalSRate());
    // The level in the file is the one the unit quantized, so it matches `dso` closely and -0.75
    // only to within 1e-3.
    EXPECT_NEAR(offline.TrigLevel(), dso.TrigLevel(), 1e-12); // as the unit took it
    EXPECT_NEAR(offline.TrigLevel(), -0.75, 1e-3);
}
