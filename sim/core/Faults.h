#pragma once
// Faults a simulated unit can be told to show, for tests and for trying the
// program's error paths by hand.

#include <string>

namespace nksim {

struct Faults {
    int answerDelayMs = 0;          // every answer leaves this much later
    int dropAnswer = 0;             // the n-th answer from now on is never sent (once)
    std::string errorHop;           // reads and writes of this HOP (by name) answer "Err=505"
    std::string modelText;          // replaces the model text of "?HS2" when not empty
    std::string softwareVersion;    // replaces the software version (e.g. "0.90") when not empty
    bool refuseBaudSwitch = false;  // ">HN27=4" is refused; the RS-232 link stays at 9600 baud
    int garbageEvery = 0;           // a few stray bytes before every n-th data packet
    int oddRecords = 0;             // the next n data records carry one byte too many
    int unplugAfterMs = -1;         // leave the bus this long after the faults are set (-1: never)
    int unplugForMs = 0;            // and come back this long afterwards (0: stay away until replugged)
    bool repeat = false;            // every dropAnswer-th answer is lost, not only one; back on the bus,
                                    // the unit leaves again unplugAfterMs later (with unplugForMs above 0)
};

} // namespace nksim
