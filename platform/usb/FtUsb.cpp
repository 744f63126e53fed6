/*
 * Provides FT_ calls with C linkage over two kinds of unit: FTDI devices reached through libftdi,
 * and simulated units listening on Unix sockets in the virtual bus folder. listDevices builds one
 * list, FTDI devices first, and FT_ListDevices and FT_Open rebuild it and index it by position on
 * every call. FT_Open wraps the chosen unit in an OpenDevice owned by a handle map; the other
 * calls look the handle up there, and FT_Close erases it, which closes the unit.
 */
#include "FtUsb.h"

#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "UnitFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kSimulatorDescription[] = "NK-4630 Simulator";

// Exactly one kind is filled: a non-empty socketPath marks a simulated unit, otherwise ftdiBus and
// ftdiAddress locate the FTDI device. FT_Open decides by socketPath alone.
struct Device {
    std::string serial;
    std::string description;
    std::string socketPath;          // virtual bus device
    int ftdiBus = -1, ftdiAddress = -1; // FTDI device
};

// ---- FTDI devices through libftdi ----------------------------------------------

struct FtdiContext {
    ftdi_context* ctx = ftdi_new();
    ~FtdiContext() { if (ctx) ftdi_free(ctx); }
};

// Calls fn(libusb_device*) for each attached FTDI device.
template <typename Fn>
void forEachFtdi(ftdi_context* ctx, Fn fn)
{
    // fn returns false to stop early, and the list is freed either way. Nothing is called when the
    // context is null or the search fails.
    ftdi_device_list* list = nullptr;
    if (!ctx || ftdi_usb_find_all(ctx, &list, 0, 0) < 0)
        return;
    for (ftdi_device_list* d = list; d; d = d->next)
        if (!fn(d->dev))
            break;
    ftdi_list_free(&list);
}

void listFtdi(std::vector<Device>& out)
{
    FtdiContext lister;
    forEachFtdi(lister.ctx, [&](libusb_device* dev) {
        Device d;
        d.ftdiBus = libusb_get_bus_number(dev);
        d.ftdiAddress = libusb_get_device_address(dev);
        char description[256] = {};
        char serial[256] = {};
        // A device that cannot be asked (held elsewhere, no permission) lists with empty texts.
        FtdiContext probe;
        if (probe.ctx
            && ftdi_usb_get_strings(probe.ctx, dev, nullptr, 0, description, sizeof description, serial,
                                    sizeof serial) == 0) {
            d.description = description;
            d.serial = serial;
        }
        // Pushed whether or not the strings were read, so every FTDI device holds a position.
        out.push_back(d);
        return true;
    });
}

// ---- Simulated units on the virtual bus ----------------------------------------

// Paths of the Unix sockets that are listening on this machine.
std::set<std::string> listeningSockets()
{
    std::set<std::string> paths;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // heading
    while (std::getline(table, line)) {
        // Num RefCount Protocol Flags Type St Inode Path
        std::istringstream fields(line);
        std::string num, ref, proto, flags, type, state, inode, path;
        // Unbound sockets have no path column, so getline fails and the line is skipped.
        if (!(fields >> num >> ref >> proto >> flags >> type >> state >> inode) || !std::getline(fields >> std::ws, path))
            continue; // the path is the rest of the line and may hold blanks
        constexpr unsigned long kAcceptingConnections = 0x10000; // __SO_ACCEPTCON
        // The flags column is hexadecimal; e.g. 00010000 has this bit set and its path is kept.
        if (std::strtoul(flags.c_str(), nullptr, 16) & kAcceptingConnections)
            paths.insert(path);
    }
    return paths;
}

