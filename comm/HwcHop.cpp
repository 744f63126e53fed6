// HOP definition files and HOP access: the per-device-type HOP table, single
// reads and writes by name, and HOP groups sent as one command line.

#include "HwcChannel.h"

#include "UiService.h"
#include "lFile.h"
#include "lMisc.h"
#include "lString.h"

namespace {

// Loads a per-device-type table of HOPs from an INI-style data file and turns a HOP's
// "group.member" name into a device command line. A read or write is either sent at once through
// p_SendText or queued on the channel. Queued commands are joined with ':' in hopCommands, with
// one kind letter per HOP in hopKinds and the count in hopCount. m_HopRelease then sends the whole
// queue as one line, splits the reply on ':' and matches each field to its queued kind.
// m_HopCommand finds no name until m_LoadHopFile has filled the table.
const QString kCrLf = QStringLiteral("\r\n");

// Shows the error with the file path, then ends the program through x_FatalExit; callers still
// return afterwards in case an installed handler returns.
void fatalFileError(const QString& description, const QString& path)
{
    bw::ui::message(description + kCrLf + "File:  " + path, bw::ui::Buttons::Ok, "Fatal Error",
                    bw::ui::Icon::Exclamation);
    x_FatalExit();
}

// Reads comma-separated fields across lines, as records of a data file are read:
// a line end also ends a field, empty lines are passed over, a field may be in
// double quotes, an unquoted field loses its surrounding blanks.
class FieldReader {
public:
    FieldReader(const QStringList& lines, int line) : lines_(lines), line_(line) {}

    // Returns false only when no line is left. Example: lines "1, A," and "B" give "1", then "A",
    // then an empty field for the trailing comma, then "B".
    bool next(QString& field)
    {
        for (;;) {
            if (line_ >= lines_.size())
                return false;
            const QString& text = lines_[line_];
            while (col_ < text.size() && (text[col_] == ' ' || text[col_] == '\t'))
                ++col_;
            if (col_ < text.size())
                break;
            if (afterComma_) { // a comma at the end of a line leaves one empty field
                afterComma_ = false;
                field.clear();
                ++line_;
                col_ = 0;
                return true;
            }
            ++line_;
            col_ = 0;
        }
        const QString& text = lines_[line_];
        int stop;
        // A quoted field runs to the next quote, or to the line end if there is none. The quotes
        // are not kept, and anything between the closing quote and the next comma is dropped.
        if (text[col_] == '"') {
            const int close = text.indexOf('"', col_ + 1);
            field = text.mid(col_ + 1, close < 0 ? -1 : close - col_ - 1);
            stop = close < 0 ? text.size() : text.indexOf(',', close);
        } else {
            stop = text.indexOf(',', col_);
            field = text.mid(col_, stop < 0 ? -1 : stop - col_).trimmed();
        }
        // afterComma_ records that a comma ended this field, so reading stays on the line;
        // otherwise the line is used up and reading moves to the next one.
        afterComma_ = stop >= 0 && stop < text.size();
        if (afterComma_) {
            col_ = stop + 1;
        } else {
            ++line_;
            col_ = 0;
        }
        return true;
    }

    // The line where reading by lines goes on.
    int resumeLine() const { return col_ == 0 ? line_ : line_ + 1; }

private:
    // Refers to the caller's list, which must outlive the reader.
    const QStringList& lines_;
    int line_;
    int col_ = 0;
    bool afterComma_ = false;
};

// Commands are joined by ':'. Each kind letter ('N', 'S' or 'X') sits at the same position as its
// command, which is how m_HopRelease reads them back.
void addToGroup(HwcChannel& ch, const QString& command, const QString& kind)
{
    if (ch.hopCount > 0)
        ch.hopCommands += ":";
    ch.hopCommands += command;
    ch.hopKinds += kind;
    ++ch.hopCount;
}

void clearGroup(HwcChannel& ch)
{
    ch.hopCommands.clear();
    ch.hopKinds.clear();
    ch.hopCount = 0;
}

// The message box appears only when the channel's errorMsg setting is nonzero; the log entry is
// always written and counted.
void reportUnknownHop(std::int32_t id, const QString& operation, const QString& hopName)
{
    if (x_Channel(id).errorMsg != 0)
        bw::ui::message("Internal program error:  invalid device command" + kCrLf + "Channel=" + QString::number(id)
                            + "  HopName=" + hopName,
                        bw::ui::Buttons::Ok, "Error");
    x_ErrorLogAdd(id, operation + ":  Unknown HOP name:  HopName=" + hopName, false);
}

} // namespace

