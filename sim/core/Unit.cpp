/*
 * Simulates the unit's command firmware. Input bytes on each port are split into lines at carriage
 * returns and each line into ':'-separated commands, and the answers go into a per-port queue of
 * timed output chunks. Parameters come from hopTable(mode_) and are served first by the
 * instrument, then by the unit's own values_ and texts_. advance() drives time: timed unplugs,
 * baud switches, restarts and mode changes, then streaming of sequenced records with
 * acknowledgements, timed resends and a bounded queue. The host feeds receive(), calls advance(),
 * drains takeOutput(), and asks nextEventUs() when to come back.
 */
#include "Unit.h"

#include "SignalEngine.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace nksim {

namespace {

constexpr std::uint64_t kMs = 1000;
// Marks an away time with no end: present() stays false until replug(), and nextEventUs() does not
// wait for it.
constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();
// A line stops growing at kMaxLine + 1 characters, and handleLine answers such a line with one
// bad-value error.
constexpr std::size_t kMaxLine = 1024;
constexpr std::size_t kRecordQueue = 8;     // records waiting behind the one in flight
constexpr int kMaxResends = 3;               // then the record is given up
constexpr std::uint64_t kRestartAwayUs = 1000 * kMs;
constexpr std::uint64_t kModeChangeAwayUs = 800 * kMs;
// LINK.BAUDRATE stores an index into this table; for example, 2 selects 38400.
constexpr std::array<int, 5> kBaudRates{9600, 19200, 38400, 57600, 115200};

constexpr std::uint8_t ESC = 27, ETX = 3, SI = 15;

// Parameters the unit keeps as whole numbers.
const std::set<std::string> kWholeNumbers{
    "INFO.RECORD", "INFO.TABLE", "INFO.ITEM", "HALEXT.INDEX", "LINK.BAUDRATE", "XFER.ENABLE",
    "XFER.TIMEOUT", "SYSTEM.LEDBRIGHTNESS", "MONITOR.ENABLE"};

// Accepts 1 to 6 digits with no sign or blanks, so the result is at most 999999.
bool parseWhole(const std::string& text, int& n)
{
    if (text.empty() || text.size() > 6)
        return false;
    n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    return true;
}

std::string errorText(int code)
{
    return "Err=" + std::to_string(code);
}

// Builds the id from a fixed prefix and the low 48 bits of the serial's hash as 12 upper-case hex
// digits, so equal serials give equal ids.
std::string makeUnitId(const std::string& serial)
{
    std::uint64_t h = 1469598103934665603ull;   // FNV-1a
    for (unsigned char c : serial)
        h = (h ^ c) * 1099511628211ull;
    char buf[32];
    std::snprintf(buf, sizeof buf, "4630%012llX", static_cast<unsigned long long>(h & 0xFFFFFFFFFFFFull));
    return buf;
}

// Splits a command line at ":" outside quoted texts.
std::vector<std::string> splitCommands(const std::string& line)
{
    // Starts with one empty part, so an empty input or a trailing ':' yields an empty command. A
    // doubled quote toggles twice and leaves the quoted state unchanged.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ':' && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

// Without an instrument factory the signal engine is used, and any mode other than 2 starts as 1.
// The first boot is a factory boot, so it applies the configured power-up values.
Unit::Unit(UnitOptions options, std::uint64_t nowUs)
    : options_(std::move(options)), uid_(makeUnitId(options_.serial))
{
    if (!options_.makeInstrument)
        options_.makeInstrument = [] { return std::make_unique<SignalEngine>(); };
    mode_ = stagedMode_ = options_.mode == 2 ? 2 : 1;
    boot(nowUs, true);
}

Unit::~Unit() = default;

// Parameters to their power-up values: the non-volatile ones keep theirs unless
// `factory` is set. The measuring side is made afresh.
void Unit::setDefaults(bool factory)
{
    std::map<std::string, double> keptValues;
    std::map<std::string, std::string> keptTexts;
    std::vector<std::pair<std::string, double>> keptInstrument;
    // Kept values are read through the current mode's table; for a numeric name, the instrument's
    // value wins over the unit's own store.
    if (!factory) {
        for (const HopDef& d : hopTable(mode_).all()) {
            if (!d.nonVolatile)
                continue;
            const std::string key = upper(d.name);
            double v = 0;
            if (instrument_ && !d.text && instrument_->read(d.name, v))
                keptInstrument.emplace_back(d.name, v);
            else if (values_.count(key))
                keptValues[key] = values_[key];
            else if (texts_.count(key))
                keptTexts[key] = texts_[key];
        }
    }
    values_ = {{"XFER.TIMEOUT", 2000}, {"SYSTEM.LEDBRIGHTNESS", 80}, {"SYSTEM.OPTHARD", 3},
               {"MONITOR.THRESHOLD", 1}, {"INFO.TABLE", 2}};
    texts_ = {{"SYSTEM.UNITNAME", "NK-4630"}};
    for (auto& [k, v] : keptValues)
        values_[k] = v;
    for (auto& [k, v] : keptTexts)
        texts_[k] = v;

    // The fresh instrument starts from its own defaults and then receives either the kept
    // non-volatile values or, on a factory reset, the power-up values. Writes it rejects are
    // ignored.
    instrument_ = options_.makeInstrument();
    if (factory)
        keptInstrument = options_.powerUpValues;
    for (auto& [name, v] : keptInstrument) {
        double accepted = 0;
        int error = 0;
        instrument_->write(name, v, accepted, error);
    }
}

// Power-up, in the mode the last mode change chose.
void Unit::boot(std::uint64_t nowUs, bool factory)
{
    // Defaults are taken before mode_ moves to the staged mode, so kept values follow the old
    // mode's table.
    setDefaults(factory);
    mode_ = stagedMode_;
    ++bootCount_;
    bootUs_ = nowUs;
    processes_.reset();
    processes_.start(1, ProgMeasure, nowUs);
    halext_ = {};
    lastError_ = 0;
    serialBaud_ = 9600;
    baudSwitchAtUs_ = restartAtUs_ = modeChangeAtUs_ = 0;
    xferEnabled_ = false;
    queue_.clear();
    // A record still awaiting acknowledgement is counted as lost by stopping.
    loseRecordInFlight(lostStopped_);
    // The next record sent wraps the sequence number to 0.
    seq_ = 255;
}

void Unit::leaveBus(std::uint64_t nowUs, std::uint64_t awayUs)
{
    awayUntilUs_ = awayUs == kForever ? kForever : nowUs + awayUs;
    for (Link& l : links_)
        l.clear();
}

bool Unit::present(std::uint64_t nowUs) const
{
    return nowUs >= awayUntilUs_;
}

void Unit::setFaults(const Faults& faults, std::uint64_t nowUs)
{
    faults_ = faults;
    answersSinceFaults_ = 0;
    packetsSinceGarbage_ = 0;
    // A negative unplugAfterMs means no timed unplug, since 0 in unplugAtUs_ means none. The
    // answer and garbage counters restart with the new faults.
    unplugAtUs_ = faults.unplugAfterMs >= 0 ? nowUs + static_cast<std::uint64_t>(faults.unplugAfterMs) * kMs : 0;
}

void Unit::replug(std::uint64_t nowUs)
{
    // Cancels a pending unplug and ends any away time at once, including one with no end.
    unplugAtUs_ = 0;
    if (awayUntilUs_ > nowUs)
        awayUntilUs_ = nowUs;
}

void Unit::attach(Port port)
{
    links_[static_cast<int>(port)].attached = true;
    if (port == Port::Usb)
        ++usbConnections_;
}

void Unit::detach(Port port)
{
    Link& l = links_[static_cast<int>(port)];
    l.attached = false;
    l.clear();
}

void Unit::serialLineSpeed(int baud)
{
    // Only a drop back to 9600 from another sampled speed resets the unit's speed; the first
    // sample, when lineBaud_ is still 0, never does.
    if (baud == 9600 && lineBaud_ != 9600 && lineBaud_ != 0)
        serialBaud_ = 9600;
    lineBaud_ = baud;
}

void Unit::receive(Port port, const std::uint8_t* data, std::size_t count, std::uint64_t nowUs, int lineBaud)
{
    if (!present(nowUs))
        return;
    // Serial bytes are usable only when the host's line speed matches the unit's; otherwise the
    // whole batch is counted as receive errors.
    if (port == Port::Serial && lineBaud != serialBaud_) {
        rxErrors_ += static_cast<long>(count);   // framing errors: nothing usable arrives
        return;
    }
    Link& link = links_[static_cast<int>(port)];
    for (std::size_t i = 0; i < count; ++i) {
        const char c = static_cast<char>(data[i]);
        // CR ends a command line and LF is ignored.
        if (c == '\r') {
            std::string line;
            line.swap(link.line);
            handleLine(port, std::move(line), nowUs);
        } else if (c != '\n' && link.line.size() <= kMaxLine) {
            link.line += c;
        }
    }
}

void Unit::handleLine(Port port, std::string line, std::uint64_t nowUs)
{
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return;   // an empty line is not a command
    ++commands_;
    // Answers never overtake one another: each is due at least answerDelayMs after now and no
    // earlier than the previous answer.
    const std::uint64_t dueUs = std::max(nowUs + static_cast<std::uint64_t>(std::max(faults_.answerDelayMs, 0)) * kMs,
                                         lastAnswerDueUs_);
    lastAnswerDueUs_ = dueUs;

    std::string response;
    if (line.size() > kMaxLine) {
        response = errorText(ErrBadValue);
    } else {
        const auto parts = splitCommands(line);
        // Answers are joined with ':' in command order, so the host matches them by position.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0)
                response += ':';
            response += execute(port, parts[i], nowUs, dueUs);
        }
    }
    // With repeat, every dropAnswer-th line's answer is dropped; without it, only the
    // dropAnswer-th since the faults were set. Commands in a dropped line still take effect.
    const bool drop = faults_.dropAnswer > 0 &&
                      (faults_.repeat ? ++answersSinceFaults_ % faults_.dropAnswer == 0
                                      : ++answersSinceFaults_ == faults_.dropAnswer);
    if (options_.trace)
        options_.trace(port, line, drop ? "(answer dropped)" : response);
    if (drop)
        return;
    answer(port, response, dueUs);
}

// Trims blanks and dispatches on the first three characters, ignoring case. Every failure passes
// through fail, so lastError_ and errorCount_ record it, and the caller gets "Err=<code>".
std::string Unit::execute(Port port, const std::string& command, std::uint64_t nowUs, std::uint64_t answerDueUs)
{
    const auto b = command.find_first_not_of(' ');
    const auto e = command.find_last_not_of(' ');
    const std::string cmd = b == std::string::npos ? std::string() : command.substr(b, e - b + 1);
    const std::string head = upper(cmd.substr(0, 3));
    const auto fail = [this](int code) {
        lastError_ = code;
        ++errorCount_;
        return errorText(code);
    };

    // ?HN reads a numeric parameter by number and ?HS a text one; the parameter's kind must match
    // the command.
    if (head == "?HN" || head == "?HS") {
        int n = 0;
        if (!parseWhole(cmd.substr(3), n))
            return fail(ErrBadValue);
        const HopDef* d = hopTable(mode_).byNumber(n);
        if (!d)
            return fail(ErrUnknownNumber);
        if (d->text != (head == "?HS"))
            return fail(ErrWrongKind);
        if (d->writeOnly)
            return fail(ErrRefused);
        // A parameter named by the errorHop fault fails as wrong kind, on reads here and on writes
        // below.
        if (!faults_.errorHop.empty() && upper(faults_.errorHop) == upper(d->name))
            return fail(ErrWrongKind);
        const std::string r = readHop(port, *d, nowUs);
        // An error text from readHop is passed through fail so that it is counted too.
        return r.rfind("Err=", 0) == 0 ? fail(std::atoi(r.c_str() + 4)) : r;
    }
    if (head == ">HN" || head == ">HS") {
        const auto eq = cmd.find('=');
        int n = 0;
        if (eq == std::string::npos || !parseWhole(cmd.substr(3, eq - 3), n))
            return fail(ErrBadValue);
        const HopDef* d = hopTable(mode_).byNumber(n);
        if (!d)
            return fail(ErrUnknownNumber);
        if (d->text != (head == ">HS"))
            return fail(ErrWrongKind);
        if (d->readOnly)
            return fail(ErrRefused);
        if (!faults_.errorHop.empty() && upper(faults_.errorHop) == upper(d->name))
            return fail(ErrWrongKind);
        std::string r;
        if (d->text) {
            std::string text;
            if (!unquote(cmd.substr(eq + 1), text))
                return fail(ErrBadValue);
            r = writeText(*d, text);
        } else {
            double v = 0;
            if (!parseNumber(cmd.substr(eq + 1), v))
                return fail(ErrBadValue);
            r = writeHop(port, *d, v, answerDueUs);
        }
        // Write helpers return either "OK" or "Err=<code>", and the code is parsed after the
        // 4-character prefix.
        return r == "OK" ? r : fail(std::atoi(r.c_str() + 4));
    }
    if (head.size() == 3 && head[0] == '?' && head[1] == 'V' && std::string("NSAI").find(head[2]) != std::string::npos) {
        int n = 0;
        if (!parseWhole(cmd.substr(3), n))
            return fail(ErrBadValue);
        std::string value;
        const int error = processes_.variable(head[2], n, nowUs, value);
        return error ? fail(error) : value;
    }
    if (head.size() >= 2 && head[0] == 'P') {   // "P" + the letter of the action, then its argument
        const std::string r = programControl(cmd, nowUs, answerDueUs);
        return r == "OK" ? r : fail(std::atoi(r.c_str() + 4));
    }
    return fail(ErrUnknownCommand);
}

// Parses the two-letter action and its argument, returning "OK" or "Err=<code>" for execute to
// count.
std::string Unit::programControl(const std::string& cmd, std::uint64_t nowUs, std::uint64_t answerDueUs)
{
    const std::string op = upper(cmd.substr(0, 2));
    const std::string arg = cmd.substr(2);
    int error = 0;
    int n = 0;
    if (op == "PS") {
        // "PS" + process + "M" (the RAM program) or + "F" + flash program number
        const std::string a = upper(arg);
        const auto at = a.find_first_of("MF");
        int process = 0;
        int flash = 0;
        // "PS2M" starts process 2 on the RAM program (flash 0) and "PS1F7" starts process 1 on
        // flash program 7. A missing process number, flash number 0 or anything after M is a bad
        // value.
        if (at == std::string::npos || !parseWhole(a.substr(0, at), process) ||
            (a[at] == 'M' && at + 1 != a.size()) || (a[at] == 'F' && (!parseWhole(a.substr(at + 1), flash) || flash == 0)))
            return errorText(ErrBadValue);
        error = processes_.start(process, flash, nowUs);
        // The mode change takes effect 100 ms after the answer is due, so the answer is queued
        // ahead of the unit leaving the bus.
        if (!error && flash == ProgModeChange)
            modeChangeAtUs_ = answerDueUs + 100 * kMs;
    } else if (op == "PH" || op == "PR" || op == "PT" || op == "PX") {
        if (!parseWhole(arg, n))
            return errorText(ErrBadValue);
        // PH halts, PR resumes, PT steps and PX stops the numbered process.
        error = op == "PH" ? processes_.halt(n, nowUs)
              : op == "PR" ? processes_.resume(n, nowUs)
              : op == "PT" ? processes_.step(n, nowUs)
                           : processes_.stop(n);
    } else if (op == "PC") {
        if (!arg.empty())
            return errorText(ErrBadValue);
        error = processes_.clearProgram();
    } else if (op == "PA") {
        if (!parseWhole(arg, n))
            return errorText(ErrBadValue);
        error = processes_.setAddress(n);
    } else if (op == "PL") {
        std::string piece;
        if (!unquote(arg, piece))
            return errorText(ErrBadValue);
        error = processes_.load(piece);
    } else {
        return errorText(ErrUnknownCommand);
    }
    return error ? errorText(error) : "OK";
}

std::string Unit::softwareVersion() const
{
    // A non-empty version from the faults overrides the configured one.
    return faults_.softwareVersion.empty() ? options_.softwareVersion : faults_.softwareVersion;
}

std::string Unit::modelText() const
{
    if (!faults_.modelText.empty())
        return faults_.modelText;
    return "NK-4630 [" + softwareVersion() + "] (" + std::to_string(mode_) + ")";
}

// The items of the record selected by Info.Table and Info.Record.
std::vector<Unit::InfoItem> Unit::infoItems() const
{
    // Missing parameters read as 0, so an unset INFO.RECORD selects record 0.
    const auto get = [this](const char* k) {
        const auto it = values_.find(k);
        return it == values_.end() ? 0 : static_cast<int>(it->second);
    };
    const int table = get("INFO.TABLE"), record = get("INFO.RECORD");
    // Only table 2 has items. Record 0 holds five texts and a whole number, and record 1 holds
    // three reals and a whole number; every other selection is empty.
    if (table == 2 && record == 0) {   // identification
        const auto name = texts_.find("SYSTEM.UNITNAME");
        return {{InfoItem::Text, 0, "NK-4630"},
                {InfoItem::Text, 0, name != texts_.end() ? name->second : std::string()},
                {InfoItem::Text, 0, options_.serial},
                {InfoItem::Text, 0, "HW [" + options_.hardwareVersion + "]"},
                {InfoItem::Text, 0, "2025-03-14"},
                {InfoItem::Whole, static_cast<double>(get("SYSTEM.OPTHARD")), {}}};
    }
    if (table == 2 && record == 1)   // calibration
        return {{InfoItem::Real, 1.0013, {}}, {InfoItem::Real, -0.0021, {}}, {InfoItem::Real, 0.9987, {}},
                {InfoItem::Whole, 20250314, {}}};
    return {};
}

std::string Unit::readHop(Port port, const HopDef& d, std::uint64_t nowUs)
{
    // The identification is the firmware's own, whatever the measuring side says.
    const std::string key = upper(d.name);
    if (key == "SYSTEM.UNITID") return quote(uid_);
    if (key == "SYSTEM.MODEL" || key == "SYSTEM.SOFTID") return quote(modelText());
    if (key == "SYSTEM.HARDID") return quote("NK-4630 HW [" + options_.hardwareVersion + "]");
    if (key == "SYSTEM.SERIALNUM") return quote(options_.serial);

    // Order matters: identity names are answered first, then the instrument may claim any numeric
    // name, then computed values, and last the stored value or text.
    double v = 0;
    if (!d.text && instrument_->read(d.name, v))
        return formatNumber(v);

    if (key == "SYSTEM.UPTIME") return formatNumber(std::floor(static_cast<double>(nowUs - bootUs_) / 1e6));
    if (key == "SYSTEM.TEMPERATURE") return formatNumber(31.5);
    if (key == "SYSTEM.SUPPLYVOLTS") return formatNumber(12.1);
    if (key == "SYSTEM.MODE") return formatNumber(mode_);
    if (key == "SYSTEM.BOOTCOUNT") return formatNumber(bootCount_);
    if (key == "SYSTEM.ERRORCODE") return formatNumber(lastError_);
    if (key == "SYSTEM.ERRORCOUNT") return formatNumber(static_cast<double>(errorCount_));
    if (key == "INFO.NUMITEMS" || key == "INFO.ITEMTYPE" || key == "INFO.ITEMVALUE" || key == "INFO.ITEMTEXT") {
        const auto items = infoItems();
        // INFO.ITEM counts from 1. An out-of-range item reads type 0 and makes ITEMVALUE and
        // ITEMTEXT fail out of range; ITEMTEXT serves only text items and ITEMVALUE only numbers.
        const auto item = static_cast<std::size_t>(values_["INFO.ITEM"]);
        const InfoItem* it = item >= 1 && item <= items.size() ? &items[item - 1] : nullptr;
        if (key == "INFO.NUMITEMS") return formatNumber(static_cast<double>(items.size()));
        if (key == "INFO.ITEMTYPE") return formatNumber(it ? it->type : 0);
        if (!it) return errorText(ErrOutOfRange);
        if ((it->type == InfoItem::Text) != (key == "INFO.ITEMTEXT")) return errorText(ErrWrongKind);
        return it->type == InfoItem::Text ? quote(it->text) : formatNumber(it->number);
    }
    if (key == "LINK.TYPE") return port == Port::Usb ? "2" : "1";
    if (key == "LINK.RXERRORS") return formatNumber(static_cast<double>(rxErrors_));
    if (key == "HALEXT.FLOAT") return formatNumber(halext_[static_cast<std::size_t>(values_["HALEXT.INDEX"])]);
    if (key == "XFER.ENABLE") return xferEnabled_ ? "1" : "0";
    // Counts queued records plus the one awaiting acknowledgement.
    if (key == "XFER.PENDING") return formatNumber(static_cast<double>(queue_.size() + (outstanding_ ? 1 : 0)));
    if (key == "XFER.SEQNUM") return formatNumber(seq_);
    if (key == "XFER.RESENT") return formatNumber(static_cast<double>(resends_));
    if (key == "XFER.DROPPED") return formatNumber(static_cast<double>(dropped_));

    if (d.text)
        return quote(texts_.count(key) ? texts_[key] : std::string());
    const auto it = values_.find(key);
    // An unstored numeric parameter reads 0 pulled into its range: minimum 5 with maximum 10 gives
    // 5, and −3 to 3 gives 0.
    return formatNumber(it != values_.end() ? it->second : std::clamp(0.0, d.minimum, std::max(d.minimum, d.maximum)));
}

std::string Unit::writeHop(Port port, const HopDef& d, double value, std::uint64_t answerDueUs)
{
    const std::string key = upper(d.name);
    constexpr double largest = std::numeric_limits<float>::max();
    // An entry whose maximum is not above its minimum has no range and is limited only to float
    // range. With range 0 to 4, 7.6 becomes 4; a whole-number name then turns 2.6 into 3.
    value = d.maximum > d.minimum ? std::clamp(value, d.minimum, d.maximum) : std::clamp(value, -largest, largest);
    value = static_cast<float>(value);   // the unit keeps singles
    if (kWholeNumbers.count(key))
        value = std::round(value);

    double accepted = 0;
    int error = 0;
    // The instrument gets the value first, and the unit handles only names it refuses.
    if (instrument_->write(d.name, value, accepted, error))
        return error ? errorText(error) : "OK";

    if (key == "SYSTEM.DEFAULTS") {
        // Non-zero restores factory values, non-volatile ones included, without a reboot; 0 is
        // accepted and does nothing.
        if (value != 0)
            setDefaults(true);
        return "OK";
    }
    if (key == "SYSTEM.RESTART") {
        // The restart waits 20 ms past the answer's due time.
        if (value != 0)
            restartAtUs_ = answerDueUs + 20 * kMs;
        return "OK";
    }
    if (key == "LINK.BAUDRATE") {
        const int code = static_cast<int>(value);
        // Over serial the switch waits 10 ms past the answer, so the answer leaves at the old
        // speed. Over USB only the stored code changes.
        if (port == Port::Serial) {
            if (faults_.refuseBaudSwitch && kBaudRates[static_cast<std::size_t>(code)] != serialBaud_)
                return errorText(ErrRefused);
            baudSwitchTo_ = kBaudRates[static_cast<std::size_t>(code)];
            baudSwitchAtUs_ = answerDueUs + 10 * kMs;   // once the answer is out
        }
        values_[key] = value;
        return "OK";
    }
    if (key == "HALEXT.FLOAT") {
        halext_[static_cast<std::size_t>(values_["HALEXT.INDEX"])] = value;
        return "OK";
    }
    if (key == "XFER.ENABLE") {
        const bool on = value != 0;
        // Records go to the port that turned transfer on; enabling again while on keeps that port.
        // Disabling drops queued records and counts an unacknowledged one as lost by stopping.
        if (on && !xferEnabled_)
            xferPort_ = port;
        if (!on) {
            queue_.clear();
            loseRecordInFlight(lostStopped_);
        }
        xferEnabled_ = on;
        return "OK";
    }
    if (key == "XFER.ACK") {
        // Only the current sequence number, while a record is in flight, counts; stale or repeated
        // acknowledgements are accepted silently.
        if (outstanding_ && static_cast<int>(value) == seq_) {
            outstanding_ = false;
            ++recordsAcked_;
            if (current_.kind == 1)
                ++spectraAcked_;
        }
        return "OK";
    }
    if (key == "MONITOR.CLEAR") {
        // Resets the event count; MONITOR.CLEAR itself is not stored.
        values_["MONITOR.EVENTS"] = 0;
        return "OK";
    }
    // Any other name is stored as given and reads back unchanged.
    values_[key] = value;
    return "OK";
}

std::string Unit::writeText(const HopDef& d, const std::string& text)
{
    std::string t = text;
    // A positive maximum caps the text length; longer texts are cut rather than refused.
    if (d.maximum > 0 && t.size() > static_cast<std::size_t>(d.maximum))
        t.resize(static_cast<std::size_t>(d.maximum));
    texts_[upper(d.name)] = t;
    return "OK";
}

// Keeps output ordered by due time, inserting after chunks with an equal time so they keep arrival
// order. While the bytes waiting exceed outputLimit, data chunks are removed oldest first, which
// can include the new one. Answers are never removed, so answers alone can exceed the limit.
void Unit::queueOutput(Port port, std::uint64_t dueUs, std::vector<std::uint8_t> bytes, bool data)
{
    Link& link = links_[static_cast<int>(port)];
    auto& out = link.out;
    auto at = out.end();
    while (at != out.begin() && std::prev(at)->dueUs > dueUs)
        --at;
    link.waiting += bytes.size();
    out.insert(at, Chunk{dueUs, std::move(bytes), data});
    // A host that does not read: the oldest data packets give way. A record
    // dropped here was not acknowledged and is sent again.
    for (auto it = out.begin(); link.waiting > options_.outputLimit && it != out.end();) {
        if (!it->data) {
            ++it;
            continue;
        }
        link.waiting -= it->bytes.size();
        it = out.erase(it);
        ++outputDropped_;
    }
}

void Unit::answer(Port port, const std::string& text, std::uint64_t dueUs)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back('\r');
    queueOutput(port, dueUs, std::move(bytes), false);
}

