// Channel table and link drivers: opening, closing and status of a channel, the
// RS-232 driver over the two serial-port controls and the USB driver.

#include "HwcChannel.h"

#include "FtUsb.h"
#include "SerialPort.h"
#include "lMisc.h"
#include "lString.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A channel's record (with its receive ring and packet table, some 45 KB) is made
// the first time the channel is asked for; a channel never asked for is closed.
std::array<std::unique_ptr<HwcChannel>, HWC_MAX_CHANNELS + 1> channels;
// Holds the channel records, the device-type table, two serial-port controls and the data folder,
// and opens, closes and reports on channels. A link is either an RS-232 port or a USB device
// reached through the FT_ calls. Hwc_ChannelOpen picks the first channel that is not open, fills
// its record from a KEY=value settings text and calls x_ChannelOpen for the chosen link. Each
// RS-232 channel takes one of the two serial controls, so an open fails when both are in use. The
// z_ send and receive functions are the byte-level drivers the protocol layer calls.
std::array<HwcDeviceType, 5> deviceTypes;
std::array<bw::serial::SerialPortControl, 2> serialPorts;
QString comDataFolder;
// When no handler is set, x_FatalExit ends the process directly.
std::function<void()> fatalExit;

const QString kCrLf = QStringLiteral("\r\n");

// Looks up the key in the settings text, falling back to the default, and converts the value to an
// integer.
std::int32_t settingNumber(const QString& settings, const QString& key, const QString& defaultValue)
{
    return lMisc_ValInt(lString_GetKeyValue(settings, key, defaultValue));
}

bw::serial::SerialPortControl* serialPort(std::int32_t portIndex)
{
    // Any other index yields null, including the -1 a channel gets when no port was free, and each
    // caller treats null as a closed port.
    return portIndex == 0 || portIndex == 1 ? &serialPorts[static_cast<std::size_t>(portIndex)] : nullptr;
}

// A USB list text: trimmed, and only characters whose code is above 26.
QString listText(const char* buffer)
{
    // Reads the buffer as Latin-1 up to its first zero byte. Codes 26 and below, which include
    // tab, carriage return and line feed, are dropped.
    QString out;
    for (const QChar c : QString::fromLatin1(buffer).trimmed())
        if (c.unicode() > 26)
            out += c;
    return out;
}

} // namespace

// ---- Tables and set-up ----------------------------------------------------------------

HwcChannel& x_Channel(std::int32_t id)
{
    // The id must be 0..HWC_MAX_CHANNELS; the record is created on first use.
    std::unique_ptr<HwcChannel>& record = channels[static_cast<std::size_t>(id)];
    if (!record)
        record = std::make_unique<HwcChannel>();
    return *record;
}

bool x_ChannelMade(std::int32_t id)
{
    // Tells whether a record exists without creating one, unlike x_Channel.
    return channels[static_cast<std::size_t>(id)] != nullptr;
}

HwcDeviceType& x_DeviceType(std::int32_t type)
{
    // Valid types are 1 to 4; entry 0 is never filled.
    return deviceTypes[static_cast<std::size_t>(type)];
}

void x_FillDeviceTypes()
{
    // Each entry starts with an empty HOP table, which m_LoadHopFile fills.
    deviceTypes[1] = {"NK-15", "Caller ID Generator", 3.19f, 2.0f, {}};
    deviceTypes[2] = {"NK-2950", "CO Signal Simulator", 1.0f, 1.0f, {}};
    deviceTypes[3] = {"NK-4630", "Telephone Line Monitor", 1.0f, 1.0f, {}};
    deviceTypes[4] = {"Generic", "Generic Serial Communication Device", 0.0f, 0.0f, {}};
}

void Hwc_SetComDataFolder(const QString& folder)
{
    comDataFolder = folder;
}

QString Hwc_ComDataFolder()
{
    return comDataFolder;
}