// NumHops in [GENERAL] must be from 1 to 999, else the load is fatal. The table gets n+1 entries,
// so HOP numbers 1..n index it directly and entry 0 stays empty.
void m_LoadHopFile(std::int32_t deviceType, const QString& path)
{
    const QString numHops = lFile_GetIniValue("GENERAL", "NumHops", "0", path);
    if (lMisc_Val(numHops) <= 0 || lMisc_Val(numHops) >= 1000) {
        fatalFileError("Invalid file format or file missing.", path);
        return;
    }
    const std::int32_t n = lMisc_ValInt(numHops);
    std::vector<HwcHop>& hops = x_DeviceType(deviceType).hops;
    hops.assign(static_cast<std::size_t>(n) + 1, HwcHop{});

    QString content, readError;
    if (!lFile_ReadAllText(path, content, readError)) {
        fatalFileError(readError, path);
        return;
    }
    const QStringList lines = lFile_SplitLines(content);
    for (int line = 0; line < lines.size(); ++line) {
        // Each [HOPDATA] marker, matched without regard to case, starts a block of n records; more
        // than one block may be read.
        if (lines[line].toUpper() != "[HOPDATA]")
            continue;
        FieldReader reader(lines, line + 2); // the line after the marker is a column heading
        for (std::int32_t record = 0; record < n; ++record) {
            // A record has eight fields: number, group, member, kind, access, flag, minimum,
            // maximum.
            QString f[8];
            for (QString& field : f) {
                if (!reader.next(field)) {
                    fatalFileError("Input past end of file", path);
                    return;
                }
            }
            const std::int32_t number = lMisc_ValInt(f[0]);
            if (number < 1 || number > n)
                return; // the table keeps what was read so far
            HwcHop& hop = hops[static_cast<std::size_t>(number)];
            hop.group = f[1];
            hop.member = f[2];
            // Only "FLOATING" gives kind 0, which is numeric; any other text gives 1, which is
            // string.
            hop.kind = f[3].toUpper() == "FLOATING" ? 0 : 1;
            const QString access = f[4].toUpper();
            // READONLY gives 1, WRITEONLY gives 2, anything else 0.
            hop.access = access == "READONLY" ? 1 : access == "WRITEONLY" ? 2 : 0;
            hop.flag = f[5].toUpper() == "YES";
            hop.minimum = lMisc_ToSingle(lMisc_Val(f[6]));
            hop.maximum = lMisc_ToSingle(lMisc_Val(f[7]));
        }
        // The loop's ++line brings the scan to resumeLine(), just past the records.
        line = reader.resumeLine() - 1;
    }
}

QString m_HopCommand(const HwcDeviceInfo& dev, bool write, const QString& hopName, bool& numeric,
                     const QVariant& value)
{
    // Only device types 1 to 4 have a table. The first case-insensitive match on "group.member"
    // wins, and an unknown name gives an empty string, which callers treat as failure. Example: a
    // numeric HOP numbered 7 gives "?HN7" to read and ">HN7=..." to write.
    if (dev.id < 1 || dev.id > 4)
        return {};
    const std::vector<HwcHop>& hops = x_DeviceType(dev.id).hops;
    for (std::size_t i = 1; i < hops.size(); ++i) {
        if ((hops[i].group + "." + hops[i].member).compare(hopName, Qt::CaseInsensitive) != 0)
            continue;
        numeric = hops[i].kind == 0;
        const QString number = QString::number(i);
        if (!write)
            return (numeric ? "?HN" : "?HS") + number;
        if (!numeric)
            return ">HS" + number + "=" + lString_Quote(value.toString());
        bool ok = false;
        // A Bool is written as -1 for true and 0 for false, and a value that is not a number is
        // written as 0; for example "abc" sends ">HN7=0".
        float single = lMisc_ToSingle(value.toDouble(&ok));
        if (!ok || value.typeId() == QMetaType::Bool)
            single = value.typeId() == QMetaType::Bool ? (value.toBool() ? -1.0f : 0.0f) : 0.0f;
        return ">HN" + number + "=" + lMisc_NumberToText(QVariant::fromValue(single));
    }
    return {};
}

void m_HopGet(std::int32_t id, const QString& hopName, QVariant& value, bool addToGroupFlag)
{
    HwcChannel& ch = x_Channel(id);
    bool numeric = false;
    const QString command = m_HopCommand(ch.dev, false, hopName, numeric);
    if (command.isEmpty()) {
        reportUnknownHop(id, "m_HopGet", hopName);
        return;
    }
    // With the group flag the command is only queued and value is left unchanged; the result comes
    // later from m_HopRelease.
    if (addToGroupFlag) {
        addToGroup(ch, command, numeric ? "N" : "S");
        return;
    }
    QString rx;
    p_SendText(id, command, true, rx, false, false, false);
    value = numeric ? QVariant(lMisc_Val(rx)) : QVariant(rx);
    // A direct read also drops any HOPs queued for a group before it.
    clearGroup(ch);
}