void Unit::advance(std::uint64_t nowUs)
{
    // A due unplug is handled even while the unit is away; nothing else runs off the bus.
    if (unplugAtUs_ && nowUs >= unplugAtUs_) {
        unplugAtUs_ = 0;
        ++unplugs_;
        // An unplugForMs of 0 or less stays away until replug(). With repeat and a finite stay,
        // the next unplug is set unplugAfterMs after return: after 500 ms for 200 ms means away at
        // 500, back at 700 and next at 1200.
        leaveBus(nowUs, faults_.unplugForMs > 0 ? static_cast<std::uint64_t>(faults_.unplugForMs) * kMs : kForever);
        if (faults_.repeat && faults_.unplugForMs > 0)
            unplugAtUs_ = awayUntilUs_ + static_cast<std::uint64_t>(std::max(faults_.unplugAfterMs, 0)) * kMs;
        loseRecordInFlight(lostUnplugged_);   // lost on the way, with its acknowledgement
    }
    if (!present(nowUs))
        return;
    if (baudSwitchAtUs_ && nowUs >= baudSwitchAtUs_) {
        baudSwitchAtUs_ = 0;
        serialBaud_ = baudSwitchTo_;
    }
    if (restartAtUs_ && nowUs >= restartAtUs_) {
        // The unit is away for one second and boots as of its return, so uptime counts from then;
        // non-volatile values are kept.
        leaveBus(nowUs, kRestartAwayUs);
        boot(nowUs + kRestartAwayUs, false);
        return;
    }
    if (modeChangeAtUs_ && nowUs >= modeChangeAtUs_) {
        // The mode-change program takes its argument from HALEXT slot 0 (the new
        // mode - 1), keeps the new mode for the next start and reports in slot 1.
        modeChangeAtUs_ = 0;
        // Slot 0 holding 1 requests mode 2. Any result other than 1 or 2 reports −1 and leaves the
        // staged mode unchanged.
        const long requested = std::lround(halext_[0]) + 1;
        if (requested == 1 || requested == 2) {
            stagedMode_ = static_cast<int>(requested);
            halext_[1] = 1;
        } else {
            halext_[1] = -1;
        }
        // Mode-change programs are stopped, and streaming is turned off as with XFER.ENABLE 0.
        for (int p = 1; p <= Processes::Count; ++p)
            if (processes_.program(p) == ProgModeChange)
                processes_.stop(p);
        xferEnabled_ = false;
        queue_.clear();
        loseRecordInFlight(lostStopped_);
        leaveBus(nowUs, kModeChangeAwayUs);   // the USB link re-enumerates
        return;
    }
    streamRecords(nowUs);
}

