/*
 * Drives one USB channel to an NK-4630 through the Hwc_ calls. InitializeComm picks, opens and
 * prepares a unit, and IsConnected gates all later traffic. Two timers run BackgroundTick and
 * SystemUpdateTick. BackgroundTick drains binary async packets, decodes them through routePacket
 * and acknowledges each sequence number. SystemUpdateTick lets the linked models poll, through
 * SendHOPGroup or otherwise. The shared inTick_ flag keeps the ticks from nesting, and a failed
 * HOP group clears connected_, which halts the background tick until InitializeComm runs again.
 */
#include "cls_KelmComm.h"

#include "Hwc.h"
#include "KelmRecords.h"
#include "UiService.h"
#include "lMisc.h"

#include <QTimer>

namespace {

constexpr std::int32_t kAsyncPacketType = 255;
constexpr int kConnectedTimeoutMs = 2000;
constexpr int kConnectedFlushDelayMs = 2000;
constexpr int kUnitMode = 2;

const QString kCrLf = QStringLiteral("\r\n");

// The value of `key` in a text of KEY=value lines: nullopt-like `found` false
// when there is no such line.
QString infoValue(const QString& info, const QString& key, bool& found)
{
    found = false;
    // Lines are split on LF with CR stripped. A line holding more than one '=' splits into more
    // than two parts and is skipped. The first matching line wins, so "MODE=2\r\nMODE=3" yields
    // "2".
    for (QString line : info.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() == 2 && parts[0] == key) {
            found = true;
            return parts[1];
        }
    }
    return {};
}

} // namespace

cls_KelmComm::cls_KelmComm()
    : backgroundTimer_(std::make_unique<QTimer>()), systemUpdateTimer_(std::make_unique<QTimer>())
{
    backgroundTimer_->setInterval(kBackgroundIntervalMs);
    systemUpdateTimer_->setInterval(kSystemUpdateIntervalMs);
    // The lambdas capture this. The timers are owned through unique_ptr, so they live no longer
    // than the object.
    QObject::connect(backgroundTimer_.get(), &QTimer::timeout, [this] { BackgroundTick(); });
    QObject::connect(systemUpdateTimer_.get(), &QTimer::timeout, [this] { SystemUpdateTick(); });
    // The ticks run from construction on. Until a unit is connected, BackgroundTick returns at
    // once, while SystemUpdateTick still calls every linked model.
    ResumeUpdateTimer();
}

cls_KelmComm::~cls_KelmComm() = default;

bool cls_KelmComm::LinkClass(bw::ScopeRecordReceiver* dso)
{
    dso_ = dso;
    return dso != nullptr;
}

bool cls_KelmComm::LinkClass(bw::SpectrumRecordReceiver* analyzer)
{
    analyzer_ = analyzer;
    return analyzer != nullptr;
}

bool cls_KelmComm::LinkClass(bw::ConnectionClient* settings)
{
    settings_ = settings;
    return settings != nullptr;
}

void cls_KelmComm::UnLinkClasses()
{
    // settings_ stays linked, so the general settings keep receiving ticks and setting pushes.
    dso_ = nullptr;
    analyzer_ = nullptr;
}

// ---- connection -----------------------------------------------------------------------------