void listVirtualBus(std::vector<Device>& out)
{
    if (!bw::unitfolders::isTrusted(bw::unitfolders::kUsbBus))
        return; // a folder in the shared /tmp that others could have planted
    const std::string folder = bw::usb::virtualBusFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    // Names starting with '.' are skipped, which leaves out the lock files as well as . and ..;
    // stat follows links, so a link to a socket also counts.
    while (dirent* e = readdir(dir)) {
        const std::string path = folder + "/" + e->d_name;
        struct stat st{};
        if (e->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    // Matched by exact path text, so a unit is found only when its table entry equals folder/name
    // as built here.
    const std::set<std::string> listening = listeningSockets();
    for (const std::string& name : names) {
        Device d;
        d.socketPath = folder + "/" + name;
        if (!listening.count(d.socketPath))
            continue; // a stale socket file nobody listens on
        d.serial = name;
        d.description = kSimulatorDescription;
        out.push_back(d);
    }
}

std::vector<Device> listDevices()
{
    std::vector<Device> devices;
    // FTDI devices come first; e.g. with two FTDI devices and sockets A and B, A gets position 2.
    listFtdi(devices);
    listVirtualBus(devices);
    return devices;
}

// ---- Open devices ------------------------------------------------------------------

class OpenDevice {
public:
    virtual ~OpenDevice() = default;
    virtual FT_STATUS purge(std::uint32_t mask) = 0;
    virtual FT_STATUS setTransferSizes(std::uint32_t in, std::uint32_t out) = 0;
    virtual FT_STATUS write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) = 0;
    virtual FT_STATUS queueStatus(std::uint32_t& waiting) = 0;
    virtual FT_STATUS read(std::uint8_t* data, std::uint32_t count, std::uint32_t& got) = 0;
    // Both stay 0 until FT_SetTimeouts is called; with 0 the socket device polls without waiting.
    std::uint32_t readTimeoutMs = 0;
    std::uint32_t writeTimeoutMs = 0;
};

// A host holds a simulated unit through a lock on the file "." + serial number +
// ".lock" beside its socket, so that no second channel, in this program or
// another, opens a unit that is in use: a unit serves one host at a time and
// would close the second connection at once. The lock goes with its holder,
// also when a program ends without closing.
class UnitHold {
public:
    // Only Taken makes openSocket refuse the unit. NoLock (file not opened, not lockable, or
    // replaced in all three attempts) lets it connect without a hold.
    enum Result { Held, Taken, NoLock };

    Result take(const std::string& socketPath)
    {
        const auto slash = socketPath.rfind('/');
        // E.g. <folder>/U1 gives <folder>/.U1.lock; with no slash, rfind gives npos, npos + 1 is
        // 0, and U1 gives .U1.lock in the working folder.
        path_ = socketPath.substr(0, slash + 1) + "." + socketPath.substr(slash + 1) + ".lock";
        for (int attempt = 0; attempt < 3; ++attempt) {
            // O_NOFOLLOW makes a symbolic link at the lock path fail, which gives NoLock; a new
            // file is readable and writable by its owner only.
            fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0)
                return NoLock;
            // LOCK_NB never waits: a lock held elsewhere fails at once with EWOULDBLOCK.
            if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
                const bool taken = errno == EWOULDBLOCK;
                release(false);
                return taken ? Taken : NoLock;
            }
            // The previous holder removes the file as it lets go: hold the file
            // that is still there, not one that has just been removed.
            struct stat held{}, named{};
            // The same inode on the same device means the locked file is still the one at the
            // path. Otherwise it is dropped without removing it, and the next attempt opens the
            // new file.
            if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_ino == named.st_ino
                && held.st_dev == named.st_dev)
                return Held;
            release(false);
        }
        return NoLock;
    }

    // The file is unlinked before the descriptor closes, so a waiter that then locks the old file
    // finds it no longer named and retries.
    ~UnitHold() { release(true); }

private:
    void release(bool removeFile)
    {
        if (fd_ < 0)
            return;
        if (removeFile)
            ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
};

class SocketDevice : public OpenDevice {
public:
    SocketDevice(int fd, std::unique_ptr<UnitHold> hold) : fd_(fd), hold_(std::move(hold)) {}
    ~SocketDevice() override { ::close(fd_); }

