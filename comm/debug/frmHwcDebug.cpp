/*
 * A stand-alone debug window. Three groups of controls sit on the left and a read-only log on the
 * right. Each button reads the controls, makes one bw::hwcdebug call and passes the returned
 * entries to append. append keeps the log text in log_, with CR LF, capped at kMaxLogChars, and
 * redraws the view from it. Channel-based operations take their id from the channel combo, which
 * maps its entries to ids 1 to 10.
 */
#include "frmHwcDebug.h"

#include "HwcDebugLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dbg = bw::hwcdebug;

// Qt::Window makes this a top-level window even when it has a parent.
frmHwcDebug::frmHwcDebug(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Hardware Communication and Control Debug"));

    auto* controls = new QVBoxLayout;
    // Each group box goes into the left column, and its grid is handed to a builder. Widgets added
    // to that grid are parented to the box once the layout is installed.
    const auto group = [&controls](const QString& title) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        controls->addWidget(box);
        return grid;
    };
    buildChannelControls(group(QStringLiteral("Channel")));
    buildDeviceControls(group(QStringLiteral("Device")));
    buildProgramControls(group(QStringLiteral("Programs")));
    // The stretch keeps the groups packed at the top.
    controls->addStretch();

    txtChannelLog_ = new QPlainTextEdit;
    txtChannelLog_->setObjectName(QStringLiteral("txtChannelLog"));
    txtChannelLog_->setReadOnly(true);
    // No wrapping and a fixed-pitch font keep multi-line entries such as program status columns
    // aligned.
    txtChannelLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtChannelLog_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* logColumn = new QVBoxLayout;
    logColumn->addWidget(txtChannelLog_);
    logColumn->addWidget(button("cmdClearLog", QStringLiteral("Clear Log"), &frmHwcDebug::clearLog), 0,
                         Qt::AlignRight);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    // Stretch factor 1 gives any extra width to the log rather than the controls.
    layout->addLayout(logColumn, 1);
    resize(1100, 720);
}

// raise and activateWindow bring an already open window to the front as well as showing it.
void frmHwcDebug::ShowAndFocus()
{
    show();
    raise();
    activateWindow();
}

// Creates a button owned by the window, named for lookup, whose clicked signal runs the given
// member function.
QPushButton* frmHwcDebug::button(const char* name, const QString& caption, void (frmHwcDebug::*action)())
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    return b;
}