void Unit::streamRecords(std::uint64_t nowUs)
{
    std::vector<Record> fresh;
    // The instrument runs on time since boot even with transfer off, so its state keeps moving;
    // records made while transfer is off are discarded.
    instrument_->run(nowUs - bootUs_, fresh);
    if (!xferEnabled_)
        return;
    for (Record& r : fresh) {
        // A live record (a new capture, a spectrum) replaces a waiting one of its
        // sort, so the host always gets the latest; answers to window requests wait.
        const auto live = [](const Record& x) { return x.kind != 0 || (x.payload.size() > 2 && x.payload[2] != 0); };
        const auto older = std::find_if(queue_.begin(), queue_.end(), [&](const Record& q) {
            return live(r) && live(q) && q.kind == r.kind;
        });
        if (older != queue_.end()) {
            queue_.erase(older);
            ++dropped_;
        }
        queue_.push_back(std::move(r));
        // The queue holds at most kRecordQueue records and loses the oldest beyond that.
        if (queue_.size() > kRecordQueue) {
            queue_.pop_front();
            ++dropped_;
        }
    }
    // Records wait in the queue while the transfer port is detached.
    if (!links_[static_cast<int>(xferPort_)].attached)
        return;
    if (outstanding_) {
        const std::uint64_t timeoutUs = static_cast<std::uint64_t>(values_["XFER.TIMEOUT"]) * kMs;
        // With a 2000 ms timeout and passes at each due time, a record sent at 0 is resent at 2, 4
        // and 6 s. It is given up at 8 s, and the next one goes out in that same pass.
        if (nowUs - sentAtUs_ < timeoutUs)
            return;
        if (resendCount_ >= kMaxResends) {
            if (currentOdd_)
                ++givenUpOdd_;
            loseRecordInFlight(givenUp_);   // never acknowledged: given up
            ++dropped_;
        } else {
            ++resendCount_;
            ++resends_;
            sendRecord(nowUs);
            return;
        }
    }
    if (queue_.empty())
        return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // The odd-record fault pads this many records with one zero byte each, counting down as
    // records are sent; resends reuse the padded payload.
    currentOdd_ = faults_.oddRecords > 0;
    if (currentOdd_) {
        --faults_.oddRecords;
        current_.payload.push_back(0);
    }
    seq_ = static_cast<std::uint8_t>(seq_ + 1);
    outstanding_ = true;
    resendCount_ = 0;
    ++recordsSent_;
    sendRecord(nowUs);

    // Every textPacketEvery-th record is followed by one text packet, queued as data so it can be
    // dropped for space.
    if (options_.textPacketEvery > 0 && recordsSent_ % options_.textPacketEvery == 0) {
        // A status line for the unit's own display; hosts read and drop it. The
        // byte after SI is data, here an ETX that must not end the packet.
        const std::string text = "STATUS LINE=IDLE T=31.5";
        std::vector<std::uint8_t> p{ESC, 2};
        p.insert(p.end(), text.begin(), text.end());
        p.insert(p.end(), {SI, ETX, ETX});
        queueOutput(xferPort_, nowUs, std::move(p), true);
        ++textPackets_;
    }
}

