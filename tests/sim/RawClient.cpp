/*
 * Keeps one stream descriptor to the simulated unit and splits everything read from it into
 * CR-ended text lines and ESC-framed packets, queued separately. Input is read only inside line,
 * packet and closedByPeer, which call fill to poll and read a chunk; feed then runs each byte
 * through a small state machine whose unfinished results live in partial_ and current_. A failed
 * write, a failed read or a zero-byte read sets eof_, after which fill returns false at once;
 * adopt clears eof_, and close drops the descriptor and all buffered input.
 */
#include "RawClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace simtest {

RawClient::~RawClient()
{
    close();
}

bool RawClient::connectUsb(const std::string& path, int timeoutMs)
{
    // Closing first empties the queues, so lines left over from an earlier connection are not
    // returned as answers on the new one.
    close();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        // A new socket is made for each attempt and closed when connect fails; the do-while runs
        // at least once, so a zero timeout still makes one attempt.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // strncpy stops one byte short of sun_path, and the zeroed addr keeps the path terminated;
        // a longer path is cut off.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            adopt(fd);
            return true;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void RawClient::adopt(int fd)
{
    close();
    fd_ = fd;
    eof_ = false;
}

void RawClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    discard();
}

void RawClient::discard()
{
    partial_.clear();
    lines_.clear();
    packets_.clear();
    // Resetting state_ abandons a half-read packet, so the next byte is taken as text.
    state_ = 0;
}

void RawClient::sendRaw(const std::string& bytes)
{
    // A failed write is only recorded in eof_; a short write is not retried.
    if (fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) < 0)
        eof_ = true;
}

void RawClient::send(const std::string& line)
{
    sendRaw(line + "\r");
}

// The unit's framing: ESC, type; 255 two length bytes (low first) and data;
// 0 one length byte and data; 1 to 254 text up to ETX, SI making the next byte data.
void RawClient::feed(std::uint8_t b)
{
    // States: 0 text, 1 the type byte, 2 packet text, 3 the byte after SI, default the length and
    // data. Example: ESC, 0, 2, 7, 9 sets need_ to 2, then queues a type-0 packet with data {7,
    // 9}.
    switch (state_) {
    case 0:
        if (b == 27) {
            current_ = Packet{};
            state_ = 1;
        } else if (b == '\r') {
            lines_.push_back(partial_);
            partial_.clear();
        } else {
            partial_ += static_cast<char>(b);
        }
        return;
    case 1:
        current_.type = b;
        need_ = -1;
        lengthBytes_ = 0;
        // Only types 255 and 0 carry a length; every other type is text ended by ETX.
        state_ = b == 255 || b == 0 ? 4 : 2;
        return;
    case 2:
        if (b == 3) {
            packets_.push_back(current_);
            state_ = 0;
        } else if (b == 15) {
            state_ = 3;
        } else {
            current_.text += static_cast<char>(b);
        }
        return;
    case 3:
        current_.data.push_back(b);
        state_ = 2;
        return;
    default:
        if (lengthBytes_ < (current_.type == 255 ? 2 : 1)) {
            // Low byte first: for type 255 with length bytes 13 and 0, need_ is 13 + 256 * 0 = 13.
            need_ = lengthBytes_ == 0 ? b : need_ + 256 * b;
            ++lengthBytes_;
        } else {
            current_.data.push_back(b);
            --need_;
        }
        // A zero length ends the packet right after its length bytes, with empty data.
        if (lengthBytes_ == (current_.type == 255 ? 2 : 1) && need_ <= 0) {
            packets_.push_back(current_);
            state_ = 0;
        }
    }
}

bool RawClient::fill(int timeoutMs)
{
    if (fd_ < 0 || eof_)
        return false;
    pollfd p{fd_, POLLIN, 0};
    // A timeout or poll error returns false without setting eof_, so callers keep waiting until
    // their own deadline.
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    std::uint8_t buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    for (ssize_t i = 0; i < n; ++i)
        feed(buf[i]);
    return true;
}

std::optional<std::string> RawClient::line(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (lines_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // A false fill without eof_ only means a quiet poll; the loop then recomputes the time
        // left.
        if (left.count() <= 0 || (!fill(static_cast<int>(left.count())) && eof_))
            return std::nullopt;
    }
    std::string l = lines_.front();
    lines_.pop_front();
    return l;
}

std::string RawClient::ask(const std::string& command, int timeoutMs)
{
    send(command);
    return line(timeoutMs).value_or("(none)");
}

std::optional<Packet> RawClient::packet(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (packets_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (!fill(static_cast<int>(left.count())) && eof_))
            return std::nullopt;
    }
    Packet p = packets_.front();
    packets_.pop_front();
    return p;
}

bool RawClient::closedByPeer(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls in 10 ms steps so a close is noticed soon after it happens; any data read meanwhile is
    // still queued.
    while (!eof_ && std::chrono::steady_clock::now() < end)
        fill(10);
    return eof_;
}

} // namespace simtest
