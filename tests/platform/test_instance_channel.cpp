// The hand-over channel between a second start and the running program, over a
// real local socket in a runtime folder of the test's own.

#include "InstanceChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using bw::platform::InstanceChannel;

class InstanceChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        previous_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }
    void TearDown() override
    {
        if (previous_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous_);
    }

    // Hands `message` over on another thread (the sender waits for the answer,
    // which the listener gives from this thread's events).
    bool handOver(const InstanceChannel& sender, const QByteArray& message)
    {
        auto sent = std::async(std::launch::async, [&] { return sender.handOver(message); });
        QElapsedTimer clock;
        clock.start();
        while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        return sent.get();
    }

    QTemporaryDir runtime_;
    QByteArray previous_;
};

TEST_F(InstanceChannelTest, TheRunningProgramTakesWhatASecondStartHandsOver)
{
    InstanceChannel running(QStringLiteral("xcb-:0"));
    ASSERT_FALSE(running.path().isEmpty());
    std::vector<QByteArray> received;
    ASSERT_TRUE(running.listen([&](const QByteArray& m) { received.push_back(m); }));

    // A second program finds the first listening: it cannot listen itself, and hands over.
    InstanceChannel second(QStringLiteral("xcb-:0"));
    EXPECT_FALSE(second.listen([](const QByteArray&) {}));
    EXPECT_TRUE(handOver(second, "open\n/home/tech/line 7.cfg"));
    EXPECT_TRUE(handOver(second, "show\n"));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "open\n/home/tech/line 7.cfg");
    EXPECT_EQ(received[1], "show\n");

    // Another screen's program is another channel.
    InstanceChannel elsewhere(QStringLiteral("xcb-:1"));
    EXPECT_FALSE(elsewhere.handOver("show\n", 500));
    // A message longer than a path and a word is not sent.
    EXPECT_FALSE(second.handOver(QByteArray(InstanceChannel::kMaxMessage + 1, 'x')));
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(InstanceChannelTest, ASocketLeftBehindIsTakenOverAndAClosedChannelGoes)
{
    const QString path = InstanceChannel(QStringLiteral("offscreen-")).path();
    ASSERT_FALSE(path.isEmpty());
    {
        // A program that ended without closing its channel: the socket file stays, nobody listens.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    InstanceChannel next(QStringLiteral("offscreen-"));
    EXPECT_FALSE(next.handOver("show\n", 500));
    bool taken = false;
    {
        InstanceChannel running(QStringLiteral("offscreen-"));
        ASSERT_TRUE(running.listen([&](const QByteArray&) { taken = true; }));
        EXPECT_TRUE(handOver(next, "show\n"));
        EXPECT_TRUE(taken);
    }
    EXPECT_FALSE(QFile::exists(path)) << "the program that ends takes its channel with it";
}

TEST_F(InstanceChannelTest, WithoutARuntimeFolderOfTheUsersOwnEveryStartRunsAlone)
{
    // The folder for the channels open to others.
    const QString folder = runtime_.path() + QStringLiteral("/benchware");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther);
    InstanceChannel shared(QStringLiteral("xcb-:0"));
    EXPECT_TRUE(shared.path().isEmpty());
    EXPECT_FALSE(shared.listen([](const QByteArray&) {}));
    EXPECT_FALSE(shared.handOver("show\n"));

    qunsetenv("XDG_RUNTIME_DIR");
    InstanceChannel none(QStringLiteral("xcb-:0"));
    EXPECT_TRUE(none.path().isEmpty());
    EXPECT_FALSE(none.listen([](const QByteArray&) {}));
}

} // namespace
