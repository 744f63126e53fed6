#pragma once
// The settings that belong to no single instrument: the unit's input filters
// (pushed to the unit with read-back), the display colours shared by both
// instrument windows, image-export size, connection and launch preferences, last
// folders and the docking preference. Polls the unit's clipping indicator and
// persists itself in the GEN_SETTINGS section.

#include "FilterDialogView.h"
#include "InstrumentView.h"
#include "KelmClients.h"
#include "MainWindowView.h"
#include "PreferencesView.h"
#include "UnitLink.h"

#include <QString>

#include <cstdint>

class fil_CfgFile;

class cls_GeneralSettings : public bw::ConnectionClient {
public:
    // RGB colour values: red + 256 x green + 65536 x blue.
    static constexpr std::int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

    // ---- links ----
    void LinkCommObject(bw::UnitLink* comm) { comm_ = comm; }
    void UnlinkCommObject() { comm_ = nullptr; }
    // Keeps the window when it is the oscilloscope or spectrum-analyzer window.
    void LinkForm(bw::InstrumentView* window);
    // Drops the window only when it is the linked one.
    void UnlinkForm(bw::InstrumentView* window);
    void LinkFilterDialog(bw::FilterDialogView* dialog) { filterDialog_ = dialog; }
    void LinkPreferences(bw::PreferencesView* dialog) { preferences_ = dialog; }
    void LinkMainWindow(bw::MainWindowView* window) { mainWindow_ = window; }

    // ---- colours ----
    std::int32_t GlassColour() const { return glassColour_; }
    void SetGlassColour(std::int32_t colour) { setColour(glassColour_, colour); }
    std::int32_t GridColour() const { return gridColour_; }
    void SetGridColour(std::int32_t colour) { setColour(gridColour_, colour); }
    std::int32_t TraceColour() const { return traceColour_; }
    void SetTraceColour(std::int32_t colour) { setColour(traceColour_, colour); }
    std::int32_t ScaleColour() const { return scaleColour_; }
    void SetScaleColour(std::int32_t colour) { setColour(scaleColour_, colour); }
    std::int32_t ScaleTextColour() const { return scaleTextColour_; }
    void SetScaleTextColour(std::int32_t colour) { setColour(scaleTextColour_, colour); }
    std::int32_t BorderColour() const { return borderColour_; }
    void SetBorderColour(std::int32_t colour) { setColour(borderColour_, colour); }

    // ---- filters (unit-backed) ----
    bool Filt_60_Enabled() const { return filt60_; }
    void SetFilt_60_Enabled(bool on);
    bool Filt_50_Enabled() const { return filt50_; }
    void SetFilt_50_Enabled(bool on);
    bool Filt_BW_Enabled() const { return filtBW_; }
    void SetFilt_BW_Enabled(bool on);
    // Reading the type also shows it in the filter dialog.
    int Filt_BWType();
    void SetFilt_BWType(int type);
    double Filt_BW_HighF() const { return filtHighF_; }
    void SetFilt_BW_HighF(double hz);
    double Filt_BW_LowF() const { return filtLowF_; }
    void SetFilt_BW_LowF(double hz);
    bool IsFilterEnabled() const { return filt60_ || filt50_ || filtBW_; }

