#pragma once
// The program's four model objects and what the application object does with
// them as a whole: creates them, reads and collects their settings, links them
// to the communication object and cuts the links, connects and disconnects the
// unit, and writes and reads configuration files (settings and captured data of
// both instruments, the print settings text and the communication log).
//
// Qt Core only: the application object (cls_Main) owns one for the program's
// run, and tools build one to capture data from a unit without any window.

#include <QString>

#include <functional>
#include <memory>

class cls_DSO;
class cls_GeneralSettings;
class cls_KelmComm;
class cls_SpectAna;
class fil_CfgFile;

namespace bw {
class KelmStatusView;
}

namespace bw::app {

class InstrumentSuite {
public:
    // Creates the oscilloscope, the spectrum analyzer, the communication object
    // (its two timers run from here on) and the general settings, in this order.
    InstrumentSuite();
    ~InstrumentSuite();
    InstrumentSuite(const InstrumentSuite&) = delete;
    InstrumentSuite& operator=(const InstrumentSuite&) = delete;

    cls_DSO& DSO() const { return *dso_; }
    cls_SpectAna& Analyzer() const { return *analyzer_; }
    cls_GeneralSettings& Settings() const { return *settings_; }

    // ---- start-up and shutdown ----
    // InitSettings of the general settings, the oscilloscope and the spectrum
    // analyzer, in this order (both instruments then see the stored colours and filters).
    void InitSettings(fil_CfgFile& file);
    // LinkCommObject on the three models, then the communication object's LinkClass with each.
    void LinkModels();
    // SaveSettings of the oscilloscope, the spectrum analyzer and the general settings.
    void SaveSettings(fil_CfgFile& file) const;
    // Cuts the links: UnlinkCommObject on the three models, UnlinkForm on the
    // oscilloscope, UnLinkClasses and TerminateCOMM of the communication object.
    void UnlinkModels();

    // ---- the unit ----
    bool IsCommRunning() const;
    // Looks for a unit on USB and connects to it (see cls_KelmComm::InitializeComm).
    bool InitializeComm(QString& errText);
    // Restarts the unit and closes the channel.
    void TerminateDeviceComm();
    void GetUnitInfo(QString& name, QString& serial, QString& uid, QString& vrsSoft, QString& vrsHard,
                     QString& optSoft, QString& optHard, QString& devType, QString& mode) const;
    void PauseUpdateTimer();
    void ResumeUpdateTimer();
    bool UpdateTimersActive() const;
    // Where the communication object shows "Changing Device Mode".
    void LinkStatusView(bw::KelmStatusView* view);

    // ---- print settings ----
    // The page setup as text (PrintSettings of GEN_SETTINGS): the copy read at
    // start-up or from the last loaded configuration file.
    const QString& PrintSettings() const { return printSettings_; }
    void SetPrintSettings(const QString& text) { printSettings_ = text; }
    // Where a loaded page setup goes (the printing module); none: it is only kept.
    void setPrintSettingsSink(std::function<void(const QString&)> sink) { printSink_ = std::move(sink); }

    // ---- configuration files ----
    // Asks before replacing an existing file ("No" writes nothing and counts as
    // success), then writes DSO_SETTINGS, SPECT_SETTINGS, GEN_SETTINGS (with
    // PrintSettings), SPECT_DATA, DSO_DATA and COM_LOG under the program's header.
    // The file is replaced whole or not at all. False with the writer's error text.
    bool SaveToConfigurationFile(const QString& fileName, QString& errString);
    // Reads a configuration file and applies it: the spectrum data (unless
    // settings only), the three settings sections, the print settings, the
    // settings pushed to the unit, then the scope data (unless settings only).
    // A file that cannot be read, or is no configuration file of this program,
    // changes nothing: false with the error text.
    bool LoadFromConfigurationFile(const QString& fileName, QString& errString, bool loadSettingsOnly);

    // The two header lines of a configuration file.
    static QString ConfigurationHeader();

private:
    std::unique_ptr<cls_DSO> dso_;
    std::unique_ptr<cls_SpectAna> analyzer_;
    std::unique_ptr<cls_KelmComm> comm_;
    std::unique_ptr<cls_GeneralSettings> settings_;
    QString printSettings_;
    std::function<void(const QString&)> printSink_;
};

} // namespace bw::app
