// End to end: the hardware-communication layer (Hwc_ operations, USB and RS-232
// link layers) against a simulated unit on a private virtual bus.

#include "Hwc.h"
#include "ScriptedUi.h"
#include "SimFixture.h"


#include <filesystem>
#include <mutex>
#include <thread>

using namespace simtest;
using Clock = std::chrono::steady_clock;

namespace {

// The SERIAL value here is the one the listing test expects the simulator to report.
const QString kUsbSettings = "SERIAL=SN110001\r\nRETRY=2\r\nRXTIMEOUT=500\r\nALLOWASYNC=1\r\nFLUSHDELAY=250\r\n";

// Hwc_DeviceInfo gives CRLF-separated KEY=value lines; the first matching key wins, and
// "(missing)" shows up plainly in a failed comparison.
QString infoValue(std::int32_t id, const QString& key)
{
    QString info;
    Hwc_DeviceInfo(id, info);
    for (const QString& line : info.split("\r\n"))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return "(missing)";
}

} // namespace

class CommEndToEnd : public ::testing::Test {
protected:
    CommEndToEnd()
    {
        // mkdtemp fills in the X's in place; XDG_RUNTIME_DIR is then pointed at this folder, and
        // the old value is put back in the destructor.
        char tmpl[] = "/tmp/nksim-e2e-XXXXXX";
        folder_ = mkdtemp(tmpl);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        // Any prompt without a scripted answer gets No, so no test waits on a dialog.
        ui_.setFallbackAnswer(bw::ui::Answer::No);
        Hwc_Initialize();
        // The shipped definition files, in a folder of the test's own (the layer
        // writes its communication dump there).
        const auto comData = std::filesystem::path(folder_) / "ComData";
        std::filesystem::create_directory(comData);
        for (const char* file : {"A4630h0200.dat", "A4630h0100m2.dat"})
            std::filesystem::copy_file(std::filesystem::path(BW_SOURCE_DIR) / "data/ComData" / file, comData / file);
        Hwc_SetComDataFolder(QString::fromStdString(comData.string()));
        // Fatal exits are counted instead of ending the process.
        Hwc_SetFatalExit([this] { ++fatalExits_; });
    }
    ~CommEndToEnd() override
    {
        // The layer is shut down before the simulator goes, and the hook is cleared before the
        // fixture its lambda captures is destroyed.
        Hwc_Shutdown();
        Hwc_SetFatalExit(nullptr);
        sim_.reset();
        std::filesystem::remove_all(folder_);
        if (oldRuntime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    }

    void start(int mode, nksim::Faults faults = {}, int comPort = 0, bool counting = false)
    {
        nksim::SimulatorOptions o;
        o.unit.mode = mode;
        o.comPort = comPort;
        o.faults = faults;
        // With this setting the packet test counts two non-255 packets beside its four records.
        o.unit.textPacketEvery = 2;
        if (counting)
            o.unit.makeInstrument = [] { return std::make_unique<CountingInstrument>(); };
        // The trace callback may run on the simulator's background thread, so commands_ is only
        // touched under mutex_.
        o.unit.trace = [this](nksim::Port, const std::string& command, const std::string&) {
            std::lock_guard lock(mutex_);
            commands_.push_back(command);
        };
        sim_ = std::make_unique<nksim::Simulator>(o);
        std::string error;
        ASSERT_TRUE(sim_->open(error)) << error;
        sim_->runInBackground();
    }

    // Opens a USB channel to the unit, trying while it is off the bus.
    std::int32_t openUsb(int timeoutMs = 3000)
    {
        QString error;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::int32_t id = 0;
        // Hwc_ChannelOpen returns 0 on failure; retrying every 50 ms covers a unit that is not yet
        // back on the bus.
        while (!(id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_USB, kUsbSettings, error)) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_NE(id, 0) << error.toStdString();
        return id;
    }

    std::vector<std::string> commands()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy so the caller can inspect it without holding the lock.
        return commands_;
    }
    void clearCommands()
    {
        std::lock_guard lock(mutex_);
        commands_.clear();
    }
    // The lookup is dereferenced unchecked, so the name must exist in that mode's table.
    static int number(int mode, const char* hop) { return nksim::hopTable(mode).byName(hop)->number; }

    QVariant get(std::int32_t id, const QString& hop)
    {
        QVariant v;
        // false reads at once; the groups test passes true to queue reads for
        // Hwc_DeviceHopRelease.
        Hwc_DeviceGetHop(v, id, hop, false);
        return v;
    }

