// Device initialisation, identification, operating mode, reset and restart,
// and control of the programs that run inside the unit.

#include "HwcChannel.h"

#include "UiService.h"
#include "lFile.h"
#include "lMisc.h"
#include "lString.h"

#include <algorithm>

namespace {

// Separates the lines of the device-information text and the message text of program errors.
const QString kCrLf = QStringLiteral("\r\n");

// Sends a command, waits for the answer and returns the response p_SendText leaves in rx; exact is
// false, so the response is taken as it comes.
QString readText(std::int32_t id, const QString& command)
{
    QString rx;
    p_SendText(id, command, true, rx, false, false, false);
    return rx;
}

// rx holds "OK" on entry and exact is true, so p_SendText checks the answer against "OK". Retries,
// the error log and the Active flag follow from the channel's settings, and the answer itself is
// dropped.
void writeChecked(std::int32_t id, const QString& command)
{
    QString rx = "OK";
    p_SendText(id, command, true, rx, true, false, false);
}

// Used where no answer is read: a command sent just before the port is reopened or cleared, or
// before the unit reboots.
void sendNoWait(std::int32_t id, const QString& command)
{
    QString rx;
    p_SendText(id, command, false, rx, false, false, false);
}

// The text between the first `open` and the first `close` when `open` comes first.
QString between(const QString& text, QChar open, QChar close, bool& found)
{
    // Only the first occurrence of each character counts. For "NK-4630 [1.23] (2)" with '[' and
    // ']' it gives "1.23" and sets found. When ']' comes before '[', found is false and the result
    // is empty.
    const qsizetype a = text.indexOf(open);
    const qsizetype b = text.indexOf(close);
    found = a >= 0 && b > a;
    return found ? text.mid(a + 1, b - a - 1) : QString();
}

// RS-232: the unit answers at 9600 baud after a break and is switched to 115200.
bool negotiateRs232(std::int32_t id, QString& uidResponse, QString& errorText)
{
    // Two attempts. A failure to reopen the port at either rate ends at once without a second try.
    // A second attempt starts again at 9600 baud.
    HwcChannel& ch = x_Channel(id);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Sending sets the Active flag from its outcome, so each attempt starts with the flag set
        // again after a failed one.
        ch.active = true;
        int number = 0;
        QString description;
        if (!x_SerialReopen(ch.commIndex, "9600,n,8,1", number, description)) {
            errorText = "Unexpected Error:  " + description + " [" + QString::number(number) + "]"
                        + " (m_CommInitNK4630)";
            return false;
        }
        lMisc_Wait(100);
        x_SerialBreak(ch.commIndex, true);
        lMisc_Wait(100);
        x_SerialBreak(ch.commIndex, false);
        lMisc_Wait(100);
        // Sent without waiting and followed by clearing the input, so whatever the unit returns
        // after the break is thrown away before the real ?HS1 read.
        sendNoWait(id, "?HS1");
        lMisc_Wait(100);
        x_SerialClearInput(ch.commIndex);
        // An ID answer counts only when the raw response, still quoted, is exactly 18 characters
        // long.
        if (readText(id, "?HS1").size() != 18) {
            errorText = "Unable to establish communications with NK-4630.";
            // The error text is kept, so it is reported if the second attempt fails too.
            continue;
        }
        // Sent without waiting because the port is reopened at the new rate straight after; an
        // answer at the old rate is never read.
        sendNoWait(id, ">HN27=" + lMisc_NumberToText(4));
        if (!x_SerialReopen(ch.commIndex, "115200,n,8,1", number, description)) {
            errorText = "Unexpected Error:  " + description + " [" + QString::number(number) + "]"
                        + " (m_CommInitNK4630)";
            return false;
        }
        lMisc_Wait(100);
        x_SerialClearInput(ch.commIndex);
        uidResponse = readText(id, "?HS1");
        if (uidResponse.size() == 18) {
            errorText.clear();
            return true;
        }
        errorText = "Unable to negotiate baud rate with NK-4630.";
    }
    return false;
}

