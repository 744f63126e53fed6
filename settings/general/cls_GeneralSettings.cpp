/*
 * Implements the general settings: it links the views, keeps them in step with each change, pushes
 * the input filters to the unit and keeps the value the unit reads back, polls clipping, and reads
 * the unit's software ID. Each filter setter stores the unit's answer only after the exchange
 * succeeds, then updates the linked windows' filter indicator and the filter dialog. A failed
 * exchange leaves the member and the views unchanged, with the message in lastError_. Every view
 * pointer is optional and checked before each call.
 */
#include "cls_GeneralSettings.h"

#include "lMisc.h"

#include <algorithm>
#include <cmath>

// A window of Kind::Other is ignored, and linking a second scope window replaces the first.
void cls_GeneralSettings::LinkForm(bw::InstrumentView* window)
{
    if (!window)
        return;
    if (window->kind() == bw::InstrumentView::Kind::Scope)
        scopeWindow_ = window;
    else if (window->kind() == bw::InstrumentView::Kind::Spectrum)
        spectrumWindow_ = window;
}

// A window that is not the linked one, or null, changes nothing, so a stale unlink cannot drop
// another window.
void cls_GeneralSettings::UnlinkForm(bw::InstrumentView* window)
{
    if (window && window == scopeWindow_)
        scopeWindow_ = nullptr;
    if (window && window == spectrumWindow_)
        spectrumWindow_ = nullptr;
}

void cls_GeneralSettings::setColour(std::int32_t& member, std::int32_t colour)
{
    member = colour;
    // The colours are shared, so every change repaints both linked windows.
    eachWindow([](bw::InstrumentView* w) { w->RefreshScopeColours(); });
}

// ---- filters ------------------------------------------------------------------------------

bool cls_GeneralSettings::filterExchange(bw::HopGroup& group, double offlineValue, double& readBack)
{
    // When offline, the requested value counts as read back, so SetFilt_BWType still stores the
    // type and shows it.
    if (!bw::isConnected(comm_)) {
        readBack = offlineValue;
        return true;
    }
    if (!group.send(comm_, lastError_))
        return false;
    // SetFilt_BWType makes the last entry the Filter.BWType read, so this is the type the unit
    // kept.
    readBack = group.number(group.size() - 1);
    return true;
}

void cls_GeneralSettings::showFilterEnabled()
{
    // The indicator stays on while any of the three filters is on.
    const bool on = IsFilterEnabled();
    eachWindow([on](bw::InstrumentView* w) { w->IsFilterEnabled(on); });
}

void cls_GeneralSettings::SetFilt_60_Enabled(bool on)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Filter.Reject60"), on ? 1 : 0, v, lastError_))
        return;
    // The member takes what the unit reports, not what was asked, so a refused change keeps
    // showing the real state.
    filt60_ = v != 0;
    showFilterEnabled();
    if (filterDialog_)
        filterDialog_->Filt_60_Enabled(filt60_);
}

void cls_GeneralSettings::SetFilt_50_Enabled(bool on)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Filter.Reject50"), on ? 1 : 0, v, lastError_))
        return;
    filt50_ = v != 0;
    showFilterEnabled();
    if (filterDialog_)
        filterDialog_->Filt_50_Enabled(filt50_);
}

void cls_GeneralSettings::SetFilt_BW_Enabled(bool on)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Filter.BWLimit"), on ? 1 : 0, v, lastError_))
        return;
    filtBW_ = v != 0;
    showFilterEnabled();
    if (filterDialog_)
        filterDialog_->Filt_BW_Enabled(filtBW_);
}

int cls_GeneralSettings::Filt_BWType()
{
    if (filterDialog_)
        filterDialog_->Filt_BW_Type(filtType_);
    return filtType_;
}

void cls_GeneralSettings::SetFilt_BWType(int type)
{
    // The type travels with both frequencies, so the unit never keeps stale corners.
    bw::HopGroup group;
    // The type and both stored corners go out in one group, in that order, and the read of the
    // type comes last.
    group.set(QStringLiteral("Filter.BWType"), type)
        .set(QStringLiteral("Filter.BWHighF"), filtHighF_)
        .set(QStringLiteral("Filter.BWLowF"), filtLowF_)
        .get(QStringLiteral("Filter.BWType"));
    double v = 0;
    if (!filterExchange(group, type, v))
        return;
    // The read-back is rounded to the nearest integer, e.g. 3.0 gives 3.
    filtType_ = static_cast<int>(std::lrint(v));
    if (filterDialog_)
        filterDialog_->Filt_BW_Type(filtType_);
}

void cls_GeneralSettings::SetFilt_BW_HighF(double hz)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Filter.BWHighF"), hz, v, lastError_))
        return;
    // The frequencies do not change whether a filter is on, so the window indicators are not
    // refreshed here.
    filtHighF_ = v;
    if (filterDialog_)
        filterDialog_->Filt_BW_HighFreq(filtHighF_);
}

