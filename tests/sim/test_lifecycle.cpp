// Restart, mode change and the serial line of the simulated unit.

#include "SimFixture.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

using namespace simtest;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void setSpeed(int fd, speed_t speed)
{
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    tcsetattr(fd, TCSANOW, &t);
}

} // namespace

TEST_F(SimTest, RestartsOffTheBusAndKeepsOnlyNonVolatileSettings)
{
    start(2);
    EXPECT_EQ(write("System.UnitName", "\"Rack 3\""), "OK");   // kept in flash
    EXPECT_EQ(write("Xfer.Enable", "1"), "OK");                // not kept
    EXPECT_EQ(write("HALEXT.FLOAT", "7"), "OK");
    const std::string boots = read("System.BootCount");

    host_.send(">HN11=1");
    ASSERT_TRUE(host_.closedByPeer(1000));
    const auto gone = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(sim_->socketPath())) << "still on the bus while restarting";
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 3000));
    EXPECT_GT(secondsSince(gone), 0.7);
    EXPECT_LT(secondsSince(gone), 2.0);

    EXPECT_EQ(read("System.UnitName"), "\"Rack 3\"");
    EXPECT_EQ(read("Xfer.Enable"), "0");
    EXPECT_EQ(read("HALEXT.FLOAT"), "0");
    EXPECT_EQ(std::stoi(read("System.BootCount")), std::stoi(boots) + 1);
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [1.02] (2)\"");
}

// The host's mode change: stop the programs, pass the mode through HALEXT, start
// flash program 6; the link drops and comes back, slot 1 reports success, and
// after a restart the unit runs in the new mode.
TEST_F(SimTest, ChangesModeThroughItsModeChangeProgram)
{
    start(1);
    EXPECT_EQ(host_.ask("PX0"), "OK");
    EXPECT_EQ(write("HALEXT.INDEX", "0"), "OK");
    EXPECT_EQ(write("HALEXT.FLOAT", "1"), "OK");
    EXPECT_EQ(host_.ask("PS1F6"), "OK");
    ASSERT_TRUE(host_.closedByPeer(1000));
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 3000));
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [1.02] (1)\"");   // not before the restart
    EXPECT_EQ(write("HALEXT.INDEX", "1"), "OK");
    EXPECT_EQ(read("HALEXT.FLOAT"), "1");

    host_.send(">HN11=1");
    ASSERT_TRUE(host_.closedByPeer(1000));
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 3000));
    mode_ = 2;
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [1.02] (2)\"");
    EXPECT_EQ(read("System.Mode"), "2");
    EXPECT_EQ(sim_->stats().mode, 2);
}

TEST_F(SimTest, ModeChangeToAnUnknownModeReportsFailure)
{
    start(2);
    EXPECT_EQ(write("HALEXT.INDEX", "0"), "OK");
    EXPECT_EQ(write("HALEXT.FLOAT", "6"), "OK");   // mode 7
    EXPECT_EQ(host_.ask("PS1F6"), "OK");
    ASSERT_TRUE(host_.closedByPeer(1000));
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 3000));
    EXPECT_EQ(write("HALEXT.INDEX", "1"), "OK");
    EXPECT_EQ(read("HALEXT.FLOAT"), "-1");
    host_.send(">HN11=1");
    ASSERT_TRUE(host_.closedByPeer(1000));
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 3000));
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [1.02] (2)\"");
}

TEST_F(SimTest, SerialLineAnswersAt9600UntilSwitchedTo115200)
{
    auto o = options(2);
    o.comPort = 7;
    start(o);
    ASSERT_EQ(sim_->comLink(), (folder_ / "com" / "COM7").string());
    const int fd = ::open(sim_->comLink().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    RawClient line;
    line.adopt(fd);
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };

    setSpeed(fd, B9600);
    settle();
    EXPECT_EQ(line.ask("?HS1").size(), 18u);
    EXPECT_EQ(line.ask("?HN26"), "1");   // Link.Type: RS-232

    setSpeed(fd, B115200);               // the unit is still at 9600: nothing gets through
    settle();
    EXPECT_EQ(line.ask("?HS1", 300), "(none)");

    setSpeed(fd, B9600);
    settle();
    line.send(">HN27=4");                // switch, as the host does it: without waiting
    setSpeed(fd, B115200);
    settle();
    tcflush(fd, TCIFLUSH);               // the host empties its receive buffer
    EXPECT_EQ(line.ask("?HS1").size(), 18u);
    EXPECT_EQ(sim_->stats().serialBaud, 115200);

    // A new session starts at 9600 with a break: the unit follows.
    setSpeed(fd, B9600);
    settle();
    EXPECT_EQ(line.ask("?HS1").size(), 18u);

    // A unit that refuses the switch stays at 9600.
    nksim::Faults f;
    f.refuseBaudSwitch = true;
    sim_->setFaults(f);
    EXPECT_EQ(line.ask(">HN27=4"), "Err=504");
    setSpeed(fd, B115200);
    settle();
    EXPECT_EQ(line.ask("?HS1", 300), "(none)");
}

// The unit's socket goes only into a folder of this user that no one else may
// write to; a shared or linked folder is refused with a reason.
TEST(SimulatorFolders, RefusesAFolderOthersCouldWriteTo)
{
    char tmpl[] = "/tmp/nksim-folders-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path root = tmpl;
    std::filesystem::create_directory(root / "shared");
    std::filesystem::permissions(root / "shared", std::filesystem::perms::all);
    std::filesystem::create_directory(root / "private");
    std::filesystem::permissions(root / "private", std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(root / "private", root / "linked");
    for (const char* name : {"shared", "linked", "private"}) {
        nksim::SimulatorOptions o;
        o.busFolder = (root / name).string();
        nksim::Simulator sim(o);
        std::string error;
        EXPECT_EQ(sim.open(error), std::string(name) == "private") << name << ": " << error;
    }
    std::filesystem::remove_all(root);
}
