#pragma once
// A simulated NK-4630 on its links: a Unix stream socket on the virtual USB bus,
// named by the unit's serial number, and optionally an RS-232 port on a
// pseudo-terminal reached through the link COM<n>. Single-threaded around
// poll(); a test either pumps it or lets it run in one background thread (the
// simulated device). Every public member may be called from any thread.

#include "Faults.h"
#include "Unit.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nksim {

struct SimulatorOptions {
    UnitOptions unit;
    std::string busFolder;   // empty: defaultBusFolder()
    int comPort = 0;         // above 0: also serve RS-232 as COM<comPort>
    std::string comFolder;   // empty: defaultComFolder()
    Faults faults;
    bool trace = false;      // print every command and answer on stderr
};

class Simulator {
public:
    explicit Simulator(SimulatorOptions options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Puts the unit on its links. False with a reason when that is not possible
    // (for instance another unit with the same serial number is on the bus).
    bool open(std::string& error);

    // One pass: waits at most maxWaitMs for traffic, then serves it.
    void pump(int maxWaitMs);
    // Serves in a background thread until stopBackground() or destruction.
    void runInBackground();
    void stopBackground();

    std::string socketPath() const;   // the unit's place on the USB bus
    std::string comLink() const;      // the COM<n> link, empty without RS-232
    std::string ptyName() const;      // the pseudo-terminal the link points to

    // Control and inspection.
    void setFaults(const Faults& faults);
    Faults faults() const;
    void replug();
    bool present() const;
    UnitStats stats() const;

    // $XDG_RUNTIME_DIR/nk4630-usb (without it /tmp/nk4630-usb-<uid>), and the same for nk4630-com.
    static std::string defaultBusFolder();
    static std::string defaultComFolder();

private:
    std::uint64_t nowUs() const;
    void log(const std::string& text) const;
    bool listen(std::string& error);
    void unlisten();
    void closeClient();
    bool openPty(std::string& error);
    void syncPresence(std::uint64_t nowUs);
    void flushOutput(std::uint64_t nowUs);
    int sampleLineBaud() const;

    SimulatorOptions options_;
    std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::unique_ptr<Unit> unit_;
    long unplugsLogged_ = 0;

    std::string socketPath_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    std::vector<std::uint8_t> usbPending_;

    std::string comLink_;
    std::string ptyName_;
    int ptyMaster_ = -1;
    int ptySlave_ = -1;      // held open so the line keeps its settings between the host's opens
    int lineBaud_ = 0;       // the host's serial setting as last sampled
    std::vector<std::uint8_t> serialPending_;

    std::thread thread_;
    std::atomic<bool> stop_{false};
};

} // namespace nksim
