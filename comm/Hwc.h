#pragma once
// Hardware communication: the public operations over the channel table.
//
// All traffic with a unit goes through a channel, a numbered slot 1 to 10 of one
// fixed table; ID 0 means no channel. Every operation that takes a channel ID does
// nothing, or returns its empty or false result, for an ID outside 1 to 10.
// Failures come back as texts; messages are shown only where noted (and then only
// while the channel's ERRORMSG setting is on), through the UI service.
//
// Texts to and from the unit are single-byte characters (Latin-1 here).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>

// Device types of Hwc_ChannelOpen (positions in the device-type table).
constexpr std::int32_t HWC_DEVICE_NK15 = 1;
constexpr std::int32_t HWC_DEVICE_NK2950 = 2;
constexpr std::int32_t HWC_DEVICE_NK4630 = 3;
constexpr std::int32_t HWC_DEVICE_GENERIC = 4;

// Link types of Hwc_ChannelOpen.
constexpr std::int32_t HWC_LINK_RS232 = 1;
constexpr std::int32_t HWC_LINK_USB = 2;

// ---- Set-up of the layer -------------------------------------------------------

// The folder of the HOP definition files and of the communication dump
// "CommError.txt" (the data folder's "ComData" subfolder). The program sets it
// once at start-up, before the first channel is opened; tests point it at fixtures.
void Hwc_SetComDataFolder(const QString& folder);
QString Hwc_ComDataFolder();

// What ends the program after a fatal error (a missing or broken HOP definition
// file, after its "Fatal Error" message). The default ends the process at once
// with exit status 1, without any shutdown sequence. Tests install a handler that
// records the call; when the handler returns, the loading is abandoned.
void Hwc_SetFatalExit(std::function<void()> handler);

// ---- Start-up and shutdown -----------------------------------------------------

// Marks all ten channels free and inactive, closes both serial ports and fills
// the device-type table.
void Hwc_Initialize();
// Marks every channel inactive and closes every open one.
void Hwc_Shutdown();

// ---- Channels (link layer) -------------------------------------------------------

// Lists the attached USB devices. descriptions and serials get positions 0 to
// count (the last one stays empty). True when the scan worked.
bool Hwc_LinkUsbListDevices(std::int32_t& count, QStringList& descriptions, QStringList& serials,
                            QString& errorText);

// Opens a channel for a device type over a link type with a settings text of
// key=value lines separated by CR LF (RETRY, ERRORRESPONSE, RXTIMEOUT, ERRORMSG,
// ALLOWASYNC, PORT, FORMAT, SERIAL, INDEX, FLUSHDELAY). Returns the new channel
// ID, or 0 with errorMsg set. The channel is open but not active.
std::int32_t Hwc_ChannelOpen(std::int32_t deviceType, std::int32_t linkType, const QString& settings,
                             QString& errorMsg);
void Hwc_ChannelClose(std::int32_t id);
// Open, active and the status text (the settings in effect, CR LF separated).
void Hwc_ChannelStatus(std::int32_t id, bool& open, bool& active, QString& status);

// The communication object's settings once a unit is initialised: the response
// time-out and the flush delay in milliseconds (a delay of 0 switches flushing off).
void Hwc_ChannelSetRxTimeout(std::int32_t id, std::int32_t ms);
void Hwc_ChannelSetFlushDelay(std::int32_t id, std::int32_t ms);

// ---- Text protocol -----------------------------------------------------------------

// Sends one command (followed by CR unless raw). With wait, response holds the
// expected response on entry (used when exact is true) and the response received
// on return. Retries, error log, flushes and the reconnect prompt as the channel's
// settings say; the outcome is the response and the channel's Active flag.
void Hwc_ChannelSendText(std::int32_t id, const QString& command, bool wait, QString& response,
                         bool exact, bool events = false, bool raw = false);
// The error log, or "(Invalid Channel ID Specified)".
QString Hwc_ChannelErrorLog(std::int32_t id);
// The 101-entry command trace, oldest first, one "TX=...  RX=..." line each.
QString Hwc_ChannelTraceLog(std::int32_t id);

// ---- Asynchronous packets ----------------------------------------------------------

// Moves the bytes waiting in the link into the receive ring and the packet table;
// a link failure makes the channel inactive and offers reconnection.
void Hwc_ChannelAsyncScan(std::int32_t id);
// Number of complete packets waiting to be read.
std::int32_t Hwc_ChannelAsyncCount(std::int32_t id);
// Takes the oldest waiting packet: its type, text, byte count and bytes (positions
// 0 to count; the last one stays 0). Nothing changes when no packet is waiting.
void Hwc_ChannelAsyncRead(std::int32_t id, std::int32_t& type, QString& text, std::int32_t& count,
                          QByteArray& bytes);

// ---- Device parameters (HOPs) --------------------------------------------------------

// Reads a HOP by name: a double for a numeric HOP, the response text as received
// (still quoted) for a text HOP. With addToGroup the read joins the channel's
// pending HOP group and nothing is sent.
void Hwc_DeviceGetHop(QVariant& value, std::int32_t id, const QString& hopName, bool addToGroup);
// Writes a HOP by name (number or text value); alone it waits for "OK".
void Hwc_DeviceSetHop(std::int32_t id, const QString& hopName, const QVariant& value, bool addToGroup);
// Sends the pending HOP group as one command line. results gets positions 0 to
// the group's count: a float for a numeric read, the unquoted text for a text
// read, nothing for a write. With a non-empty expectedWriteResponse every write's
// answer is checked against it.
void Hwc_DeviceHopRelease(std::int32_t id, QVariantList& results, const QString& expectedWriteResponse);

// ---- Device initialisation, identification and program control ---------------------

// Identifies the unit behind an open channel and makes the channel active.
bool Hwc_DeviceInitComm(std::int32_t id, QString& errorText);
// "TYPE=", "NAME=", "SN=", "UID=", "VRSSOFT=", "VRSHARD=", "OPTSOFT=", "OPTHARD=",
// "MODE=" lines separated by CR LF; empty for a bad ID.
void Hwc_DeviceInfo(std::int32_t id, QString& text);
// Brings the unit into another operating mode (the link closes and re-opens twice).
bool Hwc_DeviceSetMode(std::int32_t id, std::int32_t mode, QString& errorText);
// Restart (sent without waiting; the unit reboots) or reset of the unit's programs.
void Hwc_DeviceReset(std::int32_t id, bool restart);
// Action 1 Start, 2 Halt, 3 Resume, 4 Single, 5 Stop, 6 Load; process 0 (all) to 4;
// startProgram 1 to 32767 selects a flash program, anything else the RAM program;
// program is the program text or, with isFile, the path of a file whose first line is sent.
void Hwc_DeviceProgramControl(std::int32_t id, std::int32_t action, std::int32_t process,
                              std::int32_t startProgram, const QString& program, bool isFile,
                              std::int32_t addressOffset);
// The status variable of a process (1 to 4).
void Hwc_DeviceProgramStatusShort(std::int32_t id, std::int32_t process, std::int32_t& status);
// Ten values (Source, PC, Stack Cnt., Status, Suspend Cnt., BreakPoint, Accum. Num,
// Accum. Str, Scratch Num, Scratch Str: numbers as double, the two texts as
// received) and the stack entries ("N:", "S:", "A:", "I:" or "X:" + answer).
void Hwc_DeviceProgramStatusLong(std::int32_t id, std::int32_t process, QVariantList& values,
                                 QStringList& stack);
