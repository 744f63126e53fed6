/*
 * Wraps each hand-driven Hwc_ call for the debug tools. Every function fills the call's
 * out-parameters from local defaults, runs the call, and formats the results as log entries.
 * Functions whose call reports nothing return an empty list, and the caller skips empty lists.
 * Values the device side may return short, such as list items and variant values, are read with
 * value(), so missing items become empty text.
 */
#include "HwcDebugLog.h"

#include "Hwc.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

namespace bw::hwcdebug {

namespace {

QString flag(bool value)
{
    // -1 for true.
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString number(std::int64_t value)
{
    return QString::number(value);
}

} // namespace

// Example: {"a", "b"} gives "\r\na\r\nb"; an empty list gives an empty string.
QString logText(const QStringList& entries)
{
    QString text;
    for (const QString& entry : entries)
        text += QStringLiteral("\r\n") + entry;
    return text;
}

QStringList ListUsbDevices()
{
    std::int32_t count = 0;
    QStringList descriptions, serials;
    QString error;
    // count, descriptions and serials are filled by the call; their starting values are only the
    // defaults.
    const bool ok = Hwc_LinkUsbListDevices(count, descriptions, serials, error);
    QStringList log{"Hwc_LinkUsbListDevices=" + flag(ok) + "   Msg=" + error, "  NumDev=" + number(count)};
    // The loop is bounded by count, and value(i) yields empty text if either list is shorter than
    // count.
    for (std::int32_t i = 0; i < count; ++i)
        log << "   " + number(i) + ":  SN=" + serials.value(i) + "    DESC=" + descriptions.value(i);
    return log;
}

QStringList ChannelOpen(std::int32_t deviceType, std::int32_t linkType, const QString& settings)
{
    QString error;
    // The returned id is logged whatever it is, together with the error text.
    const std::int32_t id = Hwc_ChannelOpen(deviceType, linkType, settings, error);
    return {"Hwc_ChannelOpen: ID#=" + number(id) + "   ErrorMsg=" + error};
}

QStringList ChannelClose(std::int32_t id)
{
    Hwc_ChannelClose(id);
    return {"Hwc_ChannelClose: ID#=" + number(id)};
}

QStringList ChannelStatus(std::int32_t id)
{
    bool open = false, active = false;
    QString status;
    Hwc_ChannelStatus(id, open, active, status);
    return {"Hwc_ChannelStatus: ID#=" + number(id) + "  Open=" + flag(open) + "  Active=" + flag(active), status};
}

QStringList ChannelErrorLog(std::int32_t id)
{
    return {"Hwc_ChannelErrorLog: ID#=" + number(id), Hwc_ChannelErrorLog(id)};
}

QStringList ChannelTraceLog(std::int32_t id)
{
    return {"Hwc_ChannelTraceLog: ID#=" + number(id), Hwc_ChannelTraceLog(id)};
}

QStringList DeviceInitComm(std::int32_t id)
{
    QString error;
    const bool ok = Hwc_DeviceInitComm(id, error);
    return {"Hwc_DeviceInitComm: ID#=" + number(id) + "  Returns=" + flag(ok) + "  Error=" + error};
}

QStringList DeviceInfo(std::int32_t id)
{
    QString info;
    Hwc_DeviceInfo(id, info);
    return {"Hwc_DeviceInfo: ID#=" + number(id), info};
}

QStringList DeviceSetMode(std::int32_t id, std::int32_t mode)
{
    QString error;
    const bool ok = Hwc_DeviceSetMode(id, mode, error);
    return {"Hwc_DeviceSetMode: ID#=" + number(id) + "  Returns=" + flag(ok) + "  Error=" + error};
}

QStringList DeviceReset(std::int32_t id, bool restart)
{
    Hwc_DeviceReset(id, restart);
    // Empty on purpose; the window's append ignores it.
    return {};
}

QStringList AsyncCount(std::int32_t id)
{
    return {"Hwc_ChannelAsyncCount: ID#=" + number(id) + "  Count=" + number(Hwc_ChannelAsyncCount(id))};
}

QStringList AsyncRead(std::int32_t id)
{
    // If no packet is waiting, Hwc_ChannelAsyncRead returns without touching these, so the log
    // shows TypeID=0 and BinaryCount=0.
    std::int32_t type = 0, count = 0;
    QString text;
    QByteArray bytes;
    Hwc_ChannelAsyncRead(id, type, text, count, bytes);
    QStringList log{"Hwc_ChannelAsyncRead: ID#=" + number(id),
                    "TypeID=" + number(type) + "  BinaryCount=" + number(count), "TextStr=" + text};
    // Hwc_ChannelAsyncRead appends a trailing NUL, so bytes holds count+1 bytes and the count
    // bound stops before it. Hex is uppercase and unpadded: 10 becomes "Ah" and 255 "FFh".
    for (std::int32_t i = 0; i < count && i < bytes.size(); ++i)
        log << "Byte #" + number(i) + "  " + QString::number(static_cast<std::uint8_t>(bytes[i]), 16).toUpper() + "h";
    return log;
}

QStringList AsyncScan(std::int32_t id)
{
    Hwc_ChannelAsyncScan(id);
    return {};
}

QStringList SendText(std::int32_t id, const QString& command, bool wait)
{
    QString response;
    Hwc_ChannelSendText(id, command, wait, response, false);
    QStringList log{"Hwc_ChannelSendText:  TX=" + command};
    if (wait)
        log << "RX=" + response;
    return log;
}

QStringList SetHop(std::int32_t id, const QString& name, const QString& value)
{
    Hwc_DeviceSetHop(id, name, value, false);
    return {"Hwc_DeviceSetHop:  name=" + name + "  set to=" + value};
}

QStringList GetHop(std::int32_t id, const QString& name)
{
    QVariant value;
    // Note the argument order: the out value comes first.
    Hwc_DeviceGetHop(value, id, name, false);
    return {"Hwc_DeviceGetHop:  name=" + name + "  returns=" + value.toString()};
}

QStringList ProgramControl(std::int32_t id, std::int32_t action, std::int32_t process, std::int32_t startProgram,
                           const QString& program, bool isFile)
{
    Hwc_DeviceProgramControl(id, action, process, startProgram, program, isFile, 0);
    return {QStringLiteral("Hwc_DeviceProgramControl:")};
}

QStringList ProgramStatusShort(std::int32_t id, std::int32_t process)
{
    std::int32_t status = 0;
    Hwc_DeviceProgramStatusShort(id, process, status);
    return {"Hwc_DeviceProgramStatusShort:  Process=" + number(process) + "  Status=" + number(status)};
}

QStringList ProgramStatusLong(std::int32_t id, std::int32_t process)
{
    // Ten fixed labels; values.value(i) turns a missing or invalid entry into empty text.
    static const char* const labels[] = {"0: Source       : ", "1: PC           : ", "2: Stack Cnt.   : ",
                                         "3: Status       : ", "4: Suspend Cnt. : ", "5: BreakPoint   : ",
                                         "6: Accum. Num   : ", "7: Accum. Str   : ", "8: Scratch Num  : ",
                                         "9: Scratch Str  : "};
    QVariantList values;
    QStringList stack;
    Hwc_DeviceProgramStatusLong(id, process, values, stack);
    QStringList log{"Hwc_DeviceProgramStatusLong:  Process=" + number(process)};
    for (int i = 0; i < 10; ++i)
        log << QString::fromLatin1(labels[i]) + values.value(i).toString();
    for (qsizetype i = 0; i < stack.size(); ++i)
        log << "Stack Top - " + QString::number(i).rightJustified(2, u'0') + ":  " + stack[i];
    return log;
}

QStringList Shutdown()
{
    Hwc_Shutdown();
    return {QStringLiteral("Hwc_Shutdown:")};
}

} // namespace bw::hwcdebug