QString x_ComDataPath(const QString& fileName)
{
    // The '/' is added even if the folder already ends with one.
    return comDataFolder + "/" + fileName;
}

void Hwc_SetFatalExit(std::function<void()> handler)
{
    fatalExit = std::move(handler);
}

void x_FatalExit()
{
    // std::_Exit ends the process at once, without running exit handlers or flushing streams.
    if (fatalExit)
        fatalExit();
    else
        std::_Exit(EXIT_FAILURE);
}

// ---- Opening, closing, status ----------------------------------------------------------

std::int32_t Hwc_ChannelOpen(std::int32_t deviceType, std::int32_t linkType, const QString& settings,
                             QString& errorMsg)
{
    // Returns the new channel id, or 0 with errorMsg set. Scanning for a free channel creates each
    // record it looks at.
    errorMsg.clear();
    std::int32_t id = 0;
    for (std::int32_t i = 1; i <= HWC_MAX_CHANNELS && id == 0; ++i)
        if (!x_Channel(i).open)
            id = i;

    // Only HWC_DEVICE_NK4630 and HWC_DEVICE_GENERIC are accepted. The first loads its HOP file,
    // and a failure there ends the program rather than returning an error.
    if (id == 0)
        errorMsg = "All available channels are being used.";
    else if (deviceType == HWC_DEVICE_NK4630)
        m_LoadHopFile(deviceType, x_ComDataPath("A4630h0200.dat"));
    else if (deviceType != HWC_DEVICE_GENERIC)
        errorMsg = "Unknown or invalid device type specified: " + QString::number(deviceType);
    // The link type is checked only when nothing failed before, so the first error is the one
    // reported.
    if (errorMsg.isEmpty() && linkType != HWC_LINK_RS232 && linkType != HWC_LINK_USB)
        errorMsg = "Unknown or invalid link type specified: " + QString::number(linkType);

    std::int32_t result = 0;
    if (errorMsg.isEmpty()) {
        HwcChannel& ch = x_Channel(id);
        // Every field is reset, because a record is reused when a closed channel is opened again.
        ch.dev = HwcDeviceInfo{};
        ch.dev.id = deviceType;
        ch.dev.name = ch.dev.sn = ch.dev.uid = "(unknown)";
        ch.type = linkType;
        ch.errorCount = 0;
        ch.log.clear();
        ch.retry = settingNumber(settings, "RETRY", "1");
        ch.response = lString_GetKeyValue(settings, "ERRORRESPONSE", "Err=");
        ch.rxTimeout = settingNumber(settings, "RXTIMEOUT", "2000");
        ch.errorMsg = settingNumber(settings, "ERRORMSG", "1");
        ch.traceTx.fill(QString());
        ch.traceRx.fill(QString());
        ch.traceNdx = 0;
        // ALLOWASYNC defaults to off for the generic device and to on otherwise; any nonzero value
        // turns it on.
        const QString asyncDefault = deviceType == HWC_DEVICE_GENERIC ? "0" : "-1";
        ch.isActive = settingNumber(settings, "ALLOWASYNC", asyncDefault) != 0;
        ch.buffInNdx = ch.buffOutNdx = ch.state = 0;
        x_ClearPackets(id);
        ch.hopCommands.clear();
        ch.hopKinds.clear();
        ch.hopCount = 0;
        if (linkType == HWC_LINK_RS232) {
            ch.port = settingNumber(settings, "PORT", "1");
            ch.format = lString_GetKeyValue(settings, "FORMAT", "115200,n,8,1");
            // Takes the first serial control not already open; commIndex stays -1 if both are in
            // use, and x_ChannelOpen reports that.
            ch.commIndex = -1;
            for (std::int32_t i = 0; i < 2 && ch.commIndex < 0; ++i)
                if (!serialPorts[static_cast<std::size_t>(i)].isOpen())
                    ch.commIndex = i;
        } else {
            ch.usbs = lString_GetKeyValue(settings, "SERIAL", "");
            ch.usbi = settingNumber(settings, "INDEX", "-1");
            // searchBySerial records whether SERIAL was given; x_ChannelOpen looks the serial up
            // whenever INDEX is negative.
            ch.searchBySerial = !ch.usbs.isEmpty();
        }
        ch.flushDelay = settingNumber(settings, "FLUSHDELAY", "0");
        ch.flushEnabled = ch.flushDelay > 0;
        // The channel starts inactive even when the link opens, and p_SendText sends nothing while
        // active is false.
        ch.active = false;
        ch.open = x_ChannelOpen(id, errorMsg);
        if (ch.open)
            result = id;
    }
    if (!errorMsg.isEmpty()) {
        // Any failure, including one from x_ChannelOpen, gets this prefix and gives result 0.
        errorMsg = "Can not open communications channel.  " + errorMsg;
        result = 0;
    }
    return result;
}

