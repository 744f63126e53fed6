#pragma once
// The unit's program processes: four of them, each running a program from flash
// memory or the one held in RAM, with the status variables the host reads.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nksim {

// Error codes the unit answers after "Err=".
enum ErrorCode : int {
    ErrUnknownCommand = 501,
    ErrUnknownNumber = 502,
    ErrBadValue = 503,
    ErrRefused = 504,
    ErrWrongKind = 505,
    ErrOutOfRange = 506,
};

// Flash programs the unit carries.
enum FlashProgram : int {
    ProgSelfTest = 1,
    ProgMeasure = 2,      // the measuring program, started at power-up in process 1
    ProgCalibrate = 3,
    ProgModeChange = 6,   // changes the operating mode (parameters through HALEXT)
};

class Processes {
public:
    static constexpr int Count = 4;
    enum Status : int { Stopped = 0, Running = 1, Halted = 2 };

    // Power-up: everything stopped, the RAM program kept.
    void reset();

    // Program control; each returns 0 or an error code. Process 0 means all for
    // halt, resume, step and stop. `flash` 0 starts the RAM program.
    int start(int process, int flash, std::uint64_t nowUs);
    int halt(int process, std::uint64_t nowUs);
    int resume(int process, std::uint64_t nowUs);
    int step(int process, std::uint64_t nowUs);
    int stop(int process);
    int clearProgram();
    int setAddress(int offset);
    int load(const std::string& piece);

    // "?VN", "?VS", "?VA", "?VI" (kind 'N', 'S', 'A', 'I') of variable process x 100 + k:
    // 0 and the answer text, or an error code.
    int variable(char kind, int number, std::uint64_t nowUs, std::string& answer) const;

    int status(int process) const { return procs_[process - 1].status; }
    int program(int process) const { return procs_[process - 1].flash; }

private:
    struct StackItem {
        char kind;          // 'N' number, 'S' text, 'A' address, 'I' integer
        double number;
        std::string text;
    };
    struct Proc {
        int status = Stopped;
        int source = 0;           // 0 none, 1 flash, 2 RAM
        int flash = 0;
        std::uint64_t startedUs = 0;
        std::uint64_t frozenSteps = 0;   // steps done while halted or at halt time
        int suspendCount = 0;
    };

    std::uint64_t steps(const Proc& p, std::uint64_t nowUs) const;
    int length(const Proc& p) const;
    int base(const Proc& p) const;
    std::vector<StackItem> stack(const Proc& p, std::uint64_t nowUs) const;

    std::array<Proc, Count> procs_{};
    std::string ram_;          // the RAM program
    int loadAddress_ = 0;
};

} // namespace nksim