// Fills the channel's device record in order: unit ID, model text, HOP file, the items 2 to 4, the
// version checks, then the hardware options. Any failure returns false with errorText set.
bool identify(std::int32_t id, QString& errorText)
{
    HwcChannel& ch = x_Channel(id);
    QString uidResponse;
    if (ch.type == HWC_LINK_USB) {
        // The first answer over USB is discarded; only the second one is checked.
        readText(id, "?HS1");
        uidResponse = readText(id, "?HS1");
        if (uidResponse.size() != 18) {
            errorText = "Unable to establish communications with NK-4630.";
            return false;
        }
    } else if (!negotiateRs232(id, uidResponse, errorText)) {
        return false;
    }

    ch.dev.uid = lString_Unquote(uidResponse);
    const QString model = lString_Unquote(readText(id, "?HS2"));
    // For example "NK-4630 [1.23] (2)" passes. The version is then 1.23 and the mode 2. Without
    // brackets the version is 0, so any positive minimum software version rejects the unit.
    if (model.size() < 11 || !model.startsWith("NK-4630")) {
        errorText = "Unable to confirm connection to NK-4630.  Invalid model number returned.";
        return false;
    }
    bool found = false;
    const QString version = between(model, '[', ']', found);
    ch.dev.vrsSoft = found ? lMisc_ToSingle(lMisc_Val(version)) : 0.0f;
    const QString mode = between(model, '(', ')', found);
    ch.dev.mode = found ? lMisc_ValInt(mode) : 0;
    // Mode 2 selects its own HOP definition file. The file is loaded again on every
    // identification, before any HOP is used.
    m_LoadHopFile(HWC_DEVICE_NK4630, x_ComDataPath(ch.dev.mode == 2 ? "A4630h0100m2.dat" : "A4630h0200.dat"));

    writeChecked(id, ">HN20=" + lMisc_NumberToText(2));
    writeChecked(id, ">HN19=" + lMisc_NumberToText(0));
    // A missing item does not stop the loop, so the other items are still read, but the
    // identification fails at the end.
    bool complete = true;
    for (int item = 2; item <= 4; ++item) {
        writeChecked(id, ">HN22=" + lMisc_NumberToText(item));
        // Only an item whose ?HN23 answer is 3 is read through ?HS25: item 2 is the name, 3 the
        // serial number, and 4 the hardware version from between brackets.
        if (lMisc_Val(readText(id, "?HN23")) != 3) {
            complete = false;
            continue;
        }
        const QString text = readText(id, "?HS25");
        if (item == 2)
            ch.dev.name = lString_Unquote(text);
        else if (item == 3)
            ch.dev.sn = lString_Unquote(text);
        else
            ch.dev.vrsHard = lMisc_ToSingle(lMisc_Val(between(text, '[', ']', found)));
    }

    const HwcDeviceType& type = x_DeviceType(HWC_DEVICE_NK4630);
    // For example, a minimum of 1.50 against 1.20 reports "Software version 1.20".
    if (type.minSoft > ch.dev.vrsSoft) {
        errorText = "NK-4630 Software version " + lMisc_FormatInvariant(ch.dev.vrsSoft, "0.00")
                    + " is not supported by this application.  Please upgrade to the latest version available.";
        return false;
    }
    if (type.minHard > ch.dev.vrsHard) {
        errorText = "NK-4630 Hardware version " + lMisc_FormatInvariant(ch.dev.vrsHard, "0.00")
                    + " is not supported by this application.";
        return false;
    }
    ch.dev.optHard = lMisc_ValInt(readText(id, "?HN18"));
    ch.dev.optSoft = 0;
    // ch.active is checked because any of the reads or checked writes above may have cleared it.
    if (!ch.active || !complete) {
        errorText = "Unable to read NK-4630 device information.";
        return false;
    }
    return true;
}

// Reports an invalid request of the program-control operations.
void reportProgramError(std::int32_t id, const QString& operation, const QString& error)
{
    if (x_Channel(id).errorMsg != 0)
        bw::ui::message("Internal program error:  " + operation + ":  " + kCrLf + error, bw::ui::Buttons::Ok,
                        "Error");
    x_ErrorLogAdd(id, operation + ": " + error, false);
}