bool x_ChannelOpen(std::int32_t id, QString& errorText)
{
    // On success errorText is emptied; on failure it holds the reason and the link is not left
    // open.
    HwcChannel& ch = x_Channel(id);
    if (ch.type == HWC_LINK_RS232) {
        bw::serial::SerialPortControl* port = serialPort(ch.commIndex);
        if (!port) {
            errorText = "Both communication ports are being used.";
            return false;
        }
        port->setPortNumber(ch.port);
        bw::serial::SerialError error;
        if (!port->setSettings(ch.format, error) || !port->open(error)) {
            errorText = error.text();
            return false;
        }
        errorText.clear();
        return true;
    }
    if (ch.type == HWC_LINK_USB) {
        // A negative index is resolved by finding usbs among the listed serial numbers. A miss
        // leaves usbi at -1, so the next open searches again.
        if (ch.usbi < 0) {
            std::int32_t count = 0;
            QStringList descriptions, serials;
            if (!Hwc_LinkUsbListDevices(count, descriptions, serials, errorText))
                return false;
            ch.usbi = static_cast<std::int32_t>(serials.indexOf(ch.usbs));
            if (ch.usbi < 0 || ch.usbi >= count) {
                ch.usbi = -1;
                errorText = "Can not find USB device with serial number of " + ch.usbs;
                return false;
            }
        }
        FT_HANDLE handle = 0;
        FT_STATUS status = FT_Open(ch.usbi, &handle);
        QString step = "FT-Open";
        // Once open, both directions are purged, transfer sizes are set to 4096 bytes and timeouts
        // to 500 ms. step names the first call that failed, and the error reads like "[FT-Purge:"
        // followed by the status number.
        if (status == FT_OK) {
            ch.usbh = handle;
            if ((status = FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX)) != FT_OK)
                step = "FT-Purge";
            else if ((status = FT_SetUSBParameters(handle, 4096, 4096)) != FT_OK)
                step = "FT-SetUSBParameters";
            else if ((status = FT_SetTimeouts(handle, 500, 500)) != FT_OK)
                step = "FT-SetTimeouts";
            if (status != FT_OK)
                FT_Close(handle); // a half-opened device is not kept
        }
        if (status != FT_OK) {
            errorText = "Can't open channel:  [" + step + ":" + QString::number(status) + "]";
            return false;
        }
        errorText.clear();
        return true;
    }
    errorText = "Unknown link type.";
    return false;
}

void z_LinkClose(std::int32_t id)
{
    // Does nothing for a channel that is not open. Only the link is closed; the record stays.
    HwcChannel& ch = x_Channel(id);
    if (!ch.open)
        return;
    if (ch.type == HWC_LINK_RS232)
        x_SerialClose(ch.commIndex);
    else if (ch.type == HWC_LINK_USB)
        FT_Close(ch.usbh);
    ch.open = false;
}

void Hwc_ChannelClose(std::int32_t id)
{
    if (x_ValidId(id))
        z_LinkClose(id);
}