bool cls_KelmComm::InitializeComm(QString& errText, const QString& serial)
{
    // An earlier open channel is closed before the search starts over.
    connected_ = false;
    if (channelId_ > 0) {
        Hwc_ChannelClose(channelId_);
        channelId_ = 0;
    }

    std::int32_t count = 0;
    QStringList descriptions, serials;
    QString listError;
    // Like every return path here, a listing failure still pushes all settings, so the models
    // refresh whether or not a unit came up.
    if (!Hwc_LinkUsbListDevices(count, descriptions, serials, listError)) {
        errText = listError;
        pushAllSettings();
        return false;
    }

    // Candidates pass three filters in turn: the serial must contain SN11, must equal the
    // preferred serial when the settings demand it, and must equal `serial` when one is given.
    const bool onlyPreferred = settings_ && settings_->ConnectToSerial();
    const QString preferred = settings_ ? settings_->ConnectSerial() : QString();
    for (std::int32_t i = 0; i < count && i < serials.size(); ++i) {
        const QString sn = serials[i];
        if (!sn.contains(QStringLiteral("SN11")) || (onlyPreferred && sn != preferred)
            || (!serial.isEmpty() && sn != serial))
            continue;

        // The short receive timeout and flush delay apply only while opening and initialising.
        // Once the unit answers, both are raised to 2000 ms.
        const QString settings = QStringLiteral("SERIAL=") + sn + kCrLf + QStringLiteral("RETRY=2") + kCrLf
                                 + QStringLiteral("RXTIMEOUT=500") + kCrLf + QStringLiteral("ALLOWASYNC=1") + kCrLf
                                 + QStringLiteral("FLUSHDELAY=250") + kCrLf;
        QString error;
        const std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_USB, settings, error);
        // A unit that cannot be opened or initialised is skipped in favour of the next candidate.
        // Failures after this point end the search instead.
        if (id == 0)
            continue;
        if (!Hwc_DeviceInitComm(id, error)) {
            Hwc_ChannelClose(id);
            continue;
        }
        // channelId_ is set before the mode checks. On the mode failures below, the id stays
        // recorded while connected_ remains false.
        channelId_ = id;
        Hwc_ChannelSetRxTimeout(id, kConnectedTimeoutMs);
        Hwc_ChannelSetFlushDelay(id, kConnectedFlushDelayMs);

        QString info;
        Hwc_DeviceInfo(id, info);
        bool found = false;
        const QString modeText = infoValue(info, QStringLiteral("MODE"), found);
        // A missing MODE line gives 0 and an empty value gives -1, so both fail the check below.
        const int mode = !found ? 0 : modeText.isEmpty() ? -1 : lMisc_ValInt(modeText);
        if (mode <= 0) {
            errText = QStringLiteral("Unable to read the mode from the NK-4630!");
            pushAllSettings();
            return false;
        }
        // Only a unit in another mode is switched. A linked status view shows progress meanwhile.
        if (mode != kUnitMode) {
            if (statusView_)
                statusView_->ShowStatus(QStringLiteral("Changing Device Mode"));
            QString modeError;
            if (!Hwc_DeviceSetMode(id, kUnitMode, modeError)) {
                errText = QStringLiteral("Unable to change device mode! (") + modeError + QStringLiteral(")");
                pushAllSettings();
                return false;
            }
        }

        // This is set first, so IsConnected already holds when transfers are enabled and the
        // models get their settings push.
        connected_ = true;
        Hwc_DeviceSetHop(id, QStringLiteral("Xfer.Enable"), 1, false); // the unit starts sending records
        pushAllSettings();
        return true;
    }

    // The message depends on whether the search was limited to the preferred serial.
    if (onlyPreferred)
        errText = QStringLiteral("The NK-4630 unit Serial# ") + preferred
                  + QStringLiteral(" could not be located on USB.") + kCrLf
                  + QStringLiteral("Please insure the unit is connected and powered on.") + kCrLf
                  + QStringLiteral("To connect to a different unit you must modify the connection settings in the "
                                   "File:Preferences menu");
    else
        errText = QStringLiteral("No NK-4630 units could be located on USB.") + kCrLf
                  + QStringLiteral("Please insure the unit is connected and powered on.");
    pushAllSettings();
    return false;
}

void cls_KelmComm::pushAllSettings()
{
    // The general settings go first, and the scope and analyzer are told to clear their traces.
    if (settings_)
        settings_->UpdateKelmWithSettings();
    if (dso_)
        dso_->UpdateKelmWithSettings(true);
    if (analyzer_)
        analyzer_->UpdateKelmWithSettings(true);
}