    std::string folder_;
    std::string oldRuntime_;
    bw::ui::ScriptedUi ui_;
    // Members are destroyed in reverse order, so scoped_ goes before the ui_ it was built from.
    bw::ui::ScopedService scoped_{ui_};
    int fatalExits_ = 0;
    std::unique_ptr<nksim::Simulator> sim_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
};

TEST_F(CommEndToEnd, InitialisesAUnitInModeTwoWithItsDefinitionFile)
{
    start(2);
    std::int32_t count = 0;
    QStringList descriptions, serials;
    QString error;
    ASSERT_TRUE(Hwc_LinkUsbListDevices(count, descriptions, serials, error)) << error.toStdString();
    ASSERT_EQ(count, 1);
    EXPECT_EQ(serials[0], "SN110001");

    const std::int32_t id = openUsb();
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    EXPECT_EQ(infoValue(id, "MODE"), "2");
    EXPECT_EQ(infoValue(id, "NAME"), "NK-4630");
    EXPECT_EQ(infoValue(id, "SN"), "SN110001");
    // The expected UID comes from a separately built Unit with default options.
    EXPECT_EQ(infoValue(id, "UID"), QString::fromStdString(nksim::Unit({}, 0).unitId()));
    EXPECT_EQ(infoValue(id, "VRSSOFT"), "1.02");
    EXPECT_EQ(infoValue(id, "VRSHARD"), "2.10");
    EXPECT_EQ(infoValue(id, "OPTHARD"), "3");

    // The names now go out with the numbers of the mode-2 file.
    clearCommands();
    EXPECT_EQ(get(id, "DSO.RunStop").toDouble(), 0.0);
    // Exactly one traced command means the read went to the unit once, under the mode-2 number.
    EXPECT_EQ(commands(), std::vector<std::string>{"?HN" + std::to_string(number(2, "DSO.RunStop"))});
}

TEST_F(CommEndToEnd, ChangesAUnitFromModeOneToModeTwo)
{
    start(1);
    const std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    EXPECT_EQ(infoValue(id, "MODE"), "1");
    clearCommands();
    EXPECT_EQ(get(id, "DSO.RunStop").toDouble(), 0.0);
    EXPECT_EQ(commands().back(), "?HN" + std::to_string(number(1, "DSO.RunStop")));

    ASSERT_TRUE(Hwc_DeviceSetMode(id, 2, error)) << error.toStdString();
    EXPECT_EQ(infoValue(id, "MODE"), "2");
    EXPECT_EQ(sim_->stats().mode, 2);
    clearCommands();
    EXPECT_EQ(get(id, "DSO.RunStop").toDouble(), 0.0);
    // After the mode switch the same name goes out under its mode-2 number.
    EXPECT_EQ(commands().back(), "?HN" + std::to_string(number(2, "DSO.RunStop")));
}

TEST_F(CommEndToEnd, GroupsReadBackWhatTheUnitKeeps)
{
    start(2);
    const std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    QVariant none;
    // Calls passing true are queued; the release sends them and returns six results, where indices
    // 1, 3 and 4 match the three reads in call order.
    Hwc_DeviceSetHop(id, "DSO.TriggerPosition", 1.5, true);
    Hwc_DeviceGetHop(none, id, "DSO.TriggerPosition", true);
    Hwc_DeviceSetHop(id, "System.UnitName", "Rack \"3\"", true);
    Hwc_DeviceGetHop(none, id, "System.SoftID", true);
    Hwc_DeviceGetHop(none, id, "Xfer.Enable", true);
    QVariantList results;
    Hwc_DeviceHopRelease(id, results, "OK");
    bool open = false, active = false;
    QString status;
    Hwc_ChannelStatus(id, open, active, status);
    ASSERT_TRUE(active) << Hwc_ChannelErrorLog(id).toStdString();
    ASSERT_EQ(results.size(), 6);
    EXPECT_EQ(results[1].toDouble(), 1.0);   // clamped by the unit
    EXPECT_EQ(results[3].toString(), "NK-4630 [1.02] (2)");
    EXPECT_EQ(results[4].toDouble(), 0.0);

    // A text written alone, read back quoted.
    Hwc_DeviceSetHop(id, "System.UnitName", "Rack \"4\"", false);
    // The text is read back with each inner quote doubled and the whole wrapped in quotes.
    EXPECT_EQ(get(id, "System.UnitName").toString(), "\"Rack \"\"4\"\"\"");
}