void Hwc_ChannelStatus(std::int32_t id, bool& open, bool& active, QString& status)
{
    // Reports the settings as KEY=value lines joined with CR LF. FLUSHDELAY appears only when
    // enabled, and the USB handle is written in upper-case hex after "&H".
    open = active = false;
    status.clear();
    if (!x_ValidId(id))
        return;
    const HwcChannel& ch = x_Channel(id);
    open = ch.open;
    active = ch.active;
    QStringList lines{
        "LINKTYPE=" + QString::number(ch.type),
        "RETRY=" + QString::number(ch.retry),
        "ERRORCOUNT=" + QString::number(ch.errorCount),
        "ERRORRESPONSE=" + ch.response,
        "RXTIMEOUT=" + QString::number(ch.rxTimeout),
        QString("ALLOWASYNC=") + (ch.isActive ? "1" : "0"),
    };
    if (ch.flushEnabled)
        lines << "FLUSHDELAY=" + QString::number(ch.flushDelay);
    if (ch.type == HWC_LINK_RS232) {
        lines << "COMMINDEX=" + QString::number(ch.commIndex) << "PORT=" + QString::number(ch.port)
              << "FORMAT=" + ch.format;
    } else if (ch.type == HWC_LINK_USB) {
        lines << "INDEX=" + QString::number(ch.usbi);
        if (!ch.usbs.isEmpty())
            lines << "SERIAL=" + ch.usbs;
        lines << "HANDLE=&H" + QString::number(ch.usbh, 16).toUpper();
    }
    status = lines.join(kCrLf);
}

void Hwc_ChannelSetRxTimeout(std::int32_t id, std::int32_t ms)
{
    if (x_ValidId(id))
        x_Channel(id).rxTimeout = ms;
}

void Hwc_ChannelSetFlushDelay(std::int32_t id, std::int32_t ms)
{
    // A delay of 0 or less turns flushing off.
    if (!x_ValidId(id))
        return;
    x_Channel(id).flushDelay = ms;
    x_Channel(id).flushEnabled = ms > 0;
}

bool Hwc_LinkUsbListDevices(std::int32_t& count, QStringList& descriptions, QStringList& serials,
                            QString& errorText)
{
    // Both lists get count+1 entries, and the last one is always empty. A failed lookup for one
    // index leaves that entry empty rather than failing the call.
    count = 0;
    descriptions.clear();
    serials.clear();
    errorText.clear();
    std::uint32_t number = 0;
    const FT_STATUS status = FT_ListDevices(&number, nullptr, FT_LIST_NUMBER_ONLY);
    if (status != FT_OK) {
        errorText = "Unable to scan for USB devices.  [FT" + QString::number(status) + "]";
        return false;
    }
    count = static_cast<std::int32_t>(number);
    for (std::int32_t i = 0; i <= count; ++i) {
        descriptions << QString();
        serials << QString();
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // In index mode the device index is passed in place of the pointer argument.
        void* position = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i));
        char buffer[256] = {};
        if (FT_ListDevices(position, buffer, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER) != FT_OK)
            buffer[0] = '\0';
        serials[i] = listText(buffer);
        // The buffer is zeroed again so that a shorter description cannot carry over bytes of the
        // serial number.
        std::fill(std::begin(buffer), std::end(buffer), '\0');
        if (FT_ListDevices(position, buffer, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION) != FT_OK)
            buffer[0] = '\0';
        descriptions[i] = listText(buffer);
    }
    return true;
}

// ---- RS-232 driver ----------------------------------------------------------------------

bool z_TxText_RS232(std::int32_t portIndex, const QString& text, QString& errorText)
{
    // This preset error is what gets reported when the port index is not 0 or 1.
    bw::serial::SerialError error{8012, "The device is not open"};
    bw::serial::SerialPortControl* port = serialPort(portIndex);
    if (!port || !port->write(text.toLatin1(), error)) {
        errorText = error.text();
        return false;
    }
    return true;
}