void frmHwcDebug::buildChannelControls(QGridLayout* grid)
{
    cmbDeviceType_ = new QComboBox;
    cmbDeviceType_->setObjectName(QStringLiteral("cmbDeviceType"));
    // The device type sent is index+1, so the default third entry sends 3.
    cmbDeviceType_->addItems({"dev: NK-15", "dev: NK-2950", "dev: NK-4630"});
    cmbDeviceType_->setCurrentIndex(2);
    cmbLinkType_ = new QComboBox;
    cmbLinkType_->setObjectName(QStringLiteral("cmbLinkType"));
    cmbLinkType_->addItems({"link: RS-232", "link: USB"});
    // Defaults to the second entry, so linkType 2 is sent.
    cmbLinkType_->setCurrentIndex(1);
    cmbChannelID_ = new QComboBox;
    cmbChannelID_->setObjectName(QStringLiteral("cmbChannelID"));
    // Ten entries; channelId maps index 0 to 9 onto ids 1 to 10.
    for (int id = 1; id <= 10; ++id)
        cmbChannelID_->addItem("Chan: " + QString::number(id));
    txtChannelSettings_ = new QPlainTextEdit;
    txtChannelSettings_->setObjectName(QStringLiteral("txtChannelSettings"));
    // The user types one setting per line; channelOpen converts the newlines to CR LF.
    txtChannelSettings_->setPlaceholderText(QStringLiteral("one setting a line, e.g.\nSERIAL=SN110001\nRETRY=2"));
    txtChannelSettings_->setTabChangesFocus(true);
    txtChannelSettings_->setFixedHeight(70);

    grid->addWidget(cmbDeviceType_, 0, 0);
    grid->addWidget(cmbLinkType_, 0, 1);
    grid->addWidget(button("cmdChannelOpen", QStringLiteral("Channel Open"), &frmHwcDebug::channelOpen), 0, 2);
    grid->addWidget(txtChannelSettings_, 1, 0, 1, 3);
    grid->addWidget(cmbChannelID_, 2, 0);
    grid->addWidget(button("cmdChannelClose", QStringLiteral("Chann. Close"), &frmHwcDebug::channelClose), 2, 1);
    grid->addWidget(button("cmdChannelStatus", QStringLiteral("Chann. Status"), &frmHwcDebug::channelStatus), 2, 2);
    grid->addWidget(button("cmdChannelErrorLog", QStringLiteral("Chann. E Log"), &frmHwcDebug::channelErrorLog), 3, 1);
    grid->addWidget(button("cmdChannelTrace", QStringLiteral("Chann. Trace"), &frmHwcDebug::channelTrace), 3, 2);
    grid->addWidget(button("cmdListUsbDevices", QStringLiteral("List USB Dev."), &frmHwcDebug::listUsbDevices), 4, 1);
    grid->addWidget(button("cmdShutDown", QStringLiteral("Shut Down"), &frmHwcDebug::shutDown), 4, 2);
    grid->addWidget(button("cmdAsyncCount", QStringLiteral("Async Count"), &frmHwcDebug::asyncCount), 5, 0);
    grid->addWidget(button("cmdAsyncRead", QStringLiteral("Async Read"), &frmHwcDebug::asyncRead), 5, 1);
    grid->addWidget(button("cmdAsyncScan", QStringLiteral("Async Scan"), &frmHwcDebug::asyncScan), 5, 2);
}

void frmHwcDebug::buildDeviceControls(QGridLayout* grid)
{
    txtChannelSendText_ = new QLineEdit;
    txtChannelSendText_->setObjectName(QStringLiteral("txtChannelSendText"));
    // Pressing Enter in the field sends just like the Send Text button.
    connect(txtChannelSendText_, &QLineEdit::returnPressed, this, &frmHwcDebug::sendText);
    chkWaitForResponse_ = new QCheckBox(QStringLiteral("Wait for response"));
    chkWaitForResponse_->setObjectName(QStringLiteral("chkWaitForResponse"));
    chkWaitForResponse_->setChecked(true);
    txtHopName_ = new QLineEdit;
    txtHopName_->setObjectName(QStringLiteral("txtHopName"));
    txtHopName_->setPlaceholderText(QStringLiteral("HOP name"));
    txtHopValue_ = new QLineEdit;
    txtHopValue_->setObjectName(QStringLiteral("txtHopValue"));
    txtHopValue_->setPlaceholderText(QStringLiteral("value"));
    spnMode_ = new QSpinBox;
    spnMode_->setObjectName(QStringLiteral("spnMode"));
    // The chosen value is passed to DeviceSetMode unchanged; it starts at 2.
    spnMode_->setRange(0, 255);
    spnMode_->setValue(2);
    spnMode_->setPrefix(QStringLiteral("mode "));

    grid->addWidget(button("cmdDevInitComm", QStringLiteral("Dev Init Comm"), &frmHwcDebug::initComm), 0, 0);
    grid->addWidget(button("cmdDevInfo", QStringLiteral("Dev Info"), &frmHwcDebug::deviceInfo), 0, 1);
    grid->addWidget(spnMode_, 1, 0);
    grid->addWidget(button("cmdDevSetMode", QStringLiteral("Dev Set Mode"), &frmHwcDebug::setMode), 1, 1);
    grid->addWidget(button("cmdDeviceReset", QStringLiteral("Device Reset"), &frmHwcDebug::deviceReset), 0, 2);
    grid->addWidget(button("cmdDeviceReboot", QStringLiteral("Device Reboot"), &frmHwcDebug::deviceReboot), 1, 2);
    grid->addWidget(txtChannelSendText_, 2, 0, 1, 2);
    grid->addWidget(button("cmdSendText", QStringLiteral("Send Text"), &frmHwcDebug::sendText), 2, 2);
    grid->addWidget(chkWaitForResponse_, 3, 0, 1, 3);
    grid->addWidget(txtHopName_, 4, 0);
    grid->addWidget(txtHopValue_, 4, 1);
    auto* hopButtons = new QHBoxLayout;
    hopButtons->addWidget(button("cmdSetHop", QStringLiteral("Set HOP"), &frmHwcDebug::setHop));
    hopButtons->addWidget(button("cmdGetHop", QStringLiteral("Get HOP"), &frmHwcDebug::getHop));
    grid->addLayout(hopButtons, 4, 2);
}

