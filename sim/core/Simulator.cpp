#include "Simulator.h"

#include "UnitFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace nksim {

namespace {

// The folder for the unit's socket or COM link: made private to this user, or
// one that already is. In a folder others may write to, another user could put
// a socket or link of their own in the unit's place.
bool makeFolder(const std::string& path, std::string& error)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!bw::unitfolders::isPrivateFolder(path)) {
        error = path + " is not a folder of this user that only this user may write to";
        return false;
    }
    return true;
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int baudOf(speed_t s)
{
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

// Writes what the peer takes without blocking; drops it from `pending`. False
// when the peer has gone.
bool writeSome(int fd, std::vector<std::uint8_t>& pending, bool socket)
{
    while (!pending.empty()) {
        const ssize_t n = socket ? ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL)
                                 : ::write(fd, pending.data(), pending.size());
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        pending.erase(pending.begin(), pending.begin() + n);
    }
    return true;
}

// True once the peer of a socket that is not being read has gone.
bool hungUp(int fd)
{
    pollfd p{fd, 0, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace

std::string Simulator::defaultBusFolder()
{
    return bw::unitfolders::folder(bw::unitfolders::kUsbBus);
}

std::string Simulator::defaultComFolder()
{
    return bw::unitfolders::folder(bw::unitfolders::kComLinks);
}

Simulator::Simulator(SimulatorOptions options)
    : options_(std::move(options)), start_(std::chrono::steady_clock::now())
{
    if (options_.busFolder.empty())
        options_.busFolder = defaultBusFolder();
    if (options_.comFolder.empty())
        options_.comFolder = defaultComFolder();
    if (options_.trace)
        options_.unit.trace = [](Port port, const std::string& command, const std::string& answer) {
            std::fprintf(stderr, "%s  > %s\n%s  < %s\n", port == Port::Usb ? "USB" : "COM", command.c_str(),
                         port == Port::Usb ? "USB" : "COM", answer.c_str());
        };
    socketPath_ = options_.busFolder + "/" + options_.unit.serial;
    unit_ = std::make_unique<Unit>(options_.unit, 0);
    unit_->setFaults(options_.faults, 0);
}

Simulator::~Simulator()
{
    stopBackground();
    std::lock_guard lock(mutex_);
    unlisten();
    if (ptyMaster_ >= 0) {
        char target[256] = {};
        if (readlink(comLink_.c_str(), target, sizeof target - 1) > 0 && ptyName_ == target)
            unlink(comLink_.c_str());
        close(ptyMaster_);
        close(ptySlave_);
    }
}

std::uint64_t Simulator::nowUs() const
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count());
}

void Simulator::log(const std::string& text) const
{
    if (options_.trace)
        std::fprintf(stderr, "nk4630-sim %s: %s\n", options_.unit.serial.c_str(), text.c_str());
}

bool Simulator::open(std::string& error)
{
    std::lock_guard lock(mutex_);
    if (!listen(error))
        return false;
    if (options_.comPort > 0 && !openPty(error)) {
        unlisten();
        return false;
    }
    return true;
}

bool Simulator::listen(std::string& error)
{
    if (!makeFolder(options_.busFolder, error))
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof addr.sun_path) {
        error = "socket path too long: " + socketPath_;
        return false;
    }
    std::strcpy(addr.sun_path, socketPath_.c_str());

    // A socket left behind by a unit that was killed is taken over; a live one is not.
    const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool taken = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0)
        close(probe);
    if (taken) {
        error = "a unit with serial number " + options_.unit.serial + " is already on the bus (" + socketPath_ + ")";
        return false;
    }
    unlink(socketPath_.c_str());

    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        error = "cannot listen on " + socketPath_ + ": " + std::strerror(errno);
        if (listenFd_ >= 0)
            close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    setNonBlocking(listenFd_);
    return true;
}

// Off the bus: first nobody can find the unit any more, then its host loses it.
void Simulator::unlisten()
{
    if (listenFd_ >= 0) {
        unlink(socketPath_.c_str());
        close(listenFd_);
        listenFd_ = -1;
    }
    closeClient();
}

void Simulator::closeClient()
{
    if (clientFd_ < 0)
        return;
    close(clientFd_);
    clientFd_ = -1;
    usbPending_.clear();
    unit_->detach(Port::Usb);
}

