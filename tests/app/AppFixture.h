#pragma once
// The program started in-process for a test: a private user data location, a
// private runtime folder (so the virtual USB bus holds only the test's own units),
// an installation folder of the test's choice, scripted message boxes, and a
// simulated NK-4630 on the private bus when the test wants one.

#include "DataFolder.h"
#include "RunEvents.h"
#include "ScriptedUi.h"
#include "Simulator.h"
#include "Startup.h"
#include "SystemPaths.h"
#include "cls_Main.h"
#include "frmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace apptest {

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lets queued calls and timers run for about `ms` milliseconds.
inline void runEvents(int ms)
{
    bw::RunEventsFor(ms, {.eventsMs = 20});
}

// Runs events until `done` or `ms` milliseconds have passed; returns done().
inline bool runEventsUntil(const std::function<bool()>& done, int ms = 8000)
{
    return bw::RunEventsUntil(done, ms, {.eventsMs = 20});
}

// Copies a folder tree.
inline void copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    QDir().mkpath(to);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyTree(entry.filePath(), to + u'/' + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + u'/' + entry.fileName());
    }
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
    {
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath(QStringLiteral("home-data"))));
        QDir().mkpath(root_.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(root_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root_.filePath(QStringLiteral("runtime"))));
        install_ = root_.filePath(QStringLiteral("install"));
        cls_SystemPaths::setInstallationFolder(install_);
        dataFolder_ = root_.filePath(QStringLiteral("home-data/Nardek/InstrumentSuite"));
        settingsPath_ = dataFolder_ + QStringLiteral("/settings.dat");
    }

    ~ProgramTest() override
    {
        ReleaseApplication();
        RestartPending = false;
        runEvents(0);
        unit_.reset();
        SetDataFolder({});
        cls_SystemPaths::setInstallationFolder({});
        restore("XDG_DATA_HOME", previousDataHome_);
        restore("XDG_RUNTIME_DIR", previousRuntime_);
    }

    // The installation folder holds the data folders of this build (definition
    // files, demonstration files, pictures, manual).
    void installBuildData()
    {
        const QString bin = QCoreApplication::applicationDirPath();
        for (const char* name : kDataSubfolders)
            copyTree(bin + u'/' + QLatin1String(name), install_ + u'/' + QLatin1String(name));
    }

    // A simulated unit on the private bus (in this process, served by a thread of its own).
    void startUnit(int mode = 2, int scene = 2, const std::string& serial = "SN110042")
    {
        nksim::SimulatorOptions o;
        o.unit.mode = mode;
        o.unit.serial = serial;
        o.unit.powerUpValues.emplace_back("Sim.Scene", scene);
        o.busFolder = (root_.filePath(QStringLiteral("runtime")) + QStringLiteral("/nk4630-usb")).toStdString();
        unit_ = std::make_unique<nksim::Simulator>(o);
        std::string error;
        ASSERT_TRUE(unit_->open(error)) << error;
        unit_->runInBackground();
    }

    // Main() as the program runs it.
    void startProgram()
    {
        Main();
        ASSERT_NE(g_Main, nullptr);
        ASSERT_NE(g_Main->MainForm(), nullptr);
    }

    frmMain& main() { return *g_Main->MainForm(); }

    // Closes the main window as the user does, answering the close prompt.
    void closeMainWindow(bw::ui::Answer answer)
    {
        ui_.queueAnswer(answer);
        ASSERT_NE(g_Main, nullptr);
        g_Main->MainForm()->close();
        runEvents(0);
    }

    // The texts of the message boxes shown so far.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : ui_.messages())
            texts << m.text;
        return texts;
    }

    QTemporaryDir root_;
    QString install_;
    QString dataFolder_;
    QString settingsPath_;
    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scope_{ui_};
    std::unique_ptr<nksim::Simulator> unit_;

private:
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray previousDataHome_;
    QByteArray previousRuntime_;
};

} // namespace apptest
