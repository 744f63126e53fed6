#pragma once
// A simulated unit on a private bus folder, running in its background thread,
// and a bare host connected to it.

#include "HopTable.h"
#include "RawClient.h"
#include "Simulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace simtest {

// A measuring side that sends exactly the records it is told to: writing
// Sim.Scene = n makes n answers to window requests, Sim.Freq = n makes n new
// captures; all are scope records numbered on from 0.
class CountingInstrument : public nksim::Instrument {
public:
    bool write(const std::string& hop, double value, double& accepted, int& error) override;
    bool read(const std::string& hop, double& value) override;
    void run(std::uint64_t nowUs, std::vector<nksim::Record>& out) override;

private:
    int windows_ = 0;
    int captures_ = 0;
    int next_ = 0;
};

// The record number CountingInstrument put in a packet's data.
int recordNumber(const Packet& p);

class SimTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the unit; false (and a test failure) when it cannot be reached.
    void start(nksim::SimulatorOptions options);
    void start(int mode = 1);
    nksim::SimulatorOptions options(int mode = 1) const;

    // The number of a HOP in the definition of the unit's current mode.
    int hop(const std::string& name) const;
    std::string read(const std::string& name);
    std::string write(const std::string& name, const std::string& value);

    std::filesystem::path folder_;
    std::unique_ptr<nksim::Simulator> sim_;
    RawClient host_;
    int mode_ = 1;
};

} // namespace simtest