void Unit::sendRecord(std::uint64_t nowUs)
{
    std::vector<std::uint8_t> bytes;
    // Every garbageEvery-th transmission, resends included, is preceded by four bytes outside any
    // packet.
    if (faults_.garbageEvery > 0 && ++packetsSinceGarbage_ % faults_.garbageEvery == 0)
        bytes = {'#', 0x7F, '~', 0xA5};
    // The length counts the payload plus the sequence and kind bytes, low byte first: a 1037-byte
    // payload gives 1039, sent as 0x0F 0x04.
    const std::size_t n = current_.payload.size() + 2;
    bytes.insert(bytes.end(), {ESC, 255, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8),
                               seq_, current_.kind});
    bytes.insert(bytes.end(), current_.payload.begin(), current_.payload.end());
    queueOutput(xferPort_, nowUs, std::move(bytes), true);
    // The resend timer runs from queueing, not from when the host takes the bytes.
    sentAtUs_ = nowUs;
}

void Unit::loseRecordInFlight(long& lost)
{
    // Counts only while a record is outstanding, so calling this twice in a row counts once.
    if (!outstanding_)
        return;
    outstanding_ = false;
    ++lost;
}

std::vector<std::uint8_t> Unit::takeOutput(Port port, std::uint64_t nowUs)
{
    std::vector<std::uint8_t> bytes;
    Link& link = links_[static_cast<int>(port)];
    // Output is sorted by due time, so draining stops at the first chunk not yet due.
    while (!link.out.empty() && link.out.front().dueUs <= nowUs) {
        bytes.insert(bytes.end(), link.out.front().bytes.begin(), link.out.front().bytes.end());
        link.waiting -= link.out.front().bytes.size();
        link.out.pop_front();
    }
    return bytes;
}