bool Simulator::openPty(std::string& error)
{
    if (!makeFolder(options_.comFolder, error))
        return false;
    ptyMaster_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptyMaster_ < 0 || grantpt(ptyMaster_) != 0 || unlockpt(ptyMaster_) != 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    ptyName_ = ptsname(ptyMaster_);
    ptySlave_ = ::open(ptyName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptySlave_ < 0) {
        error = "cannot open " + ptyName_ + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    tcgetattr(ptySlave_, &t);
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(ptySlave_, TCSANOW, &t);
    setNonBlocking(ptyMaster_);

    comLink_ = options_.comFolder + "/COM" + std::to_string(options_.comPort);
    struct stat st{};
    if (lstat(comLink_.c_str(), &st) == 0) {
        // A link left by a unit that was killed points nowhere; one to a live
        // pseudo-terminal belongs to another unit.
        struct stat target{};
        if (!S_ISLNK(st.st_mode) || stat(comLink_.c_str(), &target) == 0) {
            error = comLink_ + " is in use (remove it if no other unit serves it)";
            return false;
        }
        unlink(comLink_.c_str());
    }
    if (symlink(ptyName_.c_str(), comLink_.c_str()) != 0) {
        error = "cannot make " + comLink_ + ": " + std::strerror(errno);
        return false;
    }
    lineBaud_ = sampleLineBaud();
    unit_->attach(Port::Serial);
    return true;
}

int Simulator::sampleLineBaud() const
{
    termios t{};
    if (ptySlave_ < 0 || tcgetattr(ptySlave_, &t) != 0)
        return 0;
    return baudOf(cfgetospeed(&t));
}

void Simulator::syncPresence(std::uint64_t now)
{
    const bool present = unit_->present(now);
    if (!present && listenFd_ >= 0) {
        unlisten();
        // Pulled out (the unplug fault), or away for a moment (a restart, a mode change).
        const long unplugs = unit_->stats().unplugs;
        log(unplugs != unplugsLogged_ ? "off the bus (unplugged)" : "off the bus");
        unplugsLogged_ = unplugs;
    } else if (present && listenFd_ < 0) {
        std::string error;
        if (listen(error))
            log("back on the bus at " + socketPath_);
        else
            log(error);
    }
}

// The unit's output is taken only once the host has taken what came before: what
// a host does not read waits in the unit, which bounds it.
void Simulator::flushOutput(std::uint64_t now)
{
    if (clientFd_ >= 0) {
        if (usbPending_.empty())
            usbPending_ = unit_->takeOutput(Port::Usb, now);
        if (!writeSome(clientFd_, usbPending_, true))
            closeClient();
    }
    if (ptyMaster_ >= 0) {
        if (serialPending_.empty())
            serialPending_ = unit_->takeOutput(Port::Serial, now);
        writeSome(ptyMaster_, serialPending_, false);
    }
}

void Simulator::pump(int maxWaitMs)
{
    std::unique_lock lock(mutex_);
    std::uint64_t now = nowUs();
    unit_->advance(now);
    syncPresence(now);
    flushOutput(now);

    std::vector<pollfd> fds;
    const auto watch = [&fds](int fd, short events) {
        if (fd >= 0)
            fds.push_back(pollfd{fd, events, 0});
    };
    // A host that does not read while the unit's output is full is not read either
    // (its writes wait), so the answers owed to it stay bounded.
    const bool takeUsb = !unit_->outputFull(Port::Usb);
    const bool takeSerial = !unit_->outputFull(Port::Serial);
    watch(listenFd_, POLLIN);
    watch(clientFd_, static_cast<short>((takeUsb ? POLLIN : 0) | (usbPending_.empty() ? 0 : POLLOUT)));
    watch(ptyMaster_, static_cast<short>((takeSerial ? POLLIN : 0) | (serialPending_.empty() ? 0 : POLLOUT)));
    const std::uint64_t next = unit_->nextEventUs(now);
    const int timeout = std::min<int>(maxWaitMs, static_cast<int>((next - now + 999) / 1000));
    const int lineBaud = lineBaud_;   // bytes now waiting were sent with the setting seen before the wait
    lock.unlock();
    poll(fds.data(), fds.size(), std::max(timeout, 0));
    lock.lock();

    now = nowUs();
    // The host that left is noticed before a new one is let in.
    std::uint8_t buf[4096];
    if (clientFd_ >= 0) {
        for (;;) {
            if (unit_->outputFull(Port::Usb)) {
                if (hungUp(clientFd_)) {
                    closeClient();
                    log("host disconnected");
                }
                break;
            }
            const ssize_t n = read(clientFd_, buf, sizeof buf);
            if (n > 0) {
                unit_->receive(Port::Usb, buf, static_cast<std::size_t>(n), now);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                closeClient();
                log("host disconnected");
            }
            break;
        }
    }
    if (listenFd_ >= 0) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            if (clientFd_ >= 0) {
                close(fd);   // the device is in use by another host program
            } else {
                clientFd_ = fd;
                unit_->attach(Port::Usb);
                log("host connected");
            }
        }
    }
    if (ptyMaster_ >= 0) {
        ssize_t n;
        while (!unit_->outputFull(Port::Serial) && (n = read(ptyMaster_, buf, sizeof buf)) > 0)
            unit_->receive(Port::Serial, buf, static_cast<std::size_t>(n), now, lineBaud);
        lineBaud_ = sampleLineBaud();
        unit_->serialLineSpeed(lineBaud_);
    }
    unit_->advance(now);
    flushOutput(now);
}

void Simulator::runInBackground()
{
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_)
            pump(10);
    });
}

void Simulator::stopBackground()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::string Simulator::socketPath() const
{
    return socketPath_;
}

std::string Simulator::comLink() const
{
    return comLink_;
}

std::string Simulator::ptyName() const
{
    return ptyName_;
}

void Simulator::setFaults(const Faults& faults)
{
    std::lock_guard lock(mutex_);
    unit_->setFaults(faults, nowUs());
}

Faults Simulator::faults() const
{
    std::lock_guard lock(mutex_);
    return unit_->faults();
}

void Simulator::replug()
{
    std::lock_guard lock(mutex_);
    unit_->replug(nowUs());
}

bool Simulator::present() const
{
    std::lock_guard lock(mutex_);
    return unit_->present(nowUs());
}

UnitStats Simulator::stats() const
{
    std::lock_guard lock(mutex_);
    return unit_->stats();
}

} // namespace nksim
