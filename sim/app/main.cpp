// nk4630-sim: one simulated NK-4630 on the virtual USB bus (and, when asked, on
// an RS-232 pseudo-terminal) until SIGINT or SIGTERM.

#include "LineScene.h"
#include "Simulator.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Set only by onSignal. The loop in main tests it between calls to pump, so the simulator stops
// once the pump in progress returns.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// Prints the option summary: to stdout for --help (exit status 0), and to stderr after an unknown
// option (exit status 2).
void usage(FILE* to)
{
    std::fputs(
        "Usage: nk4630-sim [options]\n"
        "Simulates an NK-4630 telephone line monitor on the virtual USB bus.\n"
        "\n"
        "  --serial SN          serial number (default SN110001); names the unit's bus socket\n"
        "  --mode 1|2           operating mode at power-up (default 1)\n"
        "  --com N              also serve RS-232 through the link COM<N> (9600 baud until switched)\n"
        "  --bus-dir DIR        folder of the virtual USB bus (default $XDG_RUNTIME_DIR/nk4630-usb)\n"
        "  --com-dir DIR        folder of the COM links (default $XDG_RUNTIME_DIR/nk4630-com)\n"
        "  --trace              print every command and answer\n"
        "Line at the input (the unit's Sim.* parameters at power-up):\n"
        "  --scene N            0 idle line with 60 Hz hum (default), 1 idle line with 50 Hz hum,\n"
        "                       2 dial tone, 3 ringing, 4 busy tone, 5 DTMF digits,\n"
        "                       6 caller ID between the first two rings, 7 plain sine (--freq, --ampl),\n"
        "                       8 ringing beyond the input range (clips)\n"
        "  --freq HZ            frequency of the plain sine, 0 to 35000 (default 1000)\n"
        "  --ampl V             amplitude of the plain sine in volts, 0 to 6.2 (default 1)\n"
        "Faults:\n"
        "  --delay MS           answer every command MS milliseconds late\n"
        "  --drop-answer N      never send the N-th answer\n"
        "  --fail-hop NAME      answer Err=505 to every read and write of the HOP NAME\n"
        "  --model TEXT         answer TEXT as the model text\n"
        "  --soft-version X.YY  report software version X.YY\n"
        "  --refuse-baud        refuse the switch to 115200 baud\n"
        "  --garbage N          send a few stray bytes before every N-th data packet\n"
        "  --odd-records N      give the first N data records one byte too many\n"
        "  --unplug-after MS    leave the bus MS milliseconds after start\n"
        "  --unplug-for MS      and come back MS milliseconds later (default: stay away)\n"
        "  --repeat-faults      drop every N-th answer, not only one; unplug again MS after\n"
        "                       coming back, and so on\n",
        to);
}

} // namespace

