#pragma once
// One program for each user and screen: a second start hands what it was asked to
// do (a file to open, or only to come forward) to the program already running and
// ends, instead of running beside it and contending for the unit.
//
// The running program listens on a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR/benchware/, only the user's), named after the screen it shows
// on. A message is a short text; the listener answers each it takes with one byte,
// so a sender knows it arrived, and takes messages only from its own user. A
// socket left behind by a program that ended without closing it answers nobody:
// the next program removes it and listens in its place. Without a runtime folder
// every start runs on its own, as before.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace bw::platform {

class InstanceChannel : public QObject {
public:
    // `name` tells the programs apart that may run side by side (one screen's
    // from another's): letters, digits, '.', '-' and '_'; anything else becomes '_'.
    explicit InstanceChannel(const QString& name);
    ~InstanceChannel() override;

    // The socket's path, empty without a runtime folder.
    QString path() const { return path_; }

    // Hands `message` to the program listening on this channel; true once it
    // answered within `timeoutMs`.
    bool handOver(const QByteArray& message, int timeoutMs = 2000) const;

    // Listens for hand-overs, each given to `received` on this thread's event
    // loop; false when there is no runtime folder or another program listens.
    bool listen(std::function<void(const QByteArray&)> received);

    // The longest message taken (a path and a word).
    static constexpr int kMaxMessage = 8192;

private:
    void accept();

    QString path_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const QByteArray&)> received_;
};

} // namespace bw::platform