    // ---- preferences ----
    int BMPExportMode() const { return bmpExportMode_; }
    void SetBMPExportMode(int mode);
    int BMPCustomWidth() const { return bmpCustomWidth_; }
    void SetBMPCustomWidth(int pixels);   // clamped to 640..1024
    int BMPCustomHeight() const { return bmpCustomHeight_; }
    void SetBMPCustomHeight(int pixels);  // clamped to 480..1024
    bool ConnectToSerial() const override { return connectToSerial_; }
    void SetConnectToSerial(bool on);
    QString ConnectSerial() const override { return connectSerial_; }
    void SetConnectSerial(const QString& serial);
    bool AlwaysLaunchDSO() const { return alwaysLaunchDSO_; }
    void SetAlwaysLaunchDSO(bool on);
    bool AlwaysLaunchAna() const { return alwaysLaunchAna_; }
    void SetAlwaysLaunchAna(bool on);
    bool AutoPreviewImage() const { return autoPreviewImage_; }
    void SetAutoPreviewImage(bool on);
    QString LastSavePath() const { return lastSavePath_; }
    void SetLastSavePath(const QString& path) { lastSavePath_ = path; }
    QString LastCfgPath() const { return lastCfgPath_; }
    void SetLastCfgPath(const QString& path) { lastCfgPath_ = path; }
    bool UseDocking() const { return useDocking_; }
    void SetUseDocking(bool docked);
    bool IsClipping() const { return isClipping_; }
    void SetIsClipping(bool clipping) { isClipping_ = clipping; }

    // The maker's web site as the update check uses it: versions.txt is fetched
    // from it and the product pages lie below it. Key UpdateSite of the section,
    // read when present (a distributor or a test points it elsewhere) and never
    // written, so a file without it keeps the address in use.
    static constexpr const char* kDefaultUpdateSite = "https://www.example.com/nk4630/";
    QString UpdateSiteAddress() const { return updateSite_; }
    void SetUpdateSiteAddress(const QString& address) { updateSite_ = address; }

    // ---- unit ----
    void UpdateKelmWithSettings() override;
    void UpdateTick() override;
    // The unit's software version (between "[" and "]") and mode (between "(" and
    // ")") from System.SoftID. False when not connected or not readable.
    bool GetDeviceSoftwareVersion(QString& version, int& mode);

    // ---- persistence ----
    void InitSettings(fil_CfgFile* file, const QString& section);
    void SaveSettings(fil_CfgFile* file, const QString& section) const;

    QString LastError() const { return lastError_; }

private:
    void setColour(std::int32_t& member, std::int32_t colour);
    // Sends a filter group whose last entry reads the value back. Offline: true,
    // nothing sent, readBack = offlineValue. A failed group: false.
    bool filterExchange(bw::HopGroup& group, double offlineValue, double& readBack);
    void showFilterEnabled();
    template <typename F> void eachWindow(F f) const
    {
        if (scopeWindow_)
            f(scopeWindow_);
        if (spectrumWindow_)
            f(spectrumWindow_);
    }

    bw::UnitLink* comm_ = nullptr;
    bw::InstrumentView* scopeWindow_ = nullptr;
    bw::InstrumentView* spectrumWindow_ = nullptr;
    bw::FilterDialogView* filterDialog_ = nullptr;
    bw::PreferencesView* preferences_ = nullptr;
    bw::MainWindowView* mainWindow_ = nullptr;

    std::int32_t glassColour_ = rgb(63, 63, 63);
    std::int32_t gridColour_ = rgb(127, 127, 127);
    std::int32_t traceColour_ = rgb(0, 255, 0);
    std::int32_t scaleColour_ = rgb(127, 127, 127);
    std::int32_t scaleTextColour_ = rgb(207, 207, 207);
    std::int32_t borderColour_ = rgb(0, 64, 128);
    bool filt60_ = false;
    bool filt50_ = false;
    bool filtBW_ = false;
    int filtType_ = 1;
    double filtHighF_ = 1000;
    double filtLowF_ = 1000;
    int bmpExportMode_ = 3;
    int bmpCustomWidth_ = 1024;
    int bmpCustomHeight_ = 768;
    bool connectToSerial_ = false;
    QString connectSerial_ = QStringLiteral("SN110000");
    bool alwaysLaunchDSO_ = true;
    bool alwaysLaunchAna_ = true;
    bool autoPreviewImage_ = true;
    QString lastSavePath_;
    QString lastCfgPath_;
    bool useDocking_ = true;
    bool isClipping_ = false;
    QString updateSite_ = QString::fromLatin1(kDefaultUpdateSite);
    QString lastError_;
};