void cls_GeneralSettings::SetFilt_BW_LowF(double hz)
{
    double v = 0;
    if (!bw::writeReadBack(comm_, QStringLiteral("Filter.BWLowF"), hz, v, lastError_))
        return;
    filtLowF_ = v;
    if (filterDialog_)
        filterDialog_->Filt_BW_LowFreq(filtLowF_);
}

// ---- preferences ----------------------------------------------------------------------------

void cls_GeneralSettings::SetBMPExportMode(int mode)
{
    // Preferences are not sent to the unit; they are stored and shown in the dialog.
    bmpExportMode_ = mode;
    if (preferences_)
        preferences_->BMPExportMode(mode);
}

void cls_GeneralSettings::SetBMPCustomWidth(int pixels)
{
    // E.g. 2000 is stored as 1024 and 320 as 640; the dialog shows the clamped value.
    bmpCustomWidth_ = std::clamp(pixels, 640, 1024);
    if (preferences_)
        preferences_->BMPCustomWidth(bmpCustomWidth_);
}

void cls_GeneralSettings::SetBMPCustomHeight(int pixels)
{
    bmpCustomHeight_ = std::clamp(pixels, 480, 1024);
    if (preferences_)
        preferences_->BMPCustomHeight(bmpCustomHeight_);
}

void cls_GeneralSettings::SetConnectToSerial(bool on)
{
    connectToSerial_ = on;
    if (preferences_)
        preferences_->ConnectToSerial(on);
}

void cls_GeneralSettings::SetConnectSerial(const QString& serial)
{
    connectSerial_ = serial;
    if (preferences_)
        preferences_->ConnectSerial(serial);
}

void cls_GeneralSettings::SetAlwaysLaunchDSO(bool on)
{
    alwaysLaunchDSO_ = on;
    if (preferences_)
        preferences_->AlwaysLaunchDSO(on);
}

void cls_GeneralSettings::SetAlwaysLaunchAna(bool on)
{
    alwaysLaunchAna_ = on;
    if (preferences_)
        preferences_->AlwaysLaunchAna(on);
}

void cls_GeneralSettings::SetAutoPreviewImage(bool on)
{
    autoPreviewImage_ = on;
    if (preferences_)
        preferences_->AutoPreviewImage(on);
}

void cls_GeneralSettings::SetUseDocking(bool docked)
{
    useDocking_ = docked;
    if (mainWindow_)
        mainWindow_->UseDocking(docked);
}

// ---- unit ---------------------------------------------------------------------------------------

void cls_GeneralSettings::UpdateKelmWithSettings()
{
    // The stored values are resent in this order, and each setter replaces its member with the
    // unit's answer. SetFilt_BWType sends the stored corners before the separate high and low
    // writes.
    SetFilt_50_Enabled(filt50_);
    SetFilt_60_Enabled(filt60_);
    SetFilt_BW_Enabled(filtBW_);
    SetFilt_BWType(filtType_);
    SetFilt_BW_HighF(filtHighF_);
    SetFilt_BW_LowF(filtLowF_);
    eachWindow([](bw::InstrumentView* w) { w->RefreshScopeColours(); });
}

void cls_GeneralSettings::UpdateTick()
{
    bw::HopGroup group;
    // On a failed read, isClipping_ and the windows keep their last state.
    group.get(QStringLiteral("Inst.Clip"));
    if (!group.send(comm_, lastError_))
        return;
    isClipping_ = group.number(0) != 0;
    const bool clipping = isClipping_;
    eachWindow([clipping](bw::InstrumentView* w) { w->IsClipping(clipping); });
}

bool cls_GeneralSettings::GetDeviceSoftwareVersion(QString& version, int& mode)
{
    // Clears both outputs so that a caller never sees values left from an earlier call.
    if (!bw::isConnected(comm_)) {
        version.clear();
        mode = -1;
        return false;
    }
    bw::HopGroup group;
    group.get(QStringLiteral("System.SoftID"));
    if (!group.send(comm_, lastError_))
        return false;
    const QString id = group.text(0);
    // Returns the text between the first open and the first close character. It is empty when
    // either is missing, when the close comes first, or when nothing lies between them, e.g.
    // "X[2.10](1)" gives "2.10" and "1".
    const auto between = [&id](QChar open, QChar close) {
        const qsizetype a = id.indexOf(open);
        const qsizetype b = id.indexOf(close);
        return a >= 0 && b > a + 1 ? id.mid(a + 1, b - a - 1) : QString();
    };
    version = between(QLatin1Char('['), QLatin1Char(']'));
    if (version.isEmpty())
        return false;
    const QString modeText = between(QLatin1Char('('), QLatin1Char(')'));
    // Here version already holds text while false is returned and mode is unchanged.
    if (modeText.isEmpty())
        return false;
    // The mode text is read by the leading-number rule.
    mode = lMisc_ValInt(modeText);
    return true;
}
