#pragma once
// One simulated NK-4630: the unit's firmware as the host sees it through its
// links. It takes the host's bytes, answers commands, streams data records and
// goes away from the bus when it restarts or changes mode. It keeps no clock of
// its own: every call passes the time in microseconds since the unit was made,
// so a test can drive it step by step; the links live in Simulator.

#include "Faults.h"
#include "HopTable.h"
#include "Instrument.h"
#include "Processes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nksim {

// The unit's two links.
enum class Port { Usb = 0, Serial = 1 };

struct UnitOptions {
    std::string serial = "SN110001";
    int mode = 1;                       // operating mode at power-up (1 or 2)
    std::string softwareVersion = "1.02";
    std::string hardwareVersion = "2.10";
    int textPacketEvery = 8;            // a status text packet after every n-th record (0: none)
    // Bytes that may wait on a link for a host that does not read. Beyond it the
    // oldest data packets give way; answers never do (see outputFull).
    std::size_t outputLimit = 64 * 1024;
    // Power-up values of the measuring side's parameters, by HOP name (for
    // example the line scene "Sim.Scene"); they stand in for the factory values.
    std::vector<std::pair<std::string, double>> powerUpValues;
    // Makes the measuring side; empty: the signal engine.
    std::function<std::unique_ptr<Instrument>()> makeInstrument;
    // Told every command line and its answer (for a trace of the exchange).
    std::function<void(Port, const std::string& command, const std::string& answer)> trace;
};

struct UnitStats {
    int mode = 0;
    int bootCount = 0;
    bool xferEnabled = false;
    int serialBaud = 0;
    long commands = 0;        // command lines received
    long recordsSent = 0;     // records sent, resends not counted
    long recordsAcked = 0;
    long resends = 0;
    long dropped = 0;         // records discarded (queue full or never acknowledged)
    long textPackets = 0;
    long outputDropped = 0;   // data packets discarded from the output: the host did not read them
    long spectraAcked = 0;    // of the records acknowledged, spectra (the rest are scope records)
    long usbConnections = 0;  // hosts that took the unit on USB
    long unplugs = 0;         // times the unplug fault took the unit off the bus
    // Where every record sent went: sent = acked + givenUp + lostUnplugged + lostStopped + inFlight.
    long givenUp = 0;         // never acknowledged, however often it was sent again
    long givenUpOdd = 0;      // of those, records carrying the odd-record fault
    long lostUnplugged = 0;   // in flight when the unit left the bus
    long lostStopped = 0;     // in flight when the transfer was switched off or the unit restarted
    long inFlight = 0;        // sent and not yet acknowledged
};

class Unit {
public:
    explicit Unit(UnitOptions options, std::uint64_t nowUs = 0);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // Bytes from the host. For the serial port `lineBaud` is the speed the host's
    // side of the line is set to; bytes sent at another speed than the unit's are lost.
    void receive(Port port, const std::uint8_t* data, std::size_t count, std::uint64_t nowUs, int lineBaud = 0);
    // The host's serial line setting, sampled between reads. A pseudo-terminal cannot
    // carry a line break; the host sends one right after going back to 9600 baud, so
    // that change stands for it: the unit returns to 9600 baud.
    void serialLineSpeed(int baud);
    // The host opened or closed a link; what was not yet sent on it is lost.
    void attach(Port port);
    void detach(Port port);

    // Runs the unit's clock: timers, programs, the measuring side, data records.
    void advance(std::uint64_t nowUs);
    // The bytes due on a port by now.
    std::vector<std::uint8_t> takeOutput(Port port, std::uint64_t nowUs);
    // Bytes waiting on a port, due or not.
    std::size_t waiting(Port port) const;
    // True while the output of a port is full: the unit takes no more bytes from
    // that host until it reads, so the answers it owes stay bounded too.
    bool outputFull(Port port) const;
    // When the unit next has something to do (never later than 10 ms from now).
    std::uint64_t nextEventUs(std::uint64_t nowUs) const;

    // False while the unit is off the bus (restarting, changing mode, unplugged).
    bool present(std::uint64_t nowUs) const;

    void setFaults(const Faults& faults, std::uint64_t nowUs);
    const Faults& faults() const { return faults_; }
    // Back on the bus after an unplug fault.
    void replug(std::uint64_t nowUs);

