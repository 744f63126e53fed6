#pragma once
// RS-232 link layer: a serial-port control as the comm layer drives it (port
// number and settings text, open and close, write, waiting counts, take bytes,
// break state, clearing the receive buffer), over QSerialPort.
//
// Port number n names the first of these that exists:
//   $XDG_RUNTIME_DIR/nk4630-com/COM<n> (when unset: /tmp/nk4630-com-<uid>/COM<n>,
//   provided that folder belongs to the user and no one else may write to it),
//   a link made by a simulator or by the user (for instance to a pseudo-terminal
//   or a USB-serial adapter), then /dev/ttyS<n-1>.
//
// The control is polled: nothing here runs on events.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

namespace bw::serial {

// A failure of the control: a number and a description.
struct SerialError {
    int number = 0;
    QString description;
    QString text() const { return QString::number(number) + " [" + description + "]"; }
};

class SerialPortControl {
public:
    // The receive buffer holds this many bytes; more waiting bytes stay in the system.
    static constexpr int kInBufferSize = 16384;
    static constexpr int kOutBufferSize = 4096;

    // The device path that port number n names (see above).
    static QString portPath(int portNumber);

    void setPortNumber(int portNumber) { portNumber_ = portNumber; }
    int portNumber() const { return portNumber_; }

    // Settings text "speed,parity,data bits,stop bits", parity n/e/o/m/s, stop bits
    // 1, 1.5 or 2; for instance "115200,n,8,1". Applied to an open port at once.
    bool setSettings(const QString& settings, SerialError& error);
    QString settings() const { return settings_; }

    bool open(SerialError& error);
    void close();
    bool isOpen() const { return port_.isOpen(); }

    bool write(const QByteArray& bytes, SerialError& error);
    // Received bytes waiting in the receive buffer (at most kInBufferSize).
    int inBufferCount();
    int inBufferSize() const { return kInBufferSize; }
    // Takes up to count waiting bytes.
    QByteArray take(int count);
    // Clears the receive buffer (what the system holds as well).
    void clearInput();
    int outBufferSize() const { return kOutBufferSize; }
    int outBufferCount() const { return static_cast<int>(port_.bytesToWrite()); }
    void setBreak(bool on);

private:
    bool applySettings(SerialError& error);

    QSerialPort port_;
    int portNumber_ = 1;
    QString settings_ = "9600,n,8,1";
};

} // namespace bw::serial