void frmHwcDebug::buildProgramControls(QGridLayout* grid)
{
    cmbProgAction_ = new QComboBox;
    cmbProgAction_->setObjectName(QStringLiteral("cmbDeviceProg0"));
    // Six actions sent as index+1, i.e. 1 to 6.
    cmbProgAction_->addItems({"Start", "Halt", "Resume", "Single", "Stop", "Load"});
    cmbProgProcess_ = new QComboBox;
    cmbProgProcess_->setObjectName(QStringLiteral("cmbDeviceProg1"));
    cmbProgProcess_->addItems({"0 (all)", "1", "2", "3", "4"});
    // The process index is sent as is, so "0 (all)" is 0; the default is process 1.
    cmbProgProcess_->setCurrentIndex(1);
    cmbStatusProcess_ = new QComboBox;
    cmbStatusProcess_->setObjectName(QStringLiteral("cmbDeviceProg2"));
    // Status has no "all" entry; the index+1 gives processes 1 to 4.
    cmbStatusProcess_->addItems({"1", "2", "3", "4"});
    // Parsed with toInt after trimming; text that is not a number gives 0.
    txtStartProgram_ = new QLineEdit(QStringLiteral("0"));
    txtStartProgram_->setObjectName(QStringLiteral("txtStartProgram"));
    // This is real content, not a placeholder, so it is sent as written unless edited.
    txtProgram_ = new QLineEdit(QStringLiteral("(program or filename)"));
    txtProgram_->setObjectName(QStringLiteral("txtProgram"));
    chkIsProgramFile_ = new QCheckBox(QStringLiteral("Is Program File?"));
    chkIsProgramFile_->setObjectName(QStringLiteral("chkIsProgramFile"));

    grid->addWidget(new QLabel(QStringLiteral("Action / process / start program:")), 0, 0, 1, 3);
    grid->addWidget(cmbProgAction_, 1, 0);
    grid->addWidget(cmbProgProcess_, 1, 1);
    grid->addWidget(txtStartProgram_, 1, 2);
    grid->addWidget(txtProgram_, 2, 0, 1, 2);
    grid->addWidget(chkIsProgramFile_, 2, 2);
    grid->addWidget(button("cmdProgramControl", QStringLiteral("Program Control"), &frmHwcDebug::programControl),
                    3, 0, 1, 3);
    grid->addWidget(cmbStatusProcess_, 4, 0);
    grid->addWidget(button("cmdStatusShort", QStringLiteral("Status (Short)"), &frmHwcDebug::statusShort), 4, 1);
    grid->addWidget(button("cmdStatusLong", QStringLiteral("Status (Long)"), &frmHwcDebug::statusLong), 4, 2);
}

