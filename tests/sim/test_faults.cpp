// Faults the simulated unit shows on request.

#include "SimFixture.h"

#include <filesystem>
#include <thread>

using namespace simtest;
using Clock = std::chrono::steady_clock;

TEST_F(SimTest, FaultsInTheAnswers)
{
    start(2);
    nksim::Faults f;
    f.answerDelayMs = 400;
    sim_->setFaults(f);
    const auto t0 = Clock::now();
    EXPECT_EQ(host_.ask("?HN8"), "2");
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(400));

    f = {};
    f.dropAnswer = 2;
    sim_->setFaults(f);
    EXPECT_EQ(host_.ask("?HN8"), "2");
    EXPECT_EQ(host_.ask("?HN8", 400), "(none)");
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [1.02] (2)\"");   // and then in step again

    f = {};
    f.errorHop = "dso.state";
    sim_->setFaults(f);
    EXPECT_EQ(read("DSO.State"), "Err=505");
    EXPECT_EQ(host_.ask("?HN" + std::to_string(hop("DSO.RunStop")) + ":?HN" + std::to_string(hop("DSO.State"))),
              "0:Err=505");

    f = {};
    f.modelText = "NK-4360 [1.02] (2)";
    sim_->setFaults(f);
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4360 [1.02] (2)\"");

    f = {};
    f.softwareVersion = "0.90";
    sim_->setFaults(f);
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [0.90] (2)\"");
    EXPECT_EQ(read("System.SoftID"), "\"NK-4630 [0.90] (2)\"");
}

TEST_F(SimTest, FaultsInTheDataStream)
{
    auto o = options(2);
    o.unit.makeInstrument = [] { return std::make_unique<CountingInstrument>(); };
    o.unit.textPacketEvery = 0;
    start(o);
    nksim::Faults f;
    f.oddRecords = 1;
    f.garbageEvery = 2;
    sim_->setFaults(f);
    EXPECT_EQ(write("Xfer.Enable", "1"), "OK");
    EXPECT_EQ(write("Sim.Scene", "2"), "OK");

    auto odd = host_.packet();
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->data.size(), 14u);   // one byte too many: an odd number of sample bytes
    EXPECT_EQ(write("Xfer.Ack", "0"), "OK");

    // Stray bytes come before the second packet; a host takes them for text.
    auto even = host_.packet();
    ASSERT_TRUE(even);
    EXPECT_EQ(even->data.size(), 13u);
    EXPECT_EQ(host_.ask("?HN8"), "#\x7f~\xa5" "2");
}

TEST_F(SimTest, UnplugsAndComesBack)
{
    start(2);
    EXPECT_EQ(write("System.UnitName", "\"kept\""), "OK");
    nksim::Faults f;
    f.unplugAfterMs = 200;
    f.unplugForMs = 500;
    sim_->setFaults(f);
    ASSERT_TRUE(host_.closedByPeer(1000));
    EXPECT_FALSE(std::filesystem::exists(sim_->socketPath()));
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 2000));
    EXPECT_EQ(read("System.UnitName"), "\"kept\"");   // unplugged, not switched off

    f.unplugAfterMs = 0;
    f.unplugForMs = 0;                                 // until plugged in again
    sim_->setFaults(f);
    ASSERT_TRUE(host_.closedByPeer(1000));
    EXPECT_FALSE(host_.connectUsb(sim_->socketPath(), 500));
    EXPECT_FALSE(sim_->present());
    sim_->replug();
    EXPECT_TRUE(host_.connectUsb(sim_->socketPath(), 1000));
}

// Repeated faults, as a long soak uses them: every n-th answer is lost, and the
// unit leaves the bus and comes back again and again.
TEST_F(SimTest, RepeatedFaultsComeBackEveryTime)
{
    start(2);
    nksim::Faults f;
    f.dropAnswer = 3;
    f.repeat = true;
    sim_->setFaults(f);
    std::string answered;
    for (int i = 1; i <= 7; ++i)
        answered += host_.ask("?HN8", i % 3 == 0 ? 300 : 2000) == "2" ? "a" : "-";
    EXPECT_EQ(answered, "aa-aa-a");

    f = {};
    f.unplugAfterMs = 150;
    f.unplugForMs = 150;
    f.repeat = true;
    sim_->setFaults(f);
    for (int cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(host_.closedByPeer(2000));
        ASSERT_TRUE(host_.connectUsb(sim_->socketPath(), 2000));
        EXPECT_EQ(host_.ask("?HN8"), "2");
    }
}
