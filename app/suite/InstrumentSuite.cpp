/*
 * Owns a cls_DSO, a cls_SpectAna, a cls_KelmComm and a cls_GeneralSettings, and wires them
 * together. LinkModels joins the three models and the communication object in both directions;
 * UnlinkModels undoes this and ends communication. InitSettings and SaveSettings move each part's
 * settings into or out of its own section of a configuration file. The configuration-file methods
 * add a header, the print settings, signal data and the communication logs. Loading checks the
 * header and sections before anything is applied, then sends the settings to the device in a fixed
 * order. Most steps are named with recordStep before they run.
 */
#include "InstrumentSuite.h"

#include "AppInfo.h"
#include "StepLog.h"
#include "UiService.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"

#include <QFileInfo>

namespace bw::app {

namespace {

// Section names in the configuration file, one for each part's settings and signal data.
const QString kDsoSettings = QStringLiteral("DSO_SETTINGS");
const QString kSpectSettings = QStringLiteral("SPECT_SETTINGS");
const QString kGenSettings = QStringLiteral("GEN_SETTINGS");
const QString kSpectData = QStringLiteral("SPECT_DATA");
const QString kDsoData = QStringLiteral("DSO_DATA");
const QString kComLog = QStringLiteral("COM_LOG");
// A setting inside GEN_SETTINGS, not a section of its own.
const QString kPrintSettings = QStringLiteral("PrintSettings");

// A file that this program wrote: its header and at least one instrument section.
bool isOurConfiguration(const fil_CfgFile& file)
{
    // The header must begin as ConfigurationHeader writes it.
    if (!file.cfg_GetHeader().startsWith(QStringLiteral("[PROGRAM]")))
        return false;
    // Only a result above zero counts as a found section. A COM_LOG section alone is not enough.
    for (const QString& section : {kDsoSettings, kSpectSettings, kGenSettings, kSpectData, kDsoData})
        if (file.ckelm_FindSection(section) > 0)
            return true;
    return false;
}

} // namespace

InstrumentSuite::InstrumentSuite()
    : dso_(std::make_unique<cls_DSO>()),
      analyzer_(std::make_unique<cls_SpectAna>()),
      comm_(std::make_unique<cls_KelmComm>()),
      settings_(std::make_unique<cls_GeneralSettings>())
{
    // Both instruments read their launch preference from the general settings.
    dso_->LinkSettings(settings_.get());
    analyzer_->LinkSettings(settings_.get());
}

// Defaulted here, where the four owned classes are complete types, as std::unique_ptr needs for
// deletion.
InstrumentSuite::~InstrumentSuite() = default;

// LoadFromConfigurationFile also uses this, after its checks have passed.
void InstrumentSuite::InitSettings(fil_CfgFile& file)
{
    recordStep("Settings.InitSettings");
    settings_->InitSettings(&file, kGenSettings);
    recordStep("DSO.InitSettings");
    dso_->InitSettings(&file, kDsoSettings);
    recordStep("Analyzer.InitSettings");
    analyzer_->InitSettings(&file, kSpectSettings);
}

// Each model gets the communication object, and the communication object gets each model in turn.
void InstrumentSuite::LinkModels()
{
    recordStep("DSO.LinkCommObject");
    dso_->LinkCommObject(comm_.get());
    recordStep("Analyzer.LinkCommObject");
    analyzer_->LinkCommObject(comm_.get());
    recordStep("Settings.LinkCommObject");
    settings_->LinkCommObject(comm_.get());
    recordStep("Comm.LinkClass(DSO)");
    comm_->LinkClass(dso_.get());
    recordStep("Comm.LinkClass(Analyzer)");
    comm_->LinkClass(analyzer_.get());
    recordStep("Comm.LinkClass(Settings)");
    comm_->LinkClass(settings_.get());
}

void InstrumentSuite::SaveSettings(fil_CfgFile& file) const
{
    recordStep("DSO.SaveSettings");
    dso_->SaveSettings(&file, kDsoSettings);
    recordStep("Analyzer.SaveSettings");
    analyzer_->SaveSettings(&file, kSpectSettings);
    recordStep("Settings.SaveSettings");
    settings_->SaveSettings(&file, kGenSettings);
}

// The models let go of the communication object before it drops them and ends communication.
void InstrumentSuite::UnlinkModels()
{
    recordStep("DSO.UnlinkCommObject");
    dso_->UnlinkCommObject();
    recordStep("Analyzer.UnlinkCommObject");
    analyzer_->UnlinkCommObject();
    recordStep("Settings.UnlinkCommObject");
    settings_->UnlinkCommObject();
    recordStep("DSO.UnlinkForm");
    dso_->UnlinkForm();
    recordStep("Comm.UnLinkClasses");
    comm_->UnLinkClasses();
    recordStep("Comm.TerminateCOMM");
    comm_->TerminateCOMM();
}

// Also false when comm_ is null.
bool InstrumentSuite::IsCommRunning() const
{
    return comm_ && comm_->IsConnected();
}

bool InstrumentSuite::InitializeComm(QString& errText)
{
    return comm_->InitializeComm(errText, QString());
}

void InstrumentSuite::TerminateDeviceComm()
{
    if (comm_)
        comm_->TerminateCOMM();
}

void InstrumentSuite::GetUnitInfo(QString& name, QString& serial, QString& uid, QString& vrsSoft, QString& vrsHard,
                                  QString& optSoft, QString& optHard, QString& devType, QString& mode) const
{
    comm_->GetUnitInfo(name, serial, uid, vrsSoft, vrsHard, optSoft, optHard, devType, mode);
}

void InstrumentSuite::PauseUpdateTimer()
{
    comm_->PauseUpdateTimer();
}

void InstrumentSuite::ResumeUpdateTimer()
{
    comm_->ResumeUpdateTimer();
}

bool InstrumentSuite::UpdateTimersActive() const
{
    return comm_->UpdateTimersActive();
}

void InstrumentSuite::LinkStatusView(bw::KelmStatusView* view)
{
    comm_->LinkStatusView(view);
}

// For example, a product name of X with version 2.5 gives "[PROGRAM]", CR LF, then "\"X\",2.5",
// which is two header lines. The revision is left out.
QString InstrumentSuite::ConfigurationHeader()
{
    return QStringLiteral("[PROGRAM]\r\n\"") + bw::app_info::productName() + QStringLiteral("\",")
           + QString::number(bw::app_info::kVersionMajor) + u'.' + QString::number(bw::app_info::kVersionMinor);
}

bool InstrumentSuite::SaveToConfigurationFile(const QString& fileName, QString& errString)
{
    // If the user answers No, nothing is written but true is still returned; any other answer goes
    // on to overwrite.
    if (QFileInfo::exists(fileName)
        && bw::ui::message(QStringLiteral("Configuration file ") + fileName + QStringLiteral(" already exists! Overwrite?"),
                           bw::ui::Buttons::YesNo, QStringLiteral("Confirm File Overwrite"), bw::ui::Icon::Question)
               == bw::ui::Answer::No)
        return true;

    // The file is built in memory from the current state of every part and written in one go at
    // the end.
    fil_CfgFile file;
    recordStep("DSO.SaveSettings");
    dso_->SaveSettings(&file, kDsoSettings);
    recordStep("Analyzer.SaveSettings");
    analyzer_->SaveSettings(&file, kSpectSettings);
    recordStep("Settings.SaveSettings");
    settings_->SaveSettings(&file, kGenSettings);
    // Added after settings_ has written its section. AddModify replaces any entry of the same
    // name.
    file.ckelm_AddModifySetting(kGenSettings, kPrintSettings, fil_CfgFile::TypeText, printSettings_);
    recordStep("Analyzer.SaveSignalData");
    analyzer_->SaveSignalData(&file, kSpectData);
    recordStep("DSO.SaveSignalData");
    dso_->SaveSignalData(&file, kDsoData);
    file.ckelm_AddSection(kComLog);
    // The communication error log and trace are kept as multi-line settings in their own section.
    file.cfg_InsertNewSetting(kComLog, QStringLiteral("Errors"), fil_CfgFile::TypeMultiLine, comm_->GetCommErrorLog());
    file.cfg_InsertNewSetting(kComLog, QStringLiteral("Trace"), fil_CfgFile::TypeMultiLine, comm_->GetCommTrace());

    // Two header lines, matching the two lines that ConfigurationHeader produces.
    file.cfg_SetHeader(ConfigurationHeader());
    file.cfg_SetNumHeaderLines(2);
    return file.ckelm_WriteConfigFile(fileName, errString, true);
}

bool InstrumentSuite::LoadFromConfigurationFile(const QString& fileName, QString& errString, bool loadSettingsOnly)
{
    fil_CfgFile file;
    // The same two-line header is declared before reading, as it is when writing.
    file.cfg_SetNumHeaderLines(2);
    if (!file.ckelm_ReadConfigFile(fileName, errString))
        return false;
    // Nothing is loaded before this check, so a rejected file leaves every part unchanged.
    if (!isOurConfiguration(file)) {
        errString = QStringLiteral("The file ") + fileName + QStringLiteral(" is not a configuration file of the ")
                    + bw::app_info::productName() + u'.';
        return false;
    }

    // Analyzer signal data is loaded before the settings, whereas DSO signal data is loaded only
    // after the settings reach the device.
    if (!loadSettingsOnly) {
        recordStep("Analyzer.LoadSignalData");
        analyzer_->LoadSignalData(&file, kSpectData);
    }
    InitSettings(file);

    // A missing setting leaves printSettings_ empty, and the sink is still called with that empty
    // text.
    file.cfg_GetSetting(kGenSettings, kPrintSettings, fil_CfgFile::TypeText, printSettings_, QString());
    if (printSink_) {
        recordStep("lPrinting_SettingsFromText");
        printSink_(printSettings_);
    }

    // Sends the settings to the device for general settings first, then the DSO, then the
    // analyzer.
    recordStep("Settings.UpdateKelmWithSettings");
    settings_->UpdateKelmWithSettings();
    recordStep("DSO.UpdateKelmWithSettings");
    dso_->UpdateKelmWithSettings(false);
    recordStep("Analyzer.UpdateKelmWithSettings");
    analyzer_->UpdateKelmWithSettings(false);

    if (!loadSettingsOnly) {
        recordStep("DSO.LoadSignalData");
        dso_->LoadSignalData(&file, kDsoData);
    }
    // True once the file has been read and accepted; the model calls report no failure here.
    return true;
}

} // namespace bw::app