TEST_F(CommEndToEnd, RestartedUnitComesBackOnTheBus)
{
    start(2);
    std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    const int boots = sim_->stats().bootCount;
    Hwc_DeviceReset(id, true);
    Hwc_ChannelClose(id);
    // During this pause the listing must show no unit; the reopen below must then succeed within 2
    // s.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::int32_t count = 0;
    QStringList descriptions, serials;
    ASSERT_TRUE(Hwc_LinkUsbListDevices(count, descriptions, serials, error));
    EXPECT_EQ(count, 0) << "listed while restarting";

    const auto t0 = Clock::now();
    id = openUsb(3000);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2000));
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    EXPECT_EQ(sim_->stats().bootCount, boots + 1);
}

TEST_F(CommEndToEnd, ProgramControlAndLongStatus)
{
    start(2);
    const std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    clearCommands();
    const QString program = QString(300, 'x');
    Hwc_DeviceProgramControl(id, 6, 0, 0, program, false, 0);
    Hwc_DeviceProgramControl(id, 1, 2, 0, {}, false, 0);
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "PC");
    // The 300-character program gives this command 2 + 44 + 2 = 48 characters.
    EXPECT_EQ(sent[3].size(), 2u + 44 + 2);
    EXPECT_EQ(sent[4], "PS2M");

    std::int32_t status = -1;
    Hwc_DeviceProgramStatusShort(id, 2, status);
    EXPECT_EQ(status, 1);
    QVariantList values;
    QStringList stack;
    Hwc_DeviceProgramStatusLong(id, 1, values, stack);
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values[3].toInt(), 1);   // the measuring program runs
    // The third value is the stack depth; each entry starts with a one-letter kind and a colon,
    // here I, A, S and N.
    ASSERT_EQ(stack.size(), values[2].toInt());
    QString kinds;
    for (const QString& entry : stack)
        kinds += entry.left(2);
    EXPECT_EQ(kinds, "I:A:S:N:");
    bool open = false, active = false;
    Hwc_ChannelStatus(id, open, active, error);
    EXPECT_TRUE(active);
}

