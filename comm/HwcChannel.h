#pragma once
// Inside the hardware-communication layer: the channel table, the device-type
// table and the internal operations (x_ channel work, z_ link drivers, p_
// protocol, u_ receive utilities, m_ device parameters and initialisation).
// Only the layer, its tests and its benchmark include this header.

#include "Hwc.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <vector>

constexpr int HWC_MAX_CHANNELS = 10;
constexpr int HWC_TRACE_SIZE = 101;        // trace ring positions 0 to 100
constexpr int HWC_RING_SIZE = 32000;       // receive ring positions 0 to 31999
constexpr int HWC_PACKET_SLOTS = 100;      // packet table positions 0 to 99 in use
constexpr int HWC_READ_SIZE = 4096;        // largest read from a link

struct HwcDeviceInfo {
    std::int32_t id = 0;   // device type
    QString name;
    QString sn;
    QString uid;
    float vrsSoft = 0;
    float vrsHard = 0;
    std::int32_t optSoft = 0;
    std::int32_t optHard = 0;
    std::int32_t mode = 0;
};

struct HwcPacket {
    std::int32_t typeId = 0;
    QByteArray textStr;                     // single-byte characters
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(1);
    std::int32_t binLen = 0;
};

// One text of a channel's trace ring. The entry of an asynchronous packet keeps its parts (the
// tick count for TX; type, text and byte count for RX) and is written out only when the trace
// is read: packets are many, and reading the trace is rare.
class HwcTraceText {
public:
    HwcTraceText() = default;
    HwcTraceText(const QString& text) : text_(text) {}
    HwcTraceText(const char* text) : text_(QString::fromUtf8(text)) {}

    // TX of a packet's entry: "n/a:" + the tick text.
    void setPacketTx(std::uint32_t tick);
    // RX of a packet's entry: "Async:  Type=" + type + "  Text=" + text + "  #Bytes=" + count.
    void setPacketRx(std::int32_t typeId, const QByteArray& text, std::int32_t binLen);

    QString text() const;
    bool startsWith(const QString& prefix) const { return text().startsWith(prefix); }

private:
    enum Kind : std::uint8_t { Plain, PacketTx, PacketRx };
    Kind kind_ = Plain;
    std::int32_t number_ = 0;  // PacketTx: the tick; PacketRx: the type
    std::int32_t binLen_ = 0;
    QString text_;             // Plain
    QByteArray packetText_;    // PacketRx
};

struct HwcChannel {
    bool open = false;
    bool active = false;
    HwcDeviceInfo dev;
    std::int32_t type = 0;                  // link type
    std::int32_t retry = 1;
    std::int32_t errorCount = 0;
    QString log;
    QString response;                       // error-response prefix
    std::int32_t rxTimeout = 2000;
    std::int32_t errorMsg = 1;
    std::array<HwcTraceText, HWC_TRACE_SIZE> traceTx;
    std::array<HwcTraceText, HWC_TRACE_SIZE> traceRx;
    std::int32_t traceNdx = 0;
    bool isActive = false;                  // asynchronous packets are cut out of the stream
    std::array<std::uint8_t, HWC_RING_SIZE + 1> ring{};
    std::int32_t buffInNdx = 0;
    std::int32_t buffOutNdx = 0;
    std::int32_t state = 0;
    std::int32_t blkSizeShort = 0;
    bool blkSizeLong = false;
    std::array<HwcPacket, HWC_PACKET_SLOTS + 1> packets;
    std::int32_t packetCount = 0;
    std::int32_t packetReadNdx = 0;
    QString hopCommands;                    // pending HOP group
    QString hopKinds;
    std::int32_t hopCount = 0;
    std::int32_t commIndex = -1;
    std::int32_t port = 1;
    QString format;
    std::int32_t usbi = -1;
    QString usbs;
    std::uint32_t usbh = 0;
    bool searchBySerial = false;
    bool flushEnabled = false;
    std::int32_t flushDelay = 0;

    std::int32_t ringWaiting() const
    {
        const std::int32_t n = buffInNdx - buffOutNdx;
        return n < 0 ? n + HWC_RING_SIZE : n;
    }
    std::int32_t ringFree() const
    {
        const std::int32_t n = buffOutNdx - buffInNdx - 1;
        return n < 0 ? n + HWC_RING_SIZE : n;
    }
    std::int32_t packetsWaiting() const
    {
        const std::int32_t n = packetCount - packetReadNdx;
        return n < 0 ? n + HWC_PACKET_SLOTS : n;
    }
};