    // Only the receive side holds anything to drop: it reads without waiting until recv would
    // block or the peer has closed. A TX purge does nothing.
    FT_STATUS purge(std::uint32_t mask) override
    {
        if (mask & FT_PURGE_RX) {
            std::uint8_t scrap[4096];
            while (::recv(fd_, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
            }
        }
        return FT_OK;
    }

    FT_STATUS setTransferSizes(std::uint32_t, std::uint32_t) override { return FT_OK; }

    // EAGAIN and EINTR retry. E.g. count 10 with 6 sent before the wait times out gives written 6
    // and FT_OK. MSG_NOSIGNAL turns a closed peer into an error return instead of a signal.
    FT_STATUS write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) override
    {
        written = 0;
        while (written < count) {
            if (!waitFor(POLLOUT, writeTimeoutMs))
                return FT_OK; // time-out: the caller sees the short count
            const ssize_t n = ::send(fd_, data + written, count - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return FT_IO_ERROR;
            if (n > 0)
                written += static_cast<std::uint32_t>(n);
        }
        return FT_OK;
    }

    FT_STATUS queueStatus(std::uint32_t& waiting) override
    {
        // FIONREAD counts the bytes queued on the socket without taking them.
        waiting = 0;
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0)
            return FT_IO_ERROR;
        if (n > 0) {
            waiting = static_cast<std::uint32_t>(n);
            return FT_OK;
        }
        // Nothing waiting: find out whether the peer is still there.
        std::uint8_t probe;
        // MSG_PEEK leaves any byte in place; a 0 return means an orderly close.
        const ssize_t r = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return FT_IO_ERROR; // the peer has closed: as an unplugged device
        return FT_OK;
    }

    // A time-out returns FT_OK with what has come so far. A closed peer gives FT_IO_ERROR only
    // when nothing was read in this call; e.g. 4 bytes then a close give got 4 and FT_OK.
    FT_STATUS read(std::uint8_t* data, std::uint32_t count, std::uint32_t& got) override
    {
        got = 0;
        while (got < count) {
            if (!waitFor(POLLIN, readTimeoutMs))
                return FT_OK;
            const ssize_t n = ::recv(fd_, data + got, count - got, MSG_DONTWAIT);
            if (n == 0)
                return got ? FT_OK : FT_IO_ERROR;
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return FT_IO_ERROR;
            if (n > 0)
                got += static_cast<std::uint32_t>(n);
        }
        return FT_OK;
    }

private:
    // poll also reports POLLHUP and POLLERR when they were not asked for, so a closed or failed
    // socket ends the wait and the next send or recv sees it.
    bool waitFor(short events, std::uint32_t timeoutMs)
    {
        pollfd p{fd_, events, 0};
        return ::poll(&p, 1, static_cast<int>(timeoutMs)) > 0;
    }
    int fd_;
    std::unique_ptr<UnitHold> hold_;   // let go after the connection has closed
};

class FtdiDevice : public OpenDevice {
public:
    explicit FtdiDevice(ftdi_context* ctx) : ctx_(ctx) {}
    ~FtdiDevice() override
    {
        ftdi_usb_close(ctx_);
        ftdi_free(ctx_);
    }

    // pending_ holds received bytes already taken from the device, and it is emptied whatever the
    // mask; a mask of 0 flushes nothing on the device.
    FT_STATUS purge(std::uint32_t mask) override
    {
        int r = 0;
        if ((mask & FT_PURGE_RX) && (mask & FT_PURGE_TX))
            r = ftdi_tcioflush(ctx_);
        else if (mask & FT_PURGE_RX)
            r = ftdi_tciflush(ctx_);
        else if (mask & FT_PURGE_TX)
            r = ftdi_tcoflush(ctx_);
        pending_.clear();
        return r < 0 ? FT_IO_ERROR : FT_OK;
    }

    FT_STATUS setTransferSizes(std::uint32_t in, std::uint32_t out) override
    {
        if (ftdi_read_data_set_chunksize(ctx_, in) < 0 || ftdi_write_data_set_chunksize(ctx_, out) < 0)
            return FT_IO_ERROR;
        return FT_OK;
    }