QString invalidProcess(std::int32_t process)
{
    return "Invalid 'Process' parameter value:  " + QString::number(process);
}

// After a restart or a mode change: close the link, let the unit settle, open
// it again and initialise the unit.
bool reopenAndInit(std::int32_t id, std::int32_t settleMs, QString& errorText)
{
    // Waits 200 ms, closes the link and waits settleMs. It then makes up to five open attempts
    // with 1 s (events processed) between them, so the worst case is 200 + settleMs + 4000 ms, and
    // finally runs the full initialisation again.
    HwcChannel& ch = x_Channel(id);
    lMisc_Wait(200);
    z_LinkClose(id);
    if (ch.searchBySerial)
        ch.usbi = -1;
    lMisc_Wait(settleMs);
    QString openError;
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        if (attempt > 0)
            lMisc_WaitWithEvents(1000);
        opened = x_ChannelOpen(id, openError);
    }
    // A failed reopen leaves the channel marked closed.
    ch.open = opened;
    if (!opened) {
        errorText = "Unable to re-open communications.  " + openError;
        return false;
    }
    QString initError;
    // Reads the device record again, mode included, which Hwc_DeviceSetMode compares afterwards.
    if (!Hwc_DeviceInitComm(id, initError)) {
        errorText = "Unable to initialize device communications.  " + initError;
        return false;
    }
    return true;
}

} // namespace

bool m_CommInitNK4630(std::int32_t id, QString& errorText)
{
    HwcChannel& ch = x_Channel(id);
    errorText.clear();
    // A fresh initialisation starts with an empty error log and a zero error count.
    ch.errorCount = 0;
    ch.log.clear();
    // Set before identify so its sends start from an active channel. The result of identify then
    // replaces the flag.
    ch.active = true;
    // A unit that could not be identified leaves its channel inactive.
    ch.active = identify(id, errorText);
    return ch.active;
}

bool Hwc_DeviceInitComm(std::int32_t id, QString& errorText)
{
    if (!x_ValidId(id)) {
        errorText = "Invalid communication channel ID specified: " + QString::number(id);
        return false;
    }
    HwcChannel& ch = x_Channel(id);
    // For the exchange, the time-out is 1000 ms, flushing is off and messages are suppressed
    // (errorMsg 0). All three are restored whatever the outcome.
    const std::int32_t savedTimeout = ch.rxTimeout;
    const bool savedFlush = ch.flushEnabled;
    ch.rxTimeout = 1000;
    ch.flushEnabled = false;
    bool result = false;
    if (!ch.open) {
        errorText = "The specified communications channel has not been opened: " + QString::number(id);
    } else {
        const std::int32_t savedErrorMsg = ch.errorMsg;
        ch.errorMsg = 0;
        // Only an NK-4630 over RS-232 or USB is initialised; any other combination returns false.
        if (ch.dev.id == HWC_DEVICE_NK4630 && (ch.type == HWC_LINK_RS232 || ch.type == HWC_LINK_USB))
            result = m_CommInitNK4630(id, errorText);
        ch.errorMsg = savedErrorMsg;
        // Clears the packet table so nothing received during identification is left waiting as a
        // packet.
        x_ClearPackets(id);
    }
    ch.rxTimeout = savedTimeout;
    ch.flushEnabled = savedFlush;
    return result;
}

void Hwc_DeviceInfo(std::int32_t id, QString& text)
{
    text.clear();
    if (!x_ValidId(id))
        return;
    // Reports the record from the last identification, for example "VRSSOFT=1.20" with two
    // decimals.
    const HwcDeviceInfo& d = x_Channel(id).dev;
    text = QStringList{
        "TYPE=" + QString::number(d.id),
        "NAME=" + d.name,
        "SN=" + d.sn,
        "UID=" + d.uid,
        "VRSSOFT=" + lMisc_FormatInvariant(d.vrsSoft, "0.00"),
        "VRSHARD=" + lMisc_FormatInvariant(d.vrsHard, "0.00"),
        "OPTSOFT=" + QString::number(d.optSoft),
        "OPTHARD=" + QString::number(d.optHard),
        "MODE=" + QString::number(d.mode),
    }.join(kCrLf);
}

