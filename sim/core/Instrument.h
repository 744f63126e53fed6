#pragma once
// The measuring side of a simulated unit, as the protocol side of the simulator
// sees it: it owns some device parameters (HOPs), keeps its own clock and hands
// out the data records that the unit streams to the program.

#include <cstdint>
#include <string>
#include <vector>

namespace nksim {

// One data record as the unit sends it inside a long binary block: `kind` is the
// record kind (0 scope, 1 spectrum), `payload` the bytes that follow the block's
// sequence number and record kind.
struct Record {
    std::uint8_t kind = 0;
    std::vector<std::uint8_t> payload;
};

class Instrument {
public:
    virtual ~Instrument() = default;

    // A write of `hop` (its name as in the definition file, e.g. "DSO.TriggerLevel").
    // Returns false when this instrument does not own the HOP. Otherwise sets
    // `accepted` to the value the unit keeps (clamped and rounded as the unit
    // would) and returns true; `error` non-zero refuses the write with that code.
    virtual bool write(const std::string& hop, double value, double& accepted, int& error) = 0;

    // A read of `hop`: false when this instrument does not own it.
    virtual bool read(const std::string& hop, double& value) = 0;

    // Advances the unit's clock to `nowUs` microseconds since the unit started and
    // appends the records that became ready, oldest first.
    virtual void run(std::uint64_t nowUs, std::vector<Record>& out) = 0;
};

} // namespace nksim