    UnitStats stats() const;
    int mode() const { return mode_; }
    const std::string& serialNumber() const { return options_.serial; }
    const std::string& unitId() const { return uid_; }

private:
    struct Chunk {
        std::uint64_t dueUs;
        std::vector<std::uint8_t> bytes;
        bool data;   // a data or text packet (may give way), not an answer
    };
    struct Link {
        std::string line;
        std::deque<Chunk> out;
        std::size_t waiting = 0;   // bytes in out
        bool attached = false;
        void clear()
        {
            out.clear();
            waiting = 0;
            line.clear();
        }
    };

    struct InfoItem {
        enum Type : int { None = 0, Whole = 1, Real = 2, Text = 3 } type;
        double number;
        std::string text;
    };

    void setDefaults(bool factory);
    void boot(std::uint64_t nowUs, bool factory);
    void leaveBus(std::uint64_t nowUs, std::uint64_t awayUs);
    void handleLine(Port port, std::string line, std::uint64_t nowUs);
    std::string execute(Port port, const std::string& command, std::uint64_t nowUs, std::uint64_t answerDueUs);
    std::string readHop(Port port, const HopDef& d, std::uint64_t nowUs);
    std::string writeHop(Port port, const HopDef& d, double value, std::uint64_t answerDueUs);
    std::string writeText(const HopDef& d, const std::string& text);
    std::vector<InfoItem> infoItems() const;
    std::string programControl(const std::string& cmd, std::uint64_t nowUs, std::uint64_t answerDueUs);
    std::string modelText() const;
    std::string softwareVersion() const;

    void queueOutput(Port port, std::uint64_t dueUs, std::vector<std::uint8_t> bytes, bool data);
    void answer(Port port, const std::string& text, std::uint64_t dueUs);
    void streamRecords(std::uint64_t nowUs);
    void sendRecord(std::uint64_t nowUs);
    // The record in flight is gone without an acknowledgement; `lost` counts why.
    void loseRecordInFlight(long& lost);

    UnitOptions options_;
    Faults faults_;
    std::string uid_;
    int mode_ = 1;
    int stagedMode_ = 1;   // the mode the next restart comes up in
    int bootCount_ = 0;
    std::uint64_t bootUs_ = 0;
    std::unique_ptr<Instrument> instrument_;
    Processes processes_;

    std::map<std::string, double> values_;       // numeric HOPs the unit itself keeps (upper-case names)
    std::map<std::string, std::string> texts_;   // text HOPs it keeps
    std::array<double, 16> halext_{};
    int lastError_ = 0;
    long errorCount_ = 0;
    long rxErrors_ = 0;

    std::array<Link, 2> links_;
    int serialBaud_ = 9600;      // the unit's RS-232 speed
    int lineBaud_ = 0;           // the host's setting as last sampled
    std::uint64_t lastAnswerDueUs_ = 0;
    long answersSinceFaults_ = 0;
    long commands_ = 0;

    // Off the bus: until this time (UINT64_MAX: until replugged).
    std::uint64_t awayUntilUs_ = 0;
    // Pending actions (0: none).
    std::uint64_t restartAtUs_ = 0;
    std::uint64_t modeChangeAtUs_ = 0;
    std::uint64_t baudSwitchAtUs_ = 0;
    int baudSwitchTo_ = 0;
    std::uint64_t unplugAtUs_ = 0;

    // Data records.
    bool xferEnabled_ = false;
    Port xferPort_ = Port::Usb;
    std::deque<Record> queue_;
    bool outstanding_ = false;
    Record current_;
    bool currentOdd_ = false;
    std::uint8_t seq_ = 0;
    std::uint64_t sentAtUs_ = 0;
    int resendCount_ = 0;
    long recordsSent_ = 0, recordsAcked_ = 0, resends_ = 0, dropped_ = 0, textPackets_ = 0, outputDropped_ = 0;
    long spectraAcked_ = 0, usbConnections_ = 0, unplugs_ = 0, givenUp_ = 0, givenUpOdd_ = 0, lostUnplugged_ = 0, lostStopped_ = 0;
    long packetsSinceGarbage_ = 0;
};

} // namespace nksim