void cls_KelmComm::TerminateCOMM()
{
    // Nothing is sent without an open channel. Afterwards channelId_ is -1, which both this check
    // and IsConnected treat as closed.
    if (channelId_ <= 0)
        return;
    QString response;
    Hwc_ChannelSendText(channelId_, QStringLiteral(">HN11=1"), false, response, false); // the unit restarts
    Hwc_ChannelClose(channelId_);
    channelId_ = -1;
    connected_ = false;
}

// ---- HOP groups --------------------------------------------------------------------------------

bool cls_KelmComm::SendHOPGroup(const QStringList& names, const QList<bool>& isSet, QVariantList& values,
                                QString& errString)
{
    // When not connected, the call returns false without touching errString, unlike the
    // mismatched-lists case.
    if (!IsConnected())
        return false;
    // An empty group succeeds with no unit traffic.
    if (names.isEmpty())
        return true;
    if (isSet.size() != names.size() || values.size() != names.size()) {
        errString = QStringLiteral("Invalid bound of array arguments in  SendHOPGroup!");
        return false;
    }
    // Each entry is passed with a true final argument, and a single Hwc_DeviceHopRelease then
    // collects the results. Those results are matched to entries by index.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (isSet[i])
            Hwc_DeviceSetHop(channelId_, names[i], values[i], true);
        else
            Hwc_DeviceGetHop(values[i], channelId_, names[i], true);
    }
    QVariantList results;
    Hwc_DeviceHopRelease(channelId_, results, QString());

    bool open = false, active = false;
    QString status;
    Hwc_ChannelStatus(channelId_, open, active, status);
    // Success is judged from the channel's active flag. Reads then take their result by index, and
    // results.value yields an empty QVariant for a missing index.
    if (active) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (!isSet[i])
                values[i] = results.value(i);
        return true;
    }
    // A failed group drops the connection: IsConnected turns false, the background tick stops, and
    // later groups return false until InitializeComm succeeds.
    connected_ = false;
    const qsizetype at = status.indexOf(QStringLiteral("ERRORRESPONSE="));
    if (at < 0) {
        errString = QStringLiteral("Unable to get HOP error string ERRORRESPONSE");
    } else {
        // The text runs from the key up to the first CR, so "...ERRORRESPONSE=x\r\n" leaves
        // "ERRORRESPONSE=x".
        errString = status.mid(at);
        const qsizetype end = errString.indexOf(QLatin1Char('\r'));
        if (end >= 0)
            errString.truncate(end);
    }
    return false;
}

void cls_KelmComm::AckPacket(std::uint8_t seqNum)
{
    // One acknowledgement per packet, sent with a false final argument, unlike the grouped writes.
    Hwc_DeviceSetHop(channelId_, QStringLiteral("Xfer.Ack"), static_cast<double>(seqNum), false);
}

// ---- ticks -----------------------------------------------------------------------------------------

bool cls_KelmComm::routePacket(const QByteArray& payload, std::uint8_t& lastSeq)
{
    // A payload this short is not decoded and leaves lastSeq unchanged. The caller then
    // acknowledges the previous packet's number, or 0 if it comes first in the tick.
    if (payload.size() <= 3)
        return true; // acknowledged with the last sequence number seen
    lastSeq = static_cast<std::uint8_t>(payload[0]);
    const auto kind = static_cast<std::uint8_t>(payload[1]);
    // Byte 1 selects the record kind. Any other kind is neither delivered nor rejected, and it is
    // still acknowledged.
    if (kind == 0) {
        bw::ScopeRecord record;
        if (bw::DecodeScopeRecord(payload, record) == bw::RecordCheck::BadLength) {
            bw::ui::message(bw::kScopeLengthMessage);
            return false;
        }
        // The samples are stored even without a linked oscilloscope, for SampleBuffer.
        samples_ = record.volts;
        if (dso_)
            dso_->UpdateScopeSamples(samples_, record.decrate, record.isNewCapture, record.trigIdx, record.seqNum);
    } else if (kind == 1) {
        bw::SpectrumRecord record;
        const auto check = bw::DecodeSpectrumRecord(payload, record);
        if (check == bw::RecordCheck::BadLength) {
            bw::ui::message(bw::kSpectrumLengthMessage);
            return false;
        }
        // An Empty spectrum record is acknowledged but not delivered.
        if (check == bw::RecordCheck::Ok && analyzer_)
            analyzer_->NewWaveform(record.words, record.decrate, record.centerFreq, record.windowType,
                                   record.seqNum);
    }
    return true;
}