TEST_F(CommEndToEnd, PacketsAreFramedAcknowledgedAndDeliveredInOrder)
{
    start(2, {}, 0, true);
    const std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    Hwc_DeviceSetHop(id, "Xfer.Enable", 1, false);
    // With the counting instrument, Sim.Scene 4 makes exactly four window records, numbered 0 to
    // 3.
    Hwc_DeviceSetHop(id, "Sim.Scene", 4, false);

    std::vector<int> records;
    int texts = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (records.size() < 4 && Clock::now() < end) {
        Hwc_ChannelAsyncScan(id);
        for (std::int32_t n = Hwc_ChannelAsyncCount(id); n > 0; --n) {
            std::int32_t type = 0, count = 0;
            QString text;
            QByteArray bytes;
            Hwc_ChannelAsyncRead(id, type, text, count, bytes);
            // Text packets are counted and skipped; only type 255 carries a record.
            if (type != 255) {
                ++texts;   // read and dropped
                continue;
            }
            // 13 bytes: byte 0 is the unit's sequence number, and bytes 9 and 10 hold the record
            // number the counting instrument wrote.
            ASSERT_EQ(count, 13);
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), records.size());   // sequence number
            records.push_back(static_cast<std::uint8_t>(bytes[9]) * 256 + static_cast<std::uint8_t>(bytes[10]));
            // Each record is acknowledged by its sequence number; the stats below expect four acks
            // and no resends.
            Hwc_DeviceSetHop(id, "Xfer.Ack", static_cast<std::uint8_t>(bytes[0]), false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(records, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(sim_->stats().recordsAcked, 4);
    EXPECT_EQ(sim_->stats().resends, 0);
}

TEST_F(CommEndToEnd, InitialisationRefusesAWrongModelOrOldFirmware)
{
    // Each case pairs one fault with the exact error text initialisation must give; a 10 s answer
    // delay yields the no-communication message.
    const std::pair<nksim::Faults, const char*> cases[] = {
        {[] { nksim::Faults f; f.modelText = "NK-4360 [1.02] (2)"; return f; }(),
         "Unable to confirm connection to NK-4630.  Invalid model number returned."},
        {[] { nksim::Faults f; f.softwareVersion = "0.90"; return f; }(),
         "NK-4630 Software version 0.90 is not supported by this application.  Please upgrade to the latest "
         "version available."},
        {[] { nksim::Faults f; f.answerDelayMs = 10000; return f; }(),
         "Unable to establish communications with NK-4630."},
    };
    for (const auto& [faults, message] : cases) {
        SCOPED_TRACE(message);
        // Resetting first destroys the old unit before the new one opens; assignment alone would
        // build the new one while the old still exists.
        sim_.reset();
        start(2, faults);
        const std::int32_t id = openUsb();
        QString error;
        EXPECT_FALSE(Hwc_DeviceInitComm(id, error));
        EXPECT_EQ(error.toStdString(), message);
        // Each case closes its channel so the next open starts fresh.
        Hwc_ChannelClose(id);
    }
}

TEST_F(CommEndToEnd, ErrorAnswersAndLostAnswersTakeTheRetryPath)
{
    start(2);
    const std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();

    // One lost answer: the command is sent again and succeeds.
    nksim::Faults f;
    // One lost answer: a single RX TIMEOUT is logged and the retry returns the mode.
    f.dropAnswer = 1;
    sim_->setFaults(f);
    EXPECT_EQ(get(id, "System.Mode").toDouble(), 2.0);
    EXPECT_EQ(Hwc_ChannelErrorLog(id).count("RX TIMEOUT"), 1);

    // Stray bytes in front of an answer: a wrong response, retried after a flush.
    f = {};
    f.garbageEvery = 1;
    sim_->setFaults(f);
    Hwc_DeviceSetHop(id, "Xfer.Enable", 1, false);
    Hwc_DeviceSetHop(id, "Spect.Enable", 1, false);
    // The pause lets answers arrive while stray bytes are being injected; one Bad Response is
    // enough, and the channel must stay active.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Hwc_DeviceSetHop(id, "Spect.Enable", 0, false);
    EXPECT_GE(Hwc_ChannelErrorLog(id).count("Bad Response"), 1);
    bool open = false, active = false;
    Hwc_ChannelStatus(id, open, active, error);
    EXPECT_TRUE(active);

    // A parameter that always answers Err=505: three attempts, then the channel gives up.
    f = {};
    f.errorHop = "DSO.State";
    sim_->setFaults(f);
    get(id, "DSO.State");
    // RETRY=2 gives three attempts in all, the first plus two retries, each logged with the ?HN
    // command sent.
    EXPECT_EQ(Hwc_ChannelErrorLog(id).count("Error Response:  TX=?HN" + QString::number(number(2, "DSO.State"))), 3);
    Hwc_ChannelStatus(id, open, active, error);
    EXPECT_FALSE(active);
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_EQ(ui_.messages().back().title, "Communication Errors");
}

TEST_F(CommEndToEnd, UnpluggedUnitMakesTheChannelFail)
{
    start(2);
    const std::int32_t id = openUsb();
    QString error;
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    nksim::Faults f;
    // Zero unplugs the unit at once; the async scan then finds the link gone.
    f.unplugAfterMs = 0;
    sim_->setFaults(f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Hwc_ChannelAsyncScan(id);
    bool open = false, active = false;
    Hwc_ChannelStatus(id, open, active, error);
    EXPECT_FALSE(active);
    // The log entry names the operation that found the failure.
    EXPECT_TRUE(Hwc_ChannelErrorLog(id).contains("Hwc_ChannelAsyncScan: "));
    // The prompt offered reconnection; the unit is gone, so it could not be found again.
    ASSERT_FALSE(ui_.messages().empty());
    EXPECT_EQ(ui_.messages().front().title, "Communication Errors");
}

TEST_F(CommEndToEnd, SerialInitialisationNegotiatesTheBaudRate)
{
    // Port 4 here matches PORT=4 in the settings below.
    start(2, {}, 4);
    QString error;
    const QString settings = "PORT=4\r\nRETRY=2\r\nRXTIMEOUT=500\r\nALLOWASYNC=1\r\n";
    std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_RS232, settings, error);
    ASSERT_NE(id, 0) << error.toStdString();
    ASSERT_TRUE(Hwc_DeviceInitComm(id, error)) << error.toStdString();
    // The negotiation ends at 115200 on the simulated line.
    EXPECT_EQ(sim_->stats().serialBaud, 115200);
    EXPECT_EQ(infoValue(id, "SN"), "SN110001");
    Hwc_ChannelClose(id);

    // A unit that cannot switch: two full attempts, then the negotiation fails.
    nksim::Faults f;
    f.refuseBaudSwitch = true;
    sim_->setFaults(f);
    id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_RS232, settings, error);
    ASSERT_NE(id, 0) << error.toStdString();
    EXPECT_FALSE(Hwc_DeviceInitComm(id, error));
    // The refused switch makes initialisation fail with this exact text.
    EXPECT_EQ(error.toStdString(), "Unable to negotiate baud rate with NK-4630.");
}
