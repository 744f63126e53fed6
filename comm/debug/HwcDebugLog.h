#pragma once
// The hand-driven hardware-communication operations of the communication debug
// window and of its console twin nkhwc: each call runs one Hwc_ operation and
// returns the entries the debug log shows for it, so both tools log the same
// lines. An entry may hold several lines separated by CR LF. Numbers are plain
// decimal, Booleans -1 and 0.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace bw::hwcdebug {

// The entries as log text: each entry preceded by CR LF (the debug window's log).
QString logText(const QStringList& entries);

QStringList ListUsbDevices();
// settings: key=value lines separated by CR LF.
QStringList ChannelOpen(std::int32_t deviceType, std::int32_t linkType, const QString& settings);
QStringList ChannelClose(std::int32_t id);
QStringList ChannelStatus(std::int32_t id);
QStringList ChannelErrorLog(std::int32_t id);
QStringList ChannelTraceLog(std::int32_t id);
QStringList DeviceInitComm(std::int32_t id);
QStringList DeviceInfo(std::int32_t id);
QStringList DeviceSetMode(std::int32_t id, std::int32_t mode);
// Reset of the unit's programs, or a restart of the unit; neither logs anything.
QStringList DeviceReset(std::int32_t id, bool restart);
QStringList AsyncCount(std::int32_t id);
QStringList AsyncRead(std::int32_t id);
// Moves what the link holds into the packet table; logs nothing.
QStringList AsyncScan(std::int32_t id);
// With wait the response is logged too.
QStringList SendText(std::int32_t id, const QString& command, bool wait);
// The value is sent as typed (a text HOP value in quotes, a number as its text).
QStringList SetHop(std::int32_t id, const QString& name, const QString& value);
QStringList GetHop(std::int32_t id, const QString& name);
// Action 1 Start to 6 Load, process 0 (all) to 4; with isFile the program is a file path.
QStringList ProgramControl(std::int32_t id, std::int32_t action, std::int32_t process, std::int32_t startProgram,
                           const QString& program, bool isFile);
QStringList ProgramStatusShort(std::int32_t id, std::int32_t process);
QStringList ProgramStatusLong(std::int32_t id, std::int32_t process);
QStringList Shutdown();

} // namespace bw::hwcdebug