struct HwcHop {
    QString group;
    QString member;
    std::int32_t kind = 0;     // 0 numeric, 1 text
    std::int32_t access = 0;   // 0 read and write, 1 read-only, 2 write-only
    bool flag = false;
    float minimum = 0;
    float maximum = 0;
};

struct HwcDeviceType {
    QString model;
    QString description;
    float minSoft = 0;
    float minHard = 0;
    std::vector<HwcHop> hops;  // slots 0 to NumHops, slot 0 unused
};

inline bool x_ValidId(std::int32_t id) { return id >= 1 && id <= HWC_MAX_CHANNELS; }
// The record of channel 1 to 10, made (closed) when first asked for.
HwcChannel& x_Channel(std::int32_t id);
// Whether channel 1 to 10 has been asked for: one that has not is closed.
bool x_ChannelMade(std::int32_t id);
// The device-type table, entries 1 to 4.
HwcDeviceType& x_DeviceType(std::int32_t type);
void x_FillDeviceTypes();
// The path of a file in the ComData folder.
QString x_ComDataPath(const QString& fileName);
void x_FatalExit();

// ---- Links ---------------------------------------------------------------------
bool x_ChannelOpen(std::int32_t id, QString& errorText);
void z_LinkClose(std::int32_t id);
void x_CloseSerialPorts();
bool z_TxText_RS232(std::int32_t portIndex, const QString& text, QString& errorText);
bool z_TxText_USB(std::uint32_t handle, const QString& text, QString& errorText);
bool z_RxMulti_RS232(std::int32_t portIndex, std::uint8_t* buffer, std::int32_t maximum,
                     std::int32_t& received, QString& errorText);
bool z_RxMulti_USB(std::uint32_t handle, std::uint8_t* buffer, std::int32_t maximum,
                   std::int32_t& received, QString& errorText);
// Serial-port control operations used by RS-232 initialisation.
// Closes the port and opens it again with other settings; on failure the
// control's error number and description.
bool x_SerialReopen(std::int32_t portIndex, const QString& settings, int& errorNumber,
                    QString& errorDescription);
void x_SerialClearInput(std::int32_t portIndex);
void x_SerialBreak(std::int32_t portIndex, bool on);
void x_SerialClose(std::int32_t portIndex);

// ---- Protocol --------------------------------------------------------------------
void p_SendText(std::int32_t id, const QString& tx, bool wait, QString& rx, bool exact, bool events,
                bool raw);
bool u_GetRxText(std::int32_t id, QString& rx, bool events, QString& errorText, std::int32_t length);
void x_TraceAdd(HwcChannel& ch, const QString& tx, const QString& rx);
void x_ErrorLogAdd(std::int32_t id, const QString& text, bool notCounted);
bool x_CommErrorPrompt(std::int32_t id, const QString& location, const QString& tx, const QString& rx);
// The tick count as "000 000 000 000" (now, or a tick taken earlier).
QString x_TickText();
QString x_TickText(std::uint32_t tick);

// ---- Packets ---------------------------------------------------------------------
bool x_AsyncDataScan(std::int32_t id, QString& errorText);
// Feeds received bytes to the channel's parser (ring, packet table, trace).
void x_ScanBytes(HwcChannel& ch, const std::uint8_t* bytes, std::int32_t count);
void x_CheckIfBufferFlush(std::int32_t id, bool noDelay);
void x_ClearPackets(std::int32_t id);

// ---- HOPs --------------------------------------------------------------------------
void m_LoadHopFile(std::int32_t deviceType, const QString& path);
QString m_HopCommand(const HwcDeviceInfo& dev, bool write, const QString& hopName, bool& numeric,
                     const QVariant& value = {});
void m_HopGet(std::int32_t id, const QString& hopName, QVariant& value, bool addToGroup);
void m_HopSet(std::int32_t id, const QString& hopName, const QVariant& value, bool addToGroup);
void m_HopRelease(std::int32_t id, QVariantList& results, const QString& expectedWriteResponse);

// ---- Device --------------------------------------------------------------------------
bool m_CommInitNK4630(std::int32_t id, QString& errorText);
QString x_WriteCommDump(std::int32_t id, const QString& location, const QString& tx, const QString& rx);