std::size_t Unit::waiting(Port port) const
{
    return links_[static_cast<int>(port)].waiting;
}

bool Unit::outputFull(Port port) const
{
    return waiting(port) >= options_.outputLimit;
}

std::uint64_t Unit::nextEventUs(std::uint64_t nowUs) const
{
    // Wakes at least every 10 ms so instrument time and streaming keep moving, and sooner for due
    // output, scheduled events or a finite away time's end. The result is never earlier than now.
    std::uint64_t next = nowUs + 10 * kMs;
    for (const Link& l : links_)
        if (!l.out.empty())
            next = std::min(next, l.out.front().dueUs);
    for (std::uint64_t t : {restartAtUs_, modeChangeAtUs_, baudSwitchAtUs_, unplugAtUs_})
        if (t)
            next = std::min(next, t);
    if (awayUntilUs_ > nowUs && awayUntilUs_ != kForever)
        next = std::min(next, awayUntilUs_);
    return std::max(next, nowUs);
}

UnitStats Unit::stats() const
{
    UnitStats s;
    s.mode = mode_;
    s.bootCount = bootCount_;
    s.xferEnabled = xferEnabled_;
    s.serialBaud = serialBaud_;
    s.commands = commands_;
    s.recordsSent = recordsSent_;
    s.recordsAcked = recordsAcked_;
    s.spectraAcked = spectraAcked_;
    s.resends = resends_;
    s.dropped = dropped_;
    s.textPackets = textPackets_;
    s.outputDropped = outputDropped_;
    s.usbConnections = usbConnections_;
    s.unplugs = unplugs_;
    s.givenUp = givenUp_;
    s.givenUpOdd = givenUpOdd_;
    s.lostUnplugged = lostUnplugged_;
    s.lostStopped = lostStopped_;
    s.inFlight = outstanding_ ? 1 : 0;
    return s;
}

} // namespace nksim
