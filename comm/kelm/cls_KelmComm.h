#pragma once
// The communication object: finds an NK-4630 on USB and brings it up, offers the
// instruments one HOP-group exchange for all their unit traffic, runs the two
// periodic ticks (400 ms: take the data records off the channel and route them;
// 150 ms: let the instruments poll their state), acknowledges the records it
// takes, and restarts and releases the unit when the connection ends.

#include "KelmClients.h"
#include "KelmStatusView.h"
#include "UnitLink.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QTimer;

class cls_KelmComm : public bw::UnitLink {
public:
    static constexpr int kBackgroundIntervalMs = 400;
    static constexpr int kSystemUpdateIntervalMs = 150;

    // Creates the two timers; they run from here on.
    cls_KelmComm();
    ~cls_KelmComm() override;
    cls_KelmComm(const cls_KelmComm&) = delete;
    cls_KelmComm& operator=(const cls_KelmComm&) = delete;

    // Connects to the first suitable unit on USB (or to `serial` when given),
    // brings it into mode 2, enables its data records and pushes every model's
    // settings. False with a message in errText when no unit could be connected.
    bool InitializeComm(QString& errText, const QString& serial = {});
    bool IsConnected() const override { return channelId_ > 0 && connected_; }
    // Restarts the unit and closes the channel.
    void TerminateCOMM();

    // The models register here (the oscilloscope, the spectrum analyzer, the
    // general settings); true when a model was given.
    bool LinkClass(bw::ScopeRecordReceiver* scope);
    bool LinkClass(bw::SpectrumRecordReceiver* analyzer);
    bool LinkClass(bw::ConnectionClient* settings);
    // Drops the oscilloscope and spectrum links.
    void UnLinkClasses();
    void LinkStatusView(bw::KelmStatusView* view) { statusView_ = view; }

    bool SendHOPGroup(const QStringList& names, const QList<bool>& isSet, QVariantList& values,
                      QString& errString) override;
    void AckPacket(std::uint8_t seqNum);

    // Fields of the unit's device information; an output without its line keeps
    // what the caller passed.
    void GetUnitInfo(QString& name, QString& serial, QString& uid, QString& vrsSoft, QString& vrsHard,
                     QString& optSoft, QString& optHard, QString& devType, QString& mode) const;
    QString GetCommErrorLog() const;
    QString GetCommTrace() const;

    void PauseUpdateTimer();
    void ResumeUpdateTimer();
    bool UpdateTimersActive() const;

    // The two tick handlers (run by the timers; callable directly).
    void BackgroundTick();
    void SystemUpdateTick();

    std::int32_t ChannelID() const { return channelId_; }
    // The decoded samples of the last scope record.
    const std::vector<double>& SampleBuffer() const { return samples_; }

private:
    void pushAllSettings();
    // Reads and routes the waiting packets; false when a length check stopped the tick.
    bool routePacket(const QByteArray& payload, std::uint8_t& lastSeq);

    std::int32_t channelId_ = 0;
    bool connected_ = false;
    bw::ScopeRecordReceiver* dso_ = nullptr;
    bw::SpectrumRecordReceiver* analyzer_ = nullptr;
    bw::ConnectionClient* settings_ = nullptr;
    bw::KelmStatusView* statusView_ = nullptr;
    std::unique_ptr<QTimer> backgroundTimer_;
    std::unique_ptr<QTimer> systemUpdateTimer_;
    bool inTick_ = false;
    std::vector<double> samples_ = std::vector<double>(1, 0.0);
};
