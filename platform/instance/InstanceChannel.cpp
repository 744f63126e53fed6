#include "InstanceChannel.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace bw::platform {
namespace {

constexpr char kTaken = '1';

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return true;
}

// Whether the other end of a connected local socket runs as this user.
bool sameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Waits up to `timeoutMs` for `fd` to be readable (or writable).
bool ready(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int result;
    do
        result = ::poll(&p, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    return result > 0;
}

// A socket connected to `path`, or -1.
int connectTo(const QString& path)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return -1;
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0 || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd.release();
}

// The user's own folder for the channels in the runtime folder, made when
// missing; empty when there is none or it is not the user's alone.
QString channelFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray folder = runtime + "/benchware";
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(folder);
}

} // namespace

InstanceChannel::InstanceChannel(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    const QString folder = channelFolder();
    sockaddr_un address;
    if (!folder.isEmpty() && socketAddress(folder + QStringLiteral("/instance-") + safe, address))
        path_ = folder + QStringLiteral("/instance-") + safe;
}

InstanceChannel::~InstanceChannel()
{
    notifier_.reset();
    if (listener_ < 0)
        return;
    ::close(listener_);
    QFile::remove(path_);
}

bool InstanceChannel::handOver(const QByteArray& message, int timeoutMs) const
{
    if (path_.isEmpty() || message.size() > kMaxMessage)
        return false;
    Descriptor fd(connectTo(path_));
    if (fd.get() < 0 || !sameUser(fd.get()))
        return false;
    qsizetype sent = 0;
    while (sent < message.size()) {
        if (!ready(fd.get(), POLLOUT, timeoutMs))
            return false;
        const ssize_t n = ::send(fd.get(), message.constData() + sent, static_cast<std::size_t>(message.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    ::shutdown(fd.get(), SHUT_WR); // the message is whole
    char answer = 0;
    return ready(fd.get(), POLLIN, timeoutMs) && ::recv(fd.get(), &answer, 1, 0) == 1 && answer == kTaken;
}

bool InstanceChannel::listen(std::function<void(const QByteArray&)> received)
{
    if (path_.isEmpty() || listener_ >= 0)
        return false;
    // One program at a time finds the channel free and takes it.
    Descriptor lock(::open(QFile::encodeName(path_ + QStringLiteral(".lock")).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX) != 0)
        return false;
    const QByteArray native = QFile::encodeName(path_);
    if (Descriptor other(connectTo(path_)); other.get() >= 0)
        return false; // another program listens
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode))
            return false; // not ours to remove
        ::unlink(native.constData()); // left behind by a program that ended
    }
    sockaddr_un address;
    socketAddress(path_, address);
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd.get(), 8) != 0)
        return false;
    listener_ = fd.release();
    received_ = std::move(received);
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { accept(); });
    return true;
}

namespace {

// The message of one sender, answered; empty when it was not whole, too long or
// not from this user.
QByteArray takeMessage(int fd)
{
    if (!sameUser(fd))
        return {};
    // The sender writes its message at once and closes its side.
    QByteArray message;
    char buffer[1024];
    while (message.size() <= InstanceChannel::kMaxMessage && ready(fd, POLLIN, 1000)) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            if (message.isEmpty())
                return {};
            ::send(fd, &kTaken, 1, MSG_NOSIGNAL);
            return message;
        }
        if (n < 0)
            break;
        message.append(buffer, n);
    }
    return {};
}

} // namespace

void InstanceChannel::accept()
{
    for (;;) {
        QByteArray message;
        {
            Descriptor fd(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
            if (fd.get() < 0) {
                if (errno == EINTR)
                    continue;
                return; // none waiting
            }
            message = takeMessage(fd.get());
        }
        if (!message.isEmpty() && received_)
            received_(message);
    }
}

} // namespace bw::platform