void cls_KelmComm::BackgroundTick()
{
    // A unit exchange may let events through while it waits: never run a tick inside another.
    if (!IsConnected() || inTick_)
        return;
    inTick_ = true;
    // After the scan, the count fixes how many packets this tick reads; later arrivals wait for
    // the next tick.
    Hwc_ChannelAsyncScan(channelId_);
    const std::int32_t waiting = Hwc_ChannelAsyncCount(channelId_);
    std::uint8_t lastSeq = 0;
    // IsConnected is rechecked for each packet, so a connection dropped during the loop stops the
    // reading.
    for (std::int32_t k = 0; k < waiting && IsConnected(); ++k) {
        std::int32_t type = 0, count = 0;
        QString text;
        QByteArray bytes;
        Hwc_ChannelAsyncRead(channelId_, type, text, count, bytes);
        if (type != kAsyncPacketType)
            continue; // text packets are dropped unacknowledged
        // Only the first count bytes of the buffer form the payload.
        if (!routePacket(bytes.left(count), lastSeq))
            break; // the packets behind it wait for the next tick
        AckPacket(lastSeq);
    }
    inTick_ = false;
}

void cls_KelmComm::SystemUpdateTick()
{
    // Because inTick_ is shared with BackgroundTick, a poll that falls due during packet handling
    // is skipped, not queued.
    if (inTick_)
        return;
    inTick_ = true;
    if (dso_)
        dso_->UpdateTick();
    if (analyzer_)
        analyzer_->UpdateTick();
    if (settings_)
        settings_->UpdateTick();
    inTick_ = false;
}

void cls_KelmComm::PauseUpdateTimer()
{
    backgroundTimer_->stop();
    systemUpdateTimer_->stop();
}

void cls_KelmComm::ResumeUpdateTimer()
{
    backgroundTimer_->start();
    systemUpdateTimer_->start();
}

bool cls_KelmComm::UpdateTimersActive() const
{
    // This is true only while both timers run, so stopping either one reports the ticks as
    // inactive.
    return backgroundTimer_->isActive() && systemUpdateTimer_->isActive();
}

// ---- unit information and logs -----------------------------------------------------------------------

void cls_KelmComm::GetUnitInfo(QString& name, QString& serial, QString& uid, QString& vrsSoft, QString& vrsHard,
                               QString& optSoft, QString& optHard, QString& devType, QString& mode) const
{
    QString info;
    Hwc_DeviceInfo(channelId_, info);
    const std::pair<const char*, QString*> fields[] = {
        {"TYPE", &devType}, {"NAME", &name},       {"SN", &serial},         {"UID", &uid},  {"VRSSOFT", &vrsSoft},
        {"VRSHARD", &vrsHard}, {"OPTSOFT", &optSoft}, {"OPTHARD", &optHard}, {"MODE", &mode}};
    // Each key is looked up separately in the whole info text, so the table's order does not
    // matter.
    for (const auto& [key, out] : fields) {
        bool found = false;
        const QString value = infoValue(info, QString::fromLatin1(key), found);
        if (found)
            *out = value;
    }
}

QString cls_KelmComm::GetCommErrorLog() const
{
    return Hwc_ChannelErrorLog(channelId_);
}

QString cls_KelmComm::GetCommTrace() const
{
    return Hwc_ChannelTraceLog(channelId_);
}