    FT_STATUS write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) override
    {
        // The timeout is copied into the context on each call, so FT_SetTimeouts takes effect on
        // the next write.
        ctx_->usb_write_timeout = static_cast<int>(writeTimeoutMs);
        const int n = ftdi_write_data(ctx_, data, static_cast<int>(count));
        written = n > 0 ? static_cast<std::uint32_t>(n) : 0;
        return n < 0 ? FT_IO_ERROR : FT_OK;
    }

    // libftdi has no queue count: what the device has sent is collected here.
    FT_STATUS queueStatus(std::uint32_t& waiting) override
    {
        // Each call drains up to 4096 bytes from the device into pending_ and reports its total,
        // so polling moves data; e.g. 100 pending plus 50 read gives 150.
        std::uint8_t chunk[4096];
        const int n = ftdi_read_data(ctx_, chunk, sizeof chunk);
        if (n < 0) {
            waiting = 0;
            return FT_IO_ERROR; // unplugged
        }
        pending_.insert(pending_.end(), chunk, chunk + n);
        waiting = static_cast<std::uint32_t>(pending_.size());
        return FT_OK;
    }

    FT_STATUS read(std::uint8_t* data, std::uint32_t count, std::uint32_t& got) override
    {
        ctx_->usb_read_timeout = static_cast<int>(readTimeoutMs);
        // Fetches at most once, and only when pending_ holds fewer than count; e.g. 3 pending,
        // count 10 and 4 fetched give got 7 and FT_OK.
        if (pending_.size() < count) {
            std::uint32_t waiting = 0;
            if (const FT_STATUS s = queueStatus(waiting); s != FT_OK)
                return s;
        }
        got = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(pending_.size()));
        std::copy_n(pending_.begin(), got, data);
        pending_.erase(pending_.begin(), pending_.begin() + got);
        return FT_OK;
    }

private:
    ftdi_context* ctx_;
    std::vector<std::uint8_t> pending_;
};

// A function-local static, built on first use. The map owns each device, so erasing an entry
// destroys it.
std::map<FT_HANDLE, std::unique_ptr<OpenDevice>>& openDevices()
{
    static std::map<FT_HANDLE, std::unique_ptr<OpenDevice>> devices;
    return devices;
}

OpenDevice* find(FT_HANDLE handle)
{
    auto& devices = openDevices();
    const auto it = devices.find(handle);
    return it == devices.end() ? nullptr : it->second.get();
}

