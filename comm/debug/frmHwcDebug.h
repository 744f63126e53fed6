#pragma once
// frmHwcDebug: the communication debug window ("Hardware Communication and
// Control Debug"). A thin shell over the hand-driven Hwc_ operations: every
// button runs one operation on the program's channel table and appends what it
// logs to txtChannelLog (the lines nkhwc prints for the same command). Closing
// the window hides it; its log stays until the program ends.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class frmHwcDebug : public QWidget {
    Q_OBJECT

public:
    // The longest log kept, in characters; older text gives way.
    static constexpr int kMaxLogChars = 32000;

    explicit frmHwcDebug(QWidget* parent = nullptr);

    // Shows the window and gives it the focus.
    void ShowAndFocus();

    // The log as it stands: each entry preceded by CR LF.
    QString LogText() const { return log_; }

private:
    void buildChannelControls(QGridLayout* grid);
    void buildDeviceControls(QGridLayout* grid);
    void buildProgramControls(QGridLayout* grid);
    QPushButton* button(const char* name, const QString& caption, void (frmHwcDebug::*action)());
    void append(const QStringList& entries);
    std::int32_t channelId() const;

    void channelOpen();
    void channelClose();
    void channelStatus();
    void channelErrorLog();
    void channelTrace();
    void listUsbDevices();
    void shutDown();
    void initComm();
    void deviceInfo();
    void setMode();
    void deviceReset();
    void deviceReboot();
    void sendText();
    void setHop();
    void getHop();
    void asyncCount();
    void asyncRead();
    void asyncScan();
    void programControl();
    void statusShort();
    void statusLong();
    void clearLog();

    QComboBox* cmbDeviceType_;
    QComboBox* cmbLinkType_;
    QComboBox* cmbChannelID_;
    QPlainTextEdit* txtChannelSettings_;
    QLineEdit* txtChannelSendText_;
    QCheckBox* chkWaitForResponse_;
    QLineEdit* txtHopName_;
    QLineEdit* txtHopValue_;
    QSpinBox* spnMode_;
    QComboBox* cmbProgAction_;
    QComboBox* cmbProgProcess_;
    QComboBox* cmbStatusProcess_;
    QLineEdit* txtStartProgram_;
    QLineEdit* txtProgram_;
    QCheckBox* chkIsProgramFile_;
    QPlainTextEdit* txtChannelLog_;
    QString log_;
};