// Empty lists (DeviceReset, AsyncScan) are skipped, so they add no blank line.
void frmHwcDebug::append(const QStringList& entries)
{
    if (entries.isEmpty())
        return;
    log_ += dbg::logText(entries);
    // Trimming keeps the newest kMaxLogChars characters and may cut the oldest entry mid-line.
    if (log_.size() > kMaxLogChars)
        log_ = log_.right(kMaxLogChars);
    // The copy keeps log_ in CR LF form, since replace works in place; the view is rebuilt in full
    // each time.
    txtChannelLog_->setPlainText(QString(log_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Scrolling after setPlainText keeps the newest entry in view.
    txtChannelLog_->verticalScrollBar()->setValue(txtChannelLog_->verticalScrollBar()->maximum());
}

std::int32_t frmHwcDebug::channelId() const
{
    return cmbChannelID_->currentIndex() + 1;
}

void frmHwcDebug::channelOpen()
{
    // Turns each typed newline into CR LF, e.g. "SERIAL=SN110001\nRETRY=2" becomes two CR
    // LF-separated key=value lines.
    const QString settings = txtChannelSettings_->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    // Both combos are sent as index+1.
    append(dbg::ChannelOpen(cmbDeviceType_->currentIndex() + 1, cmbLinkType_->currentIndex() + 1, settings));
}

void frmHwcDebug::channelClose() { append(dbg::ChannelClose(channelId())); }
void frmHwcDebug::channelStatus() { append(dbg::ChannelStatus(channelId())); }
void frmHwcDebug::channelErrorLog() { append(dbg::ChannelErrorLog(channelId())); }
void frmHwcDebug::channelTrace() { append(dbg::ChannelTraceLog(channelId())); }
void frmHwcDebug::listUsbDevices() { append(dbg::ListUsbDevices()); }
void frmHwcDebug::shutDown() { append(dbg::Shutdown()); }
void frmHwcDebug::initComm() { append(dbg::DeviceInitComm(channelId())); }
void frmHwcDebug::deviceInfo() { append(dbg::DeviceInfo(channelId())); }
void frmHwcDebug::setMode() { append(dbg::DeviceSetMode(channelId(), spnMode_->value())); }
void frmHwcDebug::deviceReset() { append(dbg::DeviceReset(channelId(), false)); }
// Same call as deviceReset with restart set; both log nothing.
void frmHwcDebug::deviceReboot() { append(dbg::DeviceReset(channelId(), true)); }
void frmHwcDebug::asyncCount() { append(dbg::AsyncCount(channelId())); }
void frmHwcDebug::asyncRead() { append(dbg::AsyncRead(channelId())); }
// Logs nothing itself; Async Count and Async Read show what the scan stored.
void frmHwcDebug::asyncScan() { append(dbg::AsyncScan(channelId())); }

void frmHwcDebug::sendText()
{
    append(dbg::SendText(channelId(), txtChannelSendText_->text(), chkWaitForResponse_->isChecked()));
}

void frmHwcDebug::setHop() { append(dbg::SetHop(channelId(), txtHopName_->text(), txtHopValue_->text())); }
void frmHwcDebug::getHop() { append(dbg::GetHop(channelId(), txtHopName_->text())); }

void frmHwcDebug::programControl()
{
    // The action is index+1, the process is index as is, and the start program is the trimmed text
    // via toInt.
    append(dbg::ProgramControl(channelId(), cmbProgAction_->currentIndex() + 1, cmbProgProcess_->currentIndex(),
                               txtStartProgram_->text().trimmed().toInt(), txtProgram_->text(),
                               chkIsProgramFile_->isChecked()));
}

void frmHwcDebug::statusShort() { append(dbg::ProgramStatusShort(channelId(), cmbStatusProcess_->currentIndex() + 1)); }
void frmHwcDebug::statusLong() { append(dbg::ProgramStatusLong(channelId(), cmbStatusProcess_->currentIndex() + 1)); }

// Clears the stored text as well as the view, so the next append starts from empty.
void frmHwcDebug::clearLog()
{
    log_.clear();
    txtChannelLog_->clear();
}
