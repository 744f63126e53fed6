#pragma once
// A bare host for the simulated unit: a Unix socket (or a pseudo-terminal) with
// the stream split into text lines and ESC-framed packets, as the unit sends them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace simtest {

struct Packet {
    int type = 0;
    std::string text;
    std::vector<std::uint8_t> data;
};

class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Connects to a unit's bus socket, trying until timeoutMs has passed.
    bool connectUsb(const std::string& path, int timeoutMs = 3000);
    // Uses an open file descriptor (a serial line).
    void adopt(int fd);
    void close();

    void send(const std::string& line);                 // followed by CR
    void sendRaw(const std::string& bytes);
    // The next response line, or nothing within timeoutMs.
    std::optional<std::string> line(int timeoutMs = 2000);
    std::string ask(const std::string& command, int timeoutMs = 2000);   // "(none)" when unanswered
    std::optional<Packet> packet(int timeoutMs = 2000);
    // True once the unit has closed the connection (within timeoutMs).
    bool closedByPeer(int timeoutMs);
private:
    void discard();   // drops what was received so far
    bool fill(int timeoutMs);
    void feed(std::uint8_t b);

    int fd_ = -1;
    bool eof_ = false;
    std::string partial_;
    std::deque<std::string> lines_;
    std::deque<Packet> packets_;
    int state_ = 0;
    Packet current_;
    int need_ = -1;
    int lengthBytes_ = 0;
};

} // namespace simtest