// The hold is taken before connecting, so a unit in use is refused without opening a second
// connection; the hold then moves into the device and lasts as long as it does.
std::unique_ptr<OpenDevice> openSocket(const std::string& path)
{
    auto hold = std::make_unique<UnitHold>();
    if (hold->take(path) == UnitHold::Taken)
        return nullptr; // in use by another channel or program
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, hence >=.
    if (path.size() >= sizeof addr.sun_path) {
        ::close(fd);
        return nullptr;
    }
    std::strcpy(addr.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketDevice>(fd, std::move(hold));
}

std::unique_ptr<OpenDevice> openFtdi(int bus, int address)
{
    ftdi_context* ctx = ftdi_new();
    if (!ctx)
        return nullptr;
    ctx->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE; // give the serial driver back on close
    bool opened = false;
    // Stops at the first bus and address match, whether or not it opens; no match leaves opened
    // false.
    forEachFtdi(ctx, [&](libusb_device* dev) {
        if (libusb_get_bus_number(dev) != bus || libusb_get_device_address(dev) != address)
            return true;
        opened = ftdi_usb_open_dev(ctx, dev) == 0;
        return false;
    });
    if (!opened) {
        ftdi_free(ctx);
        return nullptr;
    }
    ftdi_set_latency_timer(ctx, 2);
    return std::make_unique<FtdiDevice>(ctx);
}

// Writes at most 255 characters plus a NUL, so the buffer needs 256 bytes; e.g. a 300-character
// text is cut to its first 255.
void copyText(const std::string& text, void* buffer)
{
    char* out = static_cast<char*>(buffer);
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

namespace bw::usb {

std::string virtualBusFolder()
{
    return bw::unitfolders::folder(bw::unitfolders::kUsbBus);
}

} // namespace bw::usb

extern "C" {

// Two modes: FT_LIST_NUMBER_ONLY writes the count to arg1. Otherwise FT_LIST_BY_INDEX is required,
// with arg1 as the index and arg2 as a text buffer; the serial number wins when both text flags
// are set.
FT_STATUS FT_ListDevices(void* arg1, void* arg2, std::uint32_t flags)
{
    const std::vector<Device> devices = listDevices();
    // Compared for equality, so this flag combined with others takes the by-index path.
    if (flags == FT_LIST_NUMBER_ONLY) {
        if (!arg1)
            return FT_INVALID_PARAMETER;
        *static_cast<std::uint32_t*>(arg1) = static_cast<std::uint32_t>(devices.size());
        return FT_OK;
    }
    if (!(flags & FT_LIST_BY_INDEX) || !arg2)
        return FT_INVALID_PARAMETER;
    // The index travels in the pointer value itself; e.g. (void*)1 asks for the second unit.
    const auto position = reinterpret_cast<std::uintptr_t>(arg1);
    if (position >= devices.size())
        return FT_DEVICE_NOT_FOUND;
    const Device& d = devices[position];
    if (flags & FT_OPEN_BY_SERIAL_NUMBER)
        copyText(d.serial, arg2);
    else if (flags & FT_OPEN_BY_DESCRIPTION)
        copyText(d.description, arg2);
    else
        return FT_INVALID_PARAMETER;
    return FT_OK;
}

FT_STATUS FT_Open(int position, FT_HANDLE* handle)
{
    if (!handle)
        return FT_INVALID_PARAMETER;
    *handle = 0;
    // *handle stays 0 on every failure below.
    const std::vector<Device> devices = listDevices();
    if (position < 0 || static_cast<std::size_t>(position) >= devices.size())
        return FT_DEVICE_NOT_FOUND;
    const Device& d = devices[static_cast<std::size_t>(position)];
    std::unique_ptr<OpenDevice> device =
        d.socketPath.empty() ? openFtdi(d.ftdiBus, d.ftdiAddress) : openSocket(d.socketPath);
    if (!device)
        return FT_DEVICE_NOT_OPENED;
    // Handles count up from 1 and are not reused, so 0 never names an open unit and a closed
    // handle stays invalid.
    static FT_HANDLE nextHandle = 1;
    *handle = nextHandle++;
    openDevices()[*handle] = std::move(device);
    return FT_OK;
}

FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask)
{
    OpenDevice* d = find(handle);
    return d ? d->purge(mask) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize)
{
    OpenDevice* d = find(handle);
    return d ? d->setTransferSizes(inTransferSize, outTransferSize) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs)
{
    OpenDevice* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    // Only stored here; each device reads them on its next read or write.
    d->readTimeoutMs = readTimeoutMs;
    d->writeTimeoutMs = writeTimeoutMs;
    return FT_OK;
}

FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count, std::uint32_t* written)
{
    OpenDevice* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    std::uint32_t n = 0;
    const FT_STATUS s = d->write(static_cast<const std::uint8_t*>(buffer), count, n);
    // The count is reported even with an error status, and a null pointer skips it.
    if (written)
        *written = n;
    return s;
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t* waiting)
{
    OpenDevice* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    std::uint32_t n = 0;
    // For an FTDI device, this call itself pulls received data into the device's buffer.
    const FT_STATUS s = d->queueStatus(n);
    if (waiting)
        *waiting = n;
    return s;
}

FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count, std::uint32_t* got)
{
    OpenDevice* d = find(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    std::uint32_t n = 0;
    const FT_STATUS s = d->read(static_cast<std::uint8_t*>(buffer), count, n);
    if (got)
        *got = n;
    return s;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    // erase returns how many entries it removed. Destroying the device closes its socket and lets
    // go of its hold, or closes and frees the FTDI context.
    return openDevices().erase(handle) ? FT_OK : FT_INVALID_HANDLE;
}

} // extern "C"