int main(int argc, char** argv)
{
    // Starts from the defaults of SimulatorOptions. A repeated option keeps its last value.
    // --scene, --freq and --ampl instead append to powerUpValues, so every occurrence is kept, in
    // command-line order.
    nksim::SimulatorOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument by advancing i, so the loop does not read it again as an
        // option. A missing value ends the program with status 2.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "nk4630-sim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // A number within [low, high] (a whole one if asked), or the program ends with a message.
        const auto ranged = [&](double low, double high, bool integral = false) {
            const std::string text = value();
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // strtod must use the whole text and land inside the range. For --freq, "1e3" passes
            // as 1000, but "12abc" fails because end stops at 'a'. "nan" fails because comparisons
            // with NaN are false. For --mode, "1.5" fails the whole-number test.
            if (text.empty() || *end != '\0' || !(v >= low && v <= high) || (integral && v != std::floor(v))) {
                std::fprintf(stderr, "nk4630-sim: %s takes a%s number from %g to %g\n", a.c_str(),
                             integral ? " whole" : "", low, high);
                std::exit(2);
            }
            return v;
        };
        // The cast happens only after the range check, so it cannot overflow. For example, --mode
        // 2.0 gives 2.
        const auto whole = [&](int low, int high) { return static_cast<int>(ranged(low, high, true)); };
        // Each option fills one field of o. The --scene limit follows LineScene::NumScenes, so it
        // tracks the number of scenes the engine knows.
        if (a == "--serial") o.unit.serial = value();
        else if (a == "--mode") o.unit.mode = whole(1, 2);
        else if (a == "--com") o.comPort = whole(1, 255);
        else if (a == "--bus-dir") o.busFolder = value();
        else if (a == "--com-dir") o.comFolder = value();
        else if (a == "--trace") o.trace = true;
        else if (a == "--scene") o.unit.powerUpValues.emplace_back("Sim.Scene", whole(0, nksim::LineScene::NumScenes - 1));
        else if (a == "--freq") o.unit.powerUpValues.emplace_back("Sim.Freq", ranged(0, 35000));
        else if (a == "--ampl") o.unit.powerUpValues.emplace_back("Sim.Ampl", ranged(0, 6.2));
        else if (a == "--delay") o.faults.answerDelayMs = whole(0, 600000);
        else if (a == "--drop-answer") o.faults.dropAnswer = whole(1, 1000000);
        else if (a == "--fail-hop") o.faults.errorHop = value();
        else if (a == "--model") o.faults.modelText = value();
        else if (a == "--soft-version") o.faults.softwareVersion = value();
        else if (a == "--refuse-baud") o.faults.refuseBaudSwitch = true;
        else if (a == "--garbage") o.faults.garbageEvery = whole(1, 1000000);
        else if (a == "--odd-records") o.faults.oddRecords = whole(1, 1000000);
        else if (a == "--unplug-after") o.faults.unplugAfterMs = whole(0, 86400000);
        else if (a == "--unplug-for") o.faults.unplugForMs = whole(1, 86400000);
        else if (a == "--repeat-faults") o.faults.repeat = true;
        else if (a == "--help" || a == "-h") { usage(stdout); return 0; }
        else {
            // An unknown option ends with the same status, 2, as a bad value, but also shows the
            // usage text.
            std::fprintf(stderr, "nk4630-sim: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // The serial number names the unit's socket: letters, digits, "-" and "_" only.
    if (o.unit.serial.empty() || o.unit.serial.size() > 32 ||
        o.unit.serial.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
            std::string::npos) {
        // An empty serial, for example from --serial "", also ends here, before any folder or
        // socket is made.
        std::fprintf(stderr, "nk4630-sim: a serial number is 1 to 32 letters, digits, \"-\" or \"_\"\n");
        return 2;
    }

    // The constructor fills empty folder options with the defaults and builds the socket path.
    // open then makes the folder, the socket and, with --com, the pseudo-terminal. Failing there
    // gives status 1, which is kept apart from the command-line errors with status 2.
    nksim::Simulator sim(o);
    std::string error;
    if (!sim.open(error)) {
        std::fprintf(stderr, "nk4630-sim: %s\n", error.c_str());
        return 1;
    }
    // The handlers are installed only after open succeeds. The zero-initialized sigaction sets no
    // flags.
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Ignored so that a write to a pseudo-terminal whose reader has gone returns an error instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed after open, so the path shown names a socket that exists.
    std::printf("NK-4630 simulator %s (mode %d) on the USB bus at %s\n", o.unit.serial.c_str(), o.unit.mode,
                sim.socketPath().c_str());
    // comLink stays empty unless --com opened a pseudo-terminal.
    if (!sim.comLink().empty())
        std::printf("RS-232 at %s -> %s\n", sim.comLink().c_str(), sim.ptyName().c_str());
    // Flushed so that a reader of piped output sees these lines before the loop, which can run
    // indefinitely.
    std::fflush(stdout);
    while (!g_stop)
        sim.pump(10);
    // st.dropped also counts the given-up records. Subtracting givenUp leaves the figure printed
    // as superseded before sending.
    const nksim::UnitStats st = sim.stats();
    // Every record sent is accounted for: acknowledged, given up, lost in an unplug or
    // when the transfer stopped, or still in flight.
    std::printf("NK-4630 simulator %s stopped: %ld commands, %ld host connections; records: %ld sent, "
                "%ld acknowledged (%ld of them spectra), %ld given up unacknowledged (%ld of them odd), "
                "%ld lost in unplugs, %ld lost when the transfer stopped, %ld in flight; "
                "%ld superseded before sending, %ld packets dropped from the output (host not reading)\n",
                o.unit.serial.c_str(), st.commands, st.usbConnections, st.recordsSent, st.recordsAcked,
                st.spectraAcked, st.givenUp, st.givenUpOdd, st.lostUnplugged, st.lostStopped, st.inFlight,
                st.dropped - st.givenUp, st.outputDropped);
    return 0;
}