void m_HopSet(std::int32_t id, const QString& hopName, const QVariant& value, bool addToGroupFlag)
{
    HwcChannel& ch = x_Channel(id);
    bool numeric = false;
    const QString command = m_HopCommand(ch.dev, true, hopName, numeric, value);
    if (command.isEmpty()) {
        reportUnknownHop(id, "m_HopSet", hopName);
        return;
    }
    if (addToGroupFlag) {
        addToGroup(ch, command, "X");
        return;
    }
    // With exact matching the response must be exactly "OK"; anything else counts as a failed
    // attempt in p_SendText.
    QString rx = "OK";
    p_SendText(id, command, true, rx, true, false, false);
    // A direct write also drops any HOPs queued for a group.
    clearGroup(ch);
}

void m_HopRelease(std::int32_t id, QVariantList& results, const QString& expectedWriteResponse)
{
    HwcChannel& ch = x_Channel(id);
    // results has hopCount+1 entries, and entry i holds the reply to the i-th queued HOP; write
    // entries stay empty. The reply is split on ':' into at most 20 fields and must have exactly
    // hopCount of them. retry counts resends: with retry 1, a failed first send is resent, and a
    // failed second send halts the channel.
    results = QVariantList(ch.hopCount + 1);
    const bool checkWrites = !expectedWriteResponse.isEmpty();
    std::int32_t attempts = 0;
    bool done = false;
    while (ch.active && !done) {
        QString rx;
        p_SendText(id, ch.hopCommands, true, rx, false, false, false);
        QStringList fields;
        if (!rx.isEmpty())
            fields = rx.split(':').mid(0, 20);
        for (QString& field : fields)
            field = field.trimmed();
        const std::int32_t n = attempts + 1;
        if (fields.size() == ch.hopCount) {
            bool writeFailed = false;
            for (int i = 0; i < fields.size(); ++i) {
                const QChar kind = ch.hopKinds[i];
                if (kind == 'N') {
                    results[i] = lMisc_ToSingle(lMisc_Val(fields[i]));
                } else if (kind == 'S') {
                    results[i] = lString_Unquote(fields[i]);
                } else if (checkWrites && fields[i] != expectedWriteResponse) {
                    x_ErrorLogAdd(id, "m_HopRelease:  ERROR - Invalid response" + kCrLf + "    TX=" + ch.hopCommands
                                          + kCrLf + "    RX=" + rx,
                                  false);
                    writeFailed = true;
                }
            }
            // A write mismatch resends the whole line until the retry count is used up, then halts
            // the channel, which ends the loop.
            if (writeFailed && ch.retry < n)
                ch.active = false;
            done = !writeFailed || !ch.active;
            attempts = n;
            continue;
        }
        x_ErrorLogAdd(id, "m_HopRelease:  ERROR - Incorrect number of responses" + kCrLf + "    TX=" + ch.hopCommands
                              + kCrLf + "    RX=" + rx,
                      false);
        // When retries are spent the user may be asked to reconnect: yes starts the count over,
        // while no, or no prompt at all, halts the channel.
        if (ch.retry < n) {
            if (ch.active && ch.errorMsg != 0 && x_CommErrorPrompt(id, "m_HopRelease()", ch.hopCommands, rx)) {
                attempts = 0;
                continue;
            }
            ch.active = false;
            done = true;
        } else {
            // Before a resend the buffers may be flushed.
            x_CheckIfBufferFlush(id, false);
        }
        attempts = n;
    }
    // The group is emptied whatever the outcome.
    clearGroup(ch);
}

void Hwc_DeviceGetHop(QVariant& value, std::int32_t id, const QString& hopName, bool addToGroup)
{
    // Every public entry point checks the id first; an invalid id does nothing and leaves the
    // outputs untouched.
    if (x_ValidId(id))
        m_HopGet(id, hopName, value, addToGroup);
}

void Hwc_DeviceSetHop(std::int32_t id, const QString& hopName, const QVariant& value, bool addToGroup)
{
    if (x_ValidId(id))
        m_HopSet(id, hopName, value, addToGroup);
}

void Hwc_DeviceHopRelease(std::int32_t id, QVariantList& results, const QString& expectedWriteResponse)
{
    if (x_ValidId(id))
        m_HopRelease(id, results, expectedWriteResponse);
}