bool Hwc_DeviceSetMode(std::int32_t id, std::int32_t mode, QString& errorText)
{
    if (!x_ValidId(id))
        return false;
    HwcChannel& ch = x_Channel(id);
    if (!ch.open || !ch.active) {
        errorText = "Communications channel is either not open or not active.";
        return false;
    }
    // Checked before the range test, so asking for the current mode returns true without
    // contacting the unit, even for a mode of 0.
    if (mode == ch.dev.mode)
        return true;
    if (mode <= 0) {
        errorText = "Invalid device mode specified:  " + QString::number(mode);
        return false;
    }
    // The sequence: stop all processes, store mode - 1 (mode 3 stores 2) and start the mode-change
    // program, then reopen after 1 s. Next it reads back index 1, which must be 1, restarts,
    // reopens after 3 s and compares the mode the unit now reports.
    Hwc_DeviceProgramControl(id, 5, 0, 0, QString(), false, 0);
    m_HopSet(id, "HALEXT.INDEX", 0, false);
    m_HopSet(id, "HALEXT.FLOAT", mode - 1, false);
    sendNoWait(id, "PS1F6"); // the unit's mode-change program
    if (!reopenAndInit(id, 1000, errorText))
        return false;
    m_HopSet(id, "HALEXT.INDEX", 1, false);
    QVariant result;
    m_HopGet(id, "HALEXT.FLOAT", result, false);
    if (result.toDouble() != 1) {
        errorText = "Unable to change to specified mode:  ";
        return false;
    }
    Hwc_DeviceReset(id, true);
    if (!reopenAndInit(id, 3000, errorText))
        return false;
    if (ch.dev.mode == mode)
        return true;
    errorText = "Unable to change to specified mode:  " + errorText;
    return false;
}

// Only device types 1 to 3 are handled; other types and bad IDs do nothing.
void Hwc_DeviceReset(std::int32_t id, bool restart)
{
    if (!x_ValidId(id))
        return;
    const std::int32_t type = x_Channel(id).dev.id;
    if (type < HWC_DEVICE_NK15 || type > HWC_DEVICE_NK4630)
        return;
    if (restart) {
        // Sent without waiting because the unit reboots. NK15 uses ?HN10 and the others HN11.
        sendNoWait(id, type == HWC_DEVICE_NK15 ? ">HN10=1" : ">HN11=1");
        return;
    }
    // A reset stops every process, then starts flash program 2 in process 1.
    Hwc_DeviceProgramControl(id, 5, 0, 0, QString(), false, 0);
    Hwc_DeviceProgramControl(id, 1, 1, 2, QString(), false, 0);
}

// Builds the whole command list first. Any invalid parameter is reported and nothing is sent;
// otherwise each command must be answered "OK". For example, action 1, process 2, startProgram 5
// gives "PS2F5", and startProgram 0 gives "PS2M".
void Hwc_DeviceProgramControl(std::int32_t id, std::int32_t action, std::int32_t process,
                              std::int32_t startProgram, const QString& program, bool isFile,
                              std::int32_t addressOffset)
{
    if (!x_ValidId(id))
        return;
    QString error;
    QStringList commands;
    const QString p = QString::number(process);
    switch (action) {
    case 1:
        if (process < 1 || process > 4)
            error = invalidProcess(process);
        else if (startProgram < 1 || startProgram > 32767)
            commands << "PS" + p + "M";
        else
            commands << "PS" + p + "F" + QString::number(startProgram);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        if (process < 0 || process > 4)
            error = invalidProcess(process);
        else
            commands << QStringList{"PH", "PR", "PT", "PX"}[action - 2] + p;
        break;
    case 6: {
        QString text = program;
        if (addressOffset < 0 || addressOffset > 4095) {
            error = "Invalid program address offset:  " + QString::number(addressOffset);
            break;
        }
        if (isFile) {
            QString readError;
            if (!lFile_ReadAllText(program, text, readError)) {
                error = "Load program file:  " + program + " - " + readError;
                break;
            }
            // An empty file gives an empty text, so only the address command is sent.
            text = lFile_SplitLines(text).value(0); // the first line
        }
        commands << (addressOffset > 0 ? "PA" + QString::number(addressOffset) : QString("PC"));
        // The text goes in quoted pieces of 128 characters: 300 characters give pieces of 128, 128
        // and 44.
        for (qsizetype at = 0; at < text.size(); at += 128)
            commands << "PL" + lString_Quote(text.mid(at, 128));
        break;
    }
    default:
        error = "Invalid 'Action' parameter value:  " + QString::number(action);
    }
    if (!error.isEmpty()) {
        reportProgramError(id, "Hwc_DeviceProgramControl", error);
        return;
    }
    for (const QString& command : commands)
        writeChecked(id, command);
}

