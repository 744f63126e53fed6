/*
 * Builds the test peers and the temporary runtime folder they live in. TempRuntime points
 * XDG_RUNTIME_DIR at a fresh temporary folder for its own lifetime and puts the old value back
 * afterwards. A Peer is either a listening Unix socket or the master end of a pseudo-terminal, and
 * in both cases a background thread runs run(), which flushes queued output, accepts or reads, and
 * cuts the input at CR into lines for handleLine. The script, reply and hang-up methods called
 * from the test thread change the shared queues only under mutex_, and the peer thread picks the
 * changes up on its next pass.
 */
#include "PeerSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace commtest {

// The old value is saved before anything else so the destructor can restore it, and the folders
// exist before the variable points at them.
TempRuntime::TempRuntime() : previous_(qgetenv("XDG_RUNTIME_DIR"))
{
    QDir(dir_.path()).mkpath("nk4630-usb");
    QDir(dir_.path()).mkpath("nk4630-com");
    QDir(dir_.path()).mkpath("ComData");
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
}

TempRuntime::~TempRuntime()
{
    // qgetenv gives an empty array both for an unset variable and for one set to an empty string,
    // so either case ends up unset.
    if (previous_.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous_);
}

void TempRuntime::writeComData(const QString& name, const QByteArray& content) const
{
    QFile f(comData() + "/" + name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

// The socket file is named after the serial number inside the usb folder; a path longer than
// sun_path minus one byte is cut short, and the zeroed addr keeps the terminator.
std::unique_ptr<Peer> Peer::usb(const TempRuntime& runtime, const QString& serial)
{
    std::unique_ptr<Peer> peer(new Peer);
    peer->socketPath_ = runtime.usbFolder() + "/" + serial;
    peer->listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, peer->socketPath_.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
    ::bind(peer->listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(peer->listenFd_, 16);
    // The thread holds a raw pointer; the destructor and unplug join it before the Peer can be
    // freed.
    peer->thread_ = std::thread([p = peer.get()] { p->run(); });
    return peer;
}

std::unique_ptr<Peer> Peer::rs232(const TempRuntime& runtime, int port)
{
    std::unique_ptr<Peer> peer(new Peer);
    // The master end is the connection from the start, so connections_ is 1 and listenFd_ stays
    // -1; run() then never accepts, and a failed read only means the program has no slave end
    // open.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master);
    ::unlockpt(master);
    termios t{};
    ::tcgetattr(master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    // COM<port> in the com folder is a symbolic link to the slave device.
    QFile::link(slave, runtime.comFolder() + "/COM" + QString::number(port));
    peer->connFd_ = master;
    peer->connections_ = 1;
    peer->thread_ = std::thread([p = peer.get()] { p->run(); });
    return peer;
}

Peer::~Peer()
{
    // Setting stop_ ends run() within one poll timeout of 5 ms; the socket file is removed only
    // when there is a listen socket, which is the USB case.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (connFd_ >= 0)
        ::close(connFd_);
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        QFile::remove(socketPath_);
    }
}

void Peer::script(std::initializer_list<Step> steps)
{
    std::lock_guard lock(mutex_);
    steps_.insert(steps_.end(), steps);
}

void Peer::setResponder(Responder responder)
{
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void Peer::send(const QByteArray& bytes)
{
    std::lock_guard lock(mutex_);
    outgoing_ += bytes;
}

void Peer::hangUp()
{
    std::lock_guard lock(mutex_);
    hangUpRequested_ = true;
}

void Peer::unplug()
{
    // Unlike hangUp this ends the thread too, so afterwards nothing answers or accepts; the
    // descriptors are set to -1 so the destructor does not close them a second time.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (connFd_ >= 0)
        ::close(connFd_);
    if (listenFd_ >= 0)
        ::close(listenFd_);
    connFd_ = listenFd_ = -1;
    QFile::remove(socketPath_);
}

QStringList Peer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

QStringList Peer::mismatches() const
{
    std::lock_guard lock(mutex_);
    return mismatches_;
}

bool Peer::scriptDone() const
{
    std::lock_guard lock(mutex_);
    return steps_.empty();
}

void Peer::handleLine(const QByteArray& line)
{
    std::lock_guard lock(mutex_);
    received_ << QString::fromLatin1(line);
    // While scripted steps remain, each line uses up the front step whether it matches or not; a
    // mismatch is only logged, and the responder is asked only once the script is empty.
    if (!steps_.empty()) {
        const Step step = steps_.front();
        steps_.pop_front();
        if (step.expect != line)
            mismatches_ << "want " + QString::fromLatin1(step.expect) + " got " + QString::fromLatin1(line);
        if (step.hangUp)
            hangUpRequested_ = true;
        else
            outgoing_ += step.reply;
        return;
    }
    if (!responder_)
        return;
    // A nullopt from the responder sends nothing.
    if (const auto reply = responder_(line)) {
        if (reply->hangUp)
            hangUpRequested_ = true;
        else
            outgoing_ += reply->reply;
    }
}

void Peer::run()
{
    // Each pass handles a hang-up request and flushes output under the lock, then polls for 5 ms
    // on the connection, or on the listen socket when no connection is open.
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            // A hang-up only closes a socket connection; for a pseudo-terminal the request is
            // cleared without effect. Queued output and partial input are dropped so none of it
            // reaches the next connection.
            if (hangUpRequested_ && listenFd_ >= 0 && connFd_ >= 0) {
                ::close(connFd_);
                connFd_ = -1;
                pending_.clear();
                outgoing_.clear();
            }
            hangUpRequested_ = false;
            if (connFd_ >= 0 && !outgoing_.isEmpty()) {
                const ssize_t n = ::write(connFd_, outgoing_.constData(), static_cast<size_t>(outgoing_.size()));
                // A partial write keeps the rest in outgoing_ for the next pass.
                if (n > 0)
                    outgoing_.remove(0, n);
            }
        }
        pollfd p[2];
        int count = 0;
        if (connFd_ >= 0)
            p[count++] = {connFd_, POLLIN, 0};
        else if (listenFd_ >= 0)
            p[count++] = {listenFd_, POLLIN, 0};
        // A timeout or error just loops, which is how stop_ and newly queued output are noticed.
        if (::poll(p, static_cast<nfds_t>(count), 5) <= 0)
            continue;
        if (connFd_ < 0) {
            connFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connFd_ >= 0)
                ++connections_;
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(connFd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (listenFd_ < 0)
                ::usleep(2000); // the program has no end of the pseudo-terminal open
            else { // the program closed the link: wait for the next open
                ::close(connFd_);
                connFd_ = -1;
                pending_.clear();
            }
            continue;
        }
        pending_.append(buffer, n);
        // A line without its CR stays in pending_ until the rest arrives: reading "?HS1\r?HS"
        // handles "?HS1" and keeps "?HS".
        for (qsizetype cr; (cr = pending_.indexOf('\r')) >= 0;) {
            const QByteArray line = pending_.left(cr);
            pending_.remove(0, cr + 1);
            handleLine(line);
        }
    }
}

QString stripTimes(const QString& text)
{
    // Matches a tick such as ":-123 456 789 012"; every match of either pattern is removed, not
    // only the first.
    static const QRegularExpression tick(":-?\\d{3} \\d{3} \\d{3} \\d{3}");
    static const QRegularExpression clock("  \\{@\\d\\d:\\d\\d:\\d\\d\\}");
    return QString(text).remove(tick).remove(clock);
}

} // namespace commtest
