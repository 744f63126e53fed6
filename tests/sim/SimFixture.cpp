/*
 * Implements the gtest fixture that starts a simulator in a fresh temporary folder and connects a
 * RawClient to its bus socket, plus a counting instrument that emits exactly as many scope records
 * as a test writes. Tests call start once, then read and write HOPs by name through the host;
 * TearDown closes the host before destroying the simulator and removing the folder.
 */
#include "SimFixture.h"

namespace simtest {

bool CountingInstrument::write(const std::string& hop, double value, double& accepted, int& error)
{
    // Any other HOP returns false and leaves accepted and error untouched; the value is truncated
    // to int and added, so two writes of 2 queue four records.
    int* count = hop == "Sim.Scene" ? &windows_ : hop == "Sim.Freq" ? &captures_ : nullptr;
    if (!count)
        return false;
    *count += static_cast<int>(value);
    accepted = value;
    error = 0;
    return true;
}

bool CountingInstrument::read(const std::string& hop, double& value)
{
    if (hop != "Sim.Scene" && hop != "Sim.Freq")
        return false;
    value = hop == "Sim.Scene" ? windows_ : captures_;
    return true;
}

void CountingInstrument::run(std::uint64_t, std::vector<nksim::Record>& out)
{
    // All pending window records go out before captures in one call, and next_ runs across both,
    // so each record gets its own number.
    for (int* count : {&windows_, &captures_}) {
        for (; *count > 0; --*count, ++next_) {
            // decimation 1, window data or new capture, trigger index 0, two samples:
            // the record number and its negative
            nksim::Record r;
            r.kind = 0;
            // Seven header bytes, then each sample as a big-endian 16-bit value; for record 3 the
            // samples are 0x0003 and 0xFFFD, giving an 11-byte payload.
            r.payload = {0, 1, static_cast<std::uint8_t>(count == &captures_ ? 1 : 0), 0, 0, 0, 0};
            for (int v : {next_, -next_}) {
                r.payload.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
                r.payload.push_back(static_cast<std::uint8_t>(v & 0xFF));
            }
            out.push_back(std::move(r));
        }
    }
}

int recordNumber(const Packet& p)
{
    // Reads the big-endian number from data[9] and data[10]; data shorter than 11 bytes gives -1.
    return p.data.size() >= 11 ? p.data[9] * 256 + p.data[10] : -1;
}

nksim::SimulatorOptions SimTest::options(int mode) const
{
    nksim::SimulatorOptions o;
    o.unit.mode = mode;
    return o;
}

void SimTest::start(int mode)
{
    start(options(mode));
}

void SimTest::start(nksim::SimulatorOptions o)
{
    char tmpl[] = "/tmp/nksim-test-XXXXXX";
    // ASSERT_* here returns from start only, not from the test that called it.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
    o.busFolder = (folder_ / "usb").string();
    o.comFolder = (folder_ / "com").string();
    mode_ = o.unit.mode;
    sim_ = std::make_unique<nksim::Simulator>(o);
    std::string error;
    ASSERT_TRUE(sim_->open(error)) << error;
    sim_->runInBackground();
    ASSERT_TRUE(host_.connectUsb(sim_->socketPath()));
}

void SimTest::TearDown()
{
    host_.close();
    sim_.reset();
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

int SimTest::hop(const std::string& name) const
{
    const nksim::HopDef* d = nksim::hopTable(mode_).byName(name);
    EXPECT_NE(d, nullptr) << name;
    return d ? d->number : 0;
}

std::string SimTest::read(const std::string& name)
{
    const nksim::HopDef* d = nksim::hopTable(mode_).byName(name);
    // Text HOPs use the ?HS form and numeric ones ?HN; an unknown name records a failure in hop
    // and falls back to number 0.
    return host_.ask((d && d->text ? "?HS" : "?HN") + std::to_string(hop(name)));
}

std::string SimTest::write(const std::string& name, const std::string& value)
{
    const nksim::HopDef* d = nksim::hopTable(mode_).byName(name);
    return host_.ask((d && d->text ? ">HS" : ">HN") + std::to_string(hop(name)) + "=" + value);
}

} // namespace simtest
