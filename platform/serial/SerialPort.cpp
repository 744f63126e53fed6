/*
 * Implements SerialPortControl over QSerialPort. Settings text is checked by parseSettings and
 * stored, then applied by applySettings when the port opens, or at once if it is already open.
 * portPath picks either a link in the COM link folder or a /dev/ttyS device. The reading and
 * writing calls here check isOpen first; when it is closed they do nothing, return empty or zero,
 * or report an error through SerialError. Nothing waits for events: input reaches the QSerialPort
 * buffer only when inBufferCount is polled.
 */
#include "SerialPort.h"

#include "UnitFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace bw::serial {

namespace {

// Error numbers put into SerialError.number; each failure below pairs one of them with its
// description text.
constexpr int kInvalidPortNumber = 8002;
constexpr int kPortAlreadyOpen = 8005;
constexpr int kPortNotAvailable = 8010;
constexpr int kWriteFailed = 8018;
constexpr int kInvalidPropertyValue = 380;

// Settings decoded from the text; these defaults last only until parseSettings fills the fields.
struct ParsedSettings {
    qint32 speed = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Splits on commas, trims each of exactly four fields, and accepts the text only if all are valid;
// e.g. "19200, E ,7,2" gives speed 19200, EvenParity, Data7, TwoStop. On false, out may be partly
// filled and must not be used.
bool parseSettings(const QString& text, ParsedSettings& out)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 4)
        return false;
    bool ok = false;
    out.speed = parts[0].trimmed().toInt(&ok);
    if (!ok || out.speed <= 0)
        return false;
    // The parity letter is matched case-insensitively, but stop bits are compared as exact text,
    // so "1.50" is rejected.
    const QString parity = parts[1].trimmed().toLower();
    if (parity == "n")
        out.parity = QSerialPort::NoParity;
    else if (parity == "e")
        out.parity = QSerialPort::EvenParity;
    else if (parity == "o")
        out.parity = QSerialPort::OddParity;
    else if (parity == "m")
        out.parity = QSerialPort::MarkParity;
    else if (parity == "s")
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    // Five to eight bits are cast straight to the enum, because QSerialPort::DataBits uses the bit
    // count as its value.
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    out.dataBits = static_cast<QSerialPort::DataBits>(bits);
    const QString stop = parts[3].trimmed();
    if (stop == "1")
        out.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

// True for a folder (not a link to one) of this user that no one else may write
// to. The fallback link folder lies in the shared /tmp and is used only when this
// holds: otherwise another user could plant a link to a port of theirs.
} // namespace

// Port n maps to /dev/ttyS<n-1> unless a COM<n> entry exists in the COM link folder and isTrusted
// accepts that folder; e.g. port 3 with no link gives /dev/ttyS2.
QString SerialPortControl::portPath(int portNumber)
{
    using namespace bw::unitfolders;
    const QString link = QString::fromStdString(folder(kComLinks)) + "/COM" + QString::number(portNumber);
    if (QFileInfo::exists(link) && isTrusted(kComLinks))
        return link;
    return "/dev/ttyS" + QString::number(portNumber - 1);
}

// Rejected text leaves settings_ unchanged. Accepted text is kept even while the port is closed
// and applied at the next open; on an open port the result is that of applySettings.
bool SerialPortControl::setSettings(const QString& settings, SerialError& error)
{
    ParsedSettings parsed;
    if (!parseSettings(settings, parsed)) {
        error = {kInvalidPropertyValue, "Invalid property value"};
        return false;
    }
    // settings_ only ever holds text that parseSettings accepted (the default "9600,n,8,1"
    // included), which is why applySettings can ignore the parse result.
    settings_ = settings;
    return !port_.isOpen() || applySettings(error);
}

bool SerialPortControl::applySettings(SerialError& error)
{
    ParsedSettings p;
    parseSettings(settings_, p);
    // Stops at the first setter that fails, and the setters before it stay applied. Flow control
    // is always set to none.
    if (port_.setBaudRate(p.speed) && port_.setParity(p.parity) && port_.setDataBits(p.dataBits)
        && port_.setStopBits(p.stopBits) && port_.setFlowControl(QSerialPort::NoFlowControl))
        return true;
    error = {kInvalidPropertyValue, "Invalid property value"};
    return false;
}

bool SerialPortControl::open(SerialError& error)
{
    if (port_.isOpen()) {
        error = {kPortAlreadyOpen, "Port already open"};
        return false;
    }
    const QString path = portPath(portNumber_);
    // A missing path is reported as an invalid port number before anything is opened.
    if (!QFileInfo::exists(path)) {
        error = {kInvalidPortNumber, "Invalid port number"};
        return false;
    }
    port_.setPortName(path);
    port_.setReadBufferSize(kInBufferSize);
    if (!port_.open(QIODevice::ReadWrite)) {
        error = {kPortNotAvailable, "The port is not available: " + port_.errorString()};
        return false;
    }
    // Settings are applied only after opening; if that fails the port is closed again, so a failed
    // open always leaves it closed.
    if (!applySettings(error)) {
        port_.close();
        return false;
    }
    return true;
}

void SerialPortControl::close()
{
    if (port_.isOpen())
        port_.close();
}

bool SerialPortControl::write(const QByteArray& bytes, SerialError& error)
{
    if (!port_.isOpen()) {
        error = {kWriteFailed, "The port is not open"};
        return false;
    }
    // A short queued count is a failure. After that it waits up to one second for the bytes to
    // leave, and returns true whatever that wait gives.
    if (port_.write(bytes) != bytes.size()) {
        error = {kWriteFailed, "Write failed: " + port_.errorString()};
        return false;
    }
    port_.waitForBytesWritten(1000);
    return true;
}

int SerialPortControl::inBufferCount()
{
    if (!port_.isOpen())
        return 0;
    if (port_.bytesAvailable() < kInBufferSize)
        port_.waitForReadyRead(0); // moves what the system holds into the buffer
    return static_cast<int>(std::min<qint64>(port_.bytesAvailable(), kInBufferSize));
}

QByteArray SerialPortControl::take(int count)
{
    return port_.isOpen() ? port_.read(count) : QByteArray();
}

void SerialPortControl::clearInput()
{
    if (!port_.isOpen())
        return;
    // Order matters: clear drops what the driver holds, then readAll empties what QSerialPort has
    // already buffered.
    port_.clear(QSerialPort::Input);
    port_.readAll();
}

void SerialPortControl::setBreak(bool on)
{
    if (port_.isOpen())
        port_.setBreakEnabled(on);
}

} // namespace bw::serial
