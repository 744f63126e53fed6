/*
 * Models the unit's four program processes without executing any program. A process's progress is
 * a step count taken from the caller's clock: one step per 5 ms while running, frozen in
 * frozenSteps while halted. start, halt, resume, step and stop change each process's status and
 * timing. setAddress and load build the RAM program, and clearProgram empties it. variable answers
 * the status queries by deriving program counter, stack and accumulator from the step count at the
 * time asked. Times passed in must not be earlier than a process's last start or resume, since the
 * difference is unsigned.
 */
#include "Processes.h"

#include "Text.h"

namespace nksim {

namespace {

// The RAM program holds at most this many bytes, and load addresses run from 0 to one less.
constexpr int kRamSize = 4096;
constexpr std::uint64_t kStepUs = 5000;   // a running program executes one step per 5 ms

bool knownFlash(int n)
{
    return n == ProgSelfTest || n == ProgMeasure || n == ProgCalibrate || n == ProgModeChange;
}

} // namespace

void Processes::reset()
{
    procs_ = {};
}

// For example, with frozenSteps 3, a start or resume at 1,000,000 µs and now at 1,012,000 µs, the
// result is 3 + 12000 / 5000 = 5.
std::uint64_t Processes::steps(const Proc& p, std::uint64_t nowUs) const
{
    if (p.status != Running)
        return p.frozenSteps;
    return p.frozenSteps + (nowUs - p.startedUs) / kStepUs;
}

// Steps in one pass through the program. A RAM program counts one step per loaded byte, and at
// least 1, so the divisions and modulos in stack and variable never divide by zero.
int Processes::length(const Proc& p) const
{
    if (p.source == 2)
        return ram_.empty() ? 1 : static_cast<int>(ram_.size());
    switch (p.flash) {
    case ProgSelfTest: return 40;
    case ProgMeasure: return 120;
    case ProgCalibrate: return 80;
    default: return 24;
    }
}

// Flash program n sits at 0x1000 × n, so ProgMeasure starts at 0x2000. The RAM program starts at
// the load address.
int Processes::base(const Proc& p) const
{
    return p.source == 2 ? loadAddress_ : 0x1000 * p.flash;
}

// Unlike the other controls, process 0 is refused here. Starting an already running process
// restarts it from zero, because the slot is reset, which also clears suspendCount.
int Processes::start(int process, int flash, std::uint64_t nowUs)
{
    if (process < 1 || process > Count)
        return ErrOutOfRange;
    if (flash != 0 && !knownFlash(flash))
        return ErrOutOfRange;
    if (flash == 0 && ram_.empty())
        return ErrRefused;
    Proc& p = procs_[process - 1];
    p = Proc{};
    p.status = Running;
    p.source = flash != 0 ? 1 : 2;
    p.flash = flash;
    p.startedUs = nowUs;
    return 0;
}

// Only running processes are frozen, so halting a halted process again does not raise its
// suspendCount.
int Processes::halt(int process, std::uint64_t nowUs)
{
    if (process < 0 || process > Count)
        return ErrOutOfRange;
    for (int i = 1; i <= Count; ++i) {
        Proc& p = procs_[i - 1];
        if ((process == 0 || process == i) && p.status == Running) {
            p.frozenSteps = steps(p, nowUs);
            p.status = Halted;
            ++p.suspendCount;
        }
    }
    return 0;
}

// frozenSteps is kept and the clock restarts at nowUs, so counting continues from where the halt
// left it.
int Processes::resume(int process, std::uint64_t nowUs)
{
    if (process < 0 || process > Count)
        return ErrOutOfRange;
    for (int i = 1; i <= Count; ++i) {
        Proc& p = procs_[i - 1];
        if ((process == 0 || process == i) && p.status == Halted) {
            p.status = Running;
            p.startedUs = nowUs;
        }
    }
    return 0;
}

// Each call adds exactly one step to every selected process that is not stopped. A running one is
// first frozen at its current count, so it stays halted afterwards.
int Processes::step(int process, std::uint64_t nowUs)
{
    if (process < 0 || process > Count)
        return ErrOutOfRange;
    for (int i = 1; i <= Count; ++i) {
        Proc& p = procs_[i - 1];
        if (process != 0 && process != i)
            continue;
        if (p.status == Running) {   // a step first halts a running program
            p.frozenSteps = steps(p, nowUs);
            p.status = Halted;
            ++p.suspendCount;
        }
        if (p.status == Halted)
            ++p.frozenSteps;
    }
    return 0;
}

// Resets the slot entirely: status, source, program and counts all return to zero.
int Processes::stop(int process)
{
    if (process < 0 || process > Count)
        return ErrOutOfRange;
    for (int i = 1; i <= Count; ++i)
        if (process == 0 || process == i)
            procs_[i - 1] = Proc{};
    return 0;
}

// Refused while any process using the RAM program is running or halted.
int Processes::clearProgram()
{
    for (Proc& p : procs_)
        if (p.source == 2 && p.status != Stopped)
            return ErrRefused;   // the RAM program is in use
    ram_.clear();
    loadAddress_ = 0;
    return 0;
}

// Truncates what lies past the new address. With 100 bytes loaded, setAddress(40) keeps the first
// 40, and the next load appends after them.
int Processes::setAddress(int offset)
{
    if (offset < 0 || offset >= kRamSize)
        return ErrOutOfRange;
    loadAddress_ = offset;
    if (static_cast<int>(ram_.size()) > offset)
        ram_.resize(static_cast<std::size_t>(offset));
    return 0;
}

// A piece that would pass 4096 bytes in total is refused whole, and nothing is appended.
int Processes::load(const std::string& piece)
{
    if (ram_.size() + piece.size() > static_cast<std::size_t>(kRamSize))
        return ErrOutOfRange;
    ram_.append(piece);
    return 0;
}

// Items are listed bottom first. loops counts completed passes: the measuring program after 250
// steps gives 250 / 120 = 2.
std::vector<Processes::StackItem> Processes::stack(const Proc& p, std::uint64_t nowUs) const
{
    if (p.status == Stopped)
        return {};
    const double loops = static_cast<double>(steps(p, nowUs) / static_cast<std::uint64_t>(length(p)));
    if (p.source == 2)
        return {{'A', static_cast<double>(loadAddress_), {}},
                {'N', static_cast<double>(ram_.size()), {}},
                {'S', 0, ram_.substr(0, 8)}};
    switch (p.flash) {
    case ProgMeasure:
        return {{'N', 2, {}}, {'S', 0, "MEAS"}, {'A', static_cast<double>(base(p) + 0x20), {}}, {'I', loops, {}}};
    case ProgSelfTest:
        return {{'N', 1, {}}, {'S', 0, "SELFTEST"}};
    case ProgCalibrate:
        return {{'N', 3, {}}, {'I', loops, {}}};
    default:
        return {{'N', static_cast<double>(p.flash), {}}, {'S', 0, "MODE"}};
    }
}

int Processes::variable(char kind, int number, std::uint64_t nowUs, std::string& answer) const
{
    // A number is process × 100 + k. For example, 213 means process 2, k = 13, which is stack
    // position 3 counted from the top.
    const int process = number / 100;
    const int k = number % 100;
    if (process < 1 || process > Count)
        return ErrUnknownNumber;
    const Proc& p = procs_[process - 1];
    const std::uint64_t done = steps(p, nowUs);

    // Stack positions require the query's kind to match the item's kind. This is the only way 'A'
    // and 'I' queries can succeed.
    if (k >= 10) {
        const auto items = stack(p, nowUs);
        const auto i = static_cast<std::size_t>(k - 10);
        if (i >= items.size())
            return ErrOutOfRange;
        const StackItem& item = items[items.size() - 1 - i];   // position 0 is the top
        if (item.kind != kind)
            return ErrWrongKind;
        answer = kind == 'S' ? quote(item.text) : formatNumber(item.number);
        return 0;
    }

    // Accumulator (6) and scratch (7) have a number and a text side.
    if (k == 6 || k == 7) {
        if (kind == 'S') {
            answer = quote(p.status == Stopped ? std::string() : (k == 6 ? "LINE" : ""));
            return 0;
        }
        if (kind != 'N')
            return ErrWrongKind;
        // The accumulator gives the total steps done, and the scratch value gives steps modulo 16.
        // A stopped process answers 0 for both.
        answer = formatNumber(p.status == Stopped ? 0.0 : static_cast<double>(k == 6 ? done : done % 16));
        return 0;
    }
    // k values 8 and 9 are unknown. k values 0 to 5 answer numbers only.
    if (k > 5)
        return ErrUnknownNumber;
    if (kind != 'N')
        return ErrWrongKind;
    double v = 0;
    switch (k) {
    case 0: v = p.source; break;
    // The program counter is the base plus the step within the current pass. ProgMeasure after 130
    // steps gives 0x2000 + 10 = 8202.
    case 1: v = p.status == Stopped ? 0 : base(p) + static_cast<double>(done % static_cast<std::uint64_t>(length(p))); break;
    case 2: v = static_cast<double>(stack(p, nowUs).size()); break;
    case 3: v = p.status; break;
    case 4: v = p.suspendCount; break;
    case 5: v = 0; break;   // no breakpoint set
    }
    answer = formatNumber(v);
    return 0;
}

} // namespace nksim