void Hwc_DeviceProgramStatusShort(std::int32_t id, std::int32_t process, std::int32_t& status)
{
    if (!x_ValidId(id) || x_Channel(id).dev.id < HWC_DEVICE_NK15 || x_Channel(id).dev.id > HWC_DEVICE_NK4630)
        return;
    if (process < 1 || process > 4) {
        reportProgramError(id, "Hwc_DeviceProgramStatusShort", invalidProcess(process));
        return;
    }
    // For process 2 this reads "?VN203". For an invalid ID, device type or process, status keeps
    // its value.
    status = lMisc_ValInt(readText(id, "?VN" + QString::number(process) + "03"));
}

void Hwc_DeviceProgramStatusLong(std::int32_t id, std::int32_t process, QVariantList& values,
                                 QStringList& stack)
{
    if (!x_ValidId(id) || x_Channel(id).dev.id < HWC_DEVICE_NK15 || x_Channel(id).dev.id > HWC_DEVICE_NK4630)
        return;
    if (process < 1 || process > 4) {
        reportProgramError(id, "Hwc_DeviceProgramStatusLong", invalidProcess(process));
        return;
    }
    HwcChannel& ch = x_Channel(id);
    const QString p = QString::number(process);
    // Positions 0 to 9: Source, PC, Stack Cnt., Status, Suspend Cnt., BreakPoint,
    // Accum. Num, Accum. Str, Scratch Num, Scratch Str.
    static constexpr struct { char kind; const char* variable; } reads[10] = {
        {'N', "00"}, {'N', "01"}, {'N', "02"}, {'N', "03"}, {'N', "04"},
        {'N', "05"}, {'N', "06"}, {'S', "06"}, {'N', "07"}, {'S', "07"},
    };
    values = QVariantList(10);
    for (int i = 0; i < 10; ++i) {
        // For example, position 7 of process 3 reads "?VS306". Numeric answers become doubles;
        // text answers stay as received.
        const QString answer = readText(id, QString("?V") + reads[i].kind + p + reads[i].variable);
        values[i] = reads[i].kind == 'N' ? QVariant(lMisc_Val(answer)) : QVariant(answer);
    }

    // With the error-response prefix cleared, answers such as "Err=505" arrive as ordinary text.
    // The prefix is restored after the stack is read.
    const QString savedResponse = ch.response;
    ch.response.clear(); // error answers come back as ordinary responses
    // The stack count is the unit's answer: variables p x 100 + 10 to p x 100 + 99
    // hold the stack, so a larger count (or a wild one) reads no further.
    constexpr double kMaxStack = 90;
    // The count is clamped before truncation: 120 reads 90 entries, -3 reads none, and 2.7 reads
    // two.
    const std::int32_t count = static_cast<std::int32_t>(std::clamp(values[2].toDouble(), 0.0, kMaxStack));
    stack.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        const QString number = QString::number(process * 100 + i + 10);
        QString entry;
        QString answer;
        for (const char* kind : {"N", "S", "A", "I"}) {
            answer = readText(id, QString("?V") + kind + number);
            if (answer != "Err=505") {
                entry = QString(kind) + ":" + answer;
                break;
            }
        }
        // When all four kinds answer "Err=505", the entry is "X:Err=505".
        stack << (entry.isEmpty() ? "X:" + answer : entry);
    }
    ch.response = savedResponse;
}
