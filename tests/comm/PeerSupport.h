#pragma once
// Test peers for the comm layer: a scripted unit on the virtual USB bus (a Unix
// socket in a temporary XDG_RUNTIME_DIR) or behind a pseudo-terminal linked as
// COM<n>. The peer runs in its own thread, splits what it receives into
// CR-terminated command lines, checks them against a script and answers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace commtest {

// A temporary runtime folder (XDG_RUNTIME_DIR) with the virtual bus and COM
// link folders, and a ComData folder for definition files and the dump.
class TempRuntime {
public:
    TempRuntime();
    ~TempRuntime();
    QString usbFolder() const { return dir_.path() + "/nk4630-usb"; }
    QString comFolder() const { return dir_.path() + "/nk4630-com"; }
    QString comData() const { return dir_.path() + "/ComData"; }
    // Writes a file into the ComData folder.
    void writeComData(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// One exchange of a script: the command line the peer expects (without CR) and
// the bytes it answers (sent as they are: add the CR yourself).
struct Step {
    QByteArray expect;
    QByteArray reply;
    bool hangUp = false; // close the connection after this command instead of answering
};

class Peer {
public:
    // The answer to a command line when no scripted step is left (its expect is not
    // used); nullopt: no answer.
    using Responder = std::function<std::optional<Step>(const QByteArray& line)>;

    ~Peer();
    // A unit on the virtual bus under this serial number.
    static std::unique_ptr<Peer> usb(const TempRuntime& runtime, const QString& serial);
    // A unit behind a pseudo-terminal linked as COM<port>.
    static std::unique_ptr<Peer> rs232(const TempRuntime& runtime, int port);

    void script(std::initializer_list<Step> steps);
    void setResponder(Responder responder);
    // Sends bytes unasked (packets, stray text).
    void send(const QByteArray& bytes);
    // Drops the current connection (as an unplugged cable); the socket keeps listening.
    void hangUp();
    // Stops listening and removes the socket file.
    void unplug();

    QStringList received() const;   // every command line so far
    QStringList mismatches() const; // "want X got Y" for lines that broke the script
    int connections() const { return connections_; }
    bool scriptDone() const;

private:
    Peer() = default;
    void run();
    void handleLine(const QByteArray& line);

    int listenFd_ = -1;
    int connFd_ = -1;
    QString socketPath_;
    QByteArray pending_;
    mutable std::mutex mutex_;
    std::deque<Step> steps_;
    Responder responder_;
    QByteArray outgoing_;
    bool hangUpRequested_ = false;
    QStringList received_;
    QStringList mismatches_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Removes the variable part of trace lines (":" + tick text) and of error-log
// lines ("  {@hh:mm:ss}").
QString stripTimes(const QString& text);

} // namespace commtest