bool z_RxMulti_RS232(std::int32_t portIndex, std::uint8_t* buffer, std::int32_t maximum,
                     std::int32_t& received, QString& errorText)
{
    received = 0;
    bw::serial::SerialPortControl* port = serialPort(portIndex);
    if (!port) {
        errorText = "8012 [The device is not open]";
        return false;
    }
    // maximum must be at least 1 and below the port's input buffer size.
    if (maximum <= 0 || maximum >= port->inBufferSize()) {
        errorText = "Invalid request to read COMM buffer.";
        return false;
    }
    const std::int32_t waiting = port->inBufferCount();
    if (waiting > 0) {
        // A completely full input buffer sets the overflow text, but the call still returns true
        // with data, so callers must check errorText as well.
        if (waiting == port->inBufferSize())
            errorText = "Serial Rx data buffer overflow.";
        const QByteArray bytes = port->take(std::min(waiting, maximum));
        received = static_cast<std::int32_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), buffer);
    }
    return true;
}

bool x_SerialReopen(std::int32_t portIndex, const QString& settings, int& errorNumber,
                    QString& errorDescription)
{
    // Closes the port, discards its input and reopens it with the new settings. On failure it
    // returns the error's number and description, which are 8012 when the index is invalid.
    bw::serial::SerialError error{8012, "The device is not open"};
    bw::serial::SerialPortControl* port = serialPort(portIndex);
    if (port) {
        port->close();
        port->clearInput();
        if (port->setSettings(settings, error) && port->open(error))
            return true;
    }
    errorNumber = error.number;
    errorDescription = error.description;
    return false;
}

void x_SerialClearInput(std::int32_t portIndex)
{
    if (auto* port = serialPort(portIndex))
        port->clearInput();
}

void x_SerialBreak(std::int32_t portIndex, bool on)
{
    if (auto* port = serialPort(portIndex))
        port->setBreak(on);
}

void x_SerialClose(std::int32_t portIndex)
{
    if (auto* port = serialPort(portIndex))
        port->close();
}

void x_CloseSerialPorts()
{
    // Closes both serial controls, whichever channel holds them.
    for (auto& port : serialPorts)
        port.close();
}

// ---- USB driver -------------------------------------------------------------------------

bool z_TxText_USB(std::uint32_t handle, const QString& text, QString& errorText)
{
    const QByteArray bytes = text.toLatin1();
    // Sends at most 10 bytes per write; for example, 25 bytes go out as 10, 10 and 5. A short or
    // failed write stops at once and leaves the rest unsent.
    for (qsizetype at = 0; at < bytes.size(); at += 10) {
        const auto piece = static_cast<std::uint32_t>(std::min<qsizetype>(10, bytes.size() - at));
        std::uint32_t written = 0;
        const FT_STATUS status = FT_Write(handle, bytes.constData() + at, piece, &written);
        if (status != FT_OK || written != piece) {
            errorText = "Error in [FT-WRITE:" + QString::number(status) + "]";
            return false;
        }
    }
    return true;
}

bool z_RxMulti_USB(std::uint32_t handle, std::uint8_t* buffer, std::int32_t maximum,
                   std::int32_t& received, QString& errorText)
{
    received = 0;
    std::uint32_t waiting = 0;
    FT_STATUS status = FT_GetQueueStatus(handle, &waiting);
    if (status != FT_OK) {
        errorText = "Error in [FT-GETQUEUESTATUS:" + QString::number(status) + "]";
        return false;
    }
    // Reads no more than is queued and no more than maximum; when nothing is queued it returns
    // true with received 0.
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(waiting, maximum));
    if (count < 1)
        return true;
    std::uint32_t got = 0;
    status = FT_Read(handle, buffer, static_cast<std::uint32_t>(count), &got);
    // received is set from the bytes read even when the read reports an error.
    received = static_cast<std::int32_t>(got);
    if (status != FT_OK) {
        errorText = "Error in [FT-READ:" + QString::number(status) + "]";
        return false;
    }
    return true;
}
