#include "cls_Main.h"

#include "AppInfo.h"
#include "BenchwareApplication.h"
#include "DataFolder.h"
#include "Hwc.h"
#include "InstrumentSuite.h"
#include "Startup.h"
#include "StepLog.h"
#include "UiService.h"
#include "cls_CaptureHistory.h"
#include "cls_LineDecode.h"
#include "frmDemoMode.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "frmStatusForm.h"
#include "lMisc.h"
#include "lPrinting.h"
#include "nkdsp_bind.h"

#include <QGuiApplication>
#include <QScreen>

using bw::app::recordStep;

namespace {
const QString kGenSection = QStringLiteral("GEN_SETTINGS");
const QString kPrintSettings = QStringLiteral("PrintSettings");

// The program's version as the printing module shows it: "1.0.47".
QString printVersionText()
{
    return lMisc_FormatInvariant(bw::app_info::kVersionMajor, QStringLiteral("0")) + u'.'
           + lMisc_FormatInvariant(bw::app_info::kVersionMinor, QStringLiteral("0")) + u'.'
           + lMisc_FormatInvariant(bw::app_info::kVersionRevision);
}
} // namespace

cls_Main::cls_Main()
    : suite_(std::make_unique<bw::app::InstrumentSuite>()),
      history_(std::make_unique<bw::capture::cls_CaptureHistory>(suite_->DSO(), suite_->Analyzer())),
      lineDecode_(std::make_unique<bw::decode::cls_LineDecode>(suite_->DSO()))
{
    suite_->setPrintSettingsSink([](const QString& text) { lPrinting_SettingsFromText(text); });
    // A capture shown from the history is decoded with the time it arrived.
    lineDecode_->SetShownTime([this] { return history_->ShownSource(bw::capture::Instrument::Scope).timeMs; });
}

// Termination. A routine of NKDsp1 that cannot be bound stops the shutdown
// steps, not the program: the error is shown, and what the steps left is released
// before the settings file is written.
cls_Main::~cls_Main()
{
    delete splash_;
    try {
        shutdown();
    } catch (const nkdsp::BindError& error) {
        ReportBindError(error);
        if (mMainForm_)
            mMainForm_->UnloadWindows();
        releaseModels();
        Hwc_Shutdown();
        delete mMainForm_;
    }
    if (RestartPending)
        return;
    QString error; // a failed write is not reported here
    recordStep("WriteSettingsFile");
    settingsFile_.ckelm_WriteConfigFile(GetDataFilePath(2), error, true);
}

// The listeners of the models go before the models.
void cls_Main::releaseModels()
{
    lineDecode_.reset();
    history_.reset(); // ends a recording
    suite_.reset();
}

void cls_Main::StartUp()
{
    splash_ = new frmSplash;
    splash_->setUnloadWhenLostFocus(false);
    splash_->setShowCopyrightAndLink(false);
    splash_->setLoadCaption(QString());
    splash_->show();
    setSplashStatus(QStringLiteral("Loading Settings..."));

    QString error;
    recordStep("ReadSettingsFile");
    if (!settingsFile_.ckelm_ReadConfigFile(GetDataFilePath(2), error))
        setSplashStatus(QStringLiteral("Loading Default Settings...")); // every setting has its default

    startUpWiring();

    RestartPending = false;
    delete splash_;
    showAndLocate();
}

// Settings before links, links before the channel table, the printing defaults
// before the saved page setup, and all of it before the main window loads.
void cls_Main::startUpWiring()
{
    suite_->InitSettings(settingsFile_);
    history_->InitSettings(settingsFile_);
    lineDecode_->InitSettings(settingsFile_);
    suite_->LinkModels();

    recordStep("Hwc_Initialize");
    Hwc_SetComDataFolder(GetDataFolder(4));
    Hwc_Initialize();

    recordStep("lPrinting_Init");
    lPrinting_Init(bw::app_info::productName(), printVersionText());
    QString printSettings;
    if (settingsFile_.cfg_GetSetting(kGenSection, kPrintSettings, fil_CfgFile::TypeText, printSettings, QString())) {
        recordStep("lPrinting_SettingsFromText");
        lPrinting_SettingsFromText(printSettings);
    }
    suite_->SetPrintSettings(printSettings);

    recordStep("LoadMainWindow");
    mMainForm_ = new frmMain(*this);
    connect(mMainForm_, &frmMain::SplashStatus, this, &cls_Main::mMainForm_SplashStatus);
    mMainForm_->Load();
}

void cls_Main::showAndLocate()
{
    recordStep("ShowMainWindow");
    // A sensible size to come back to from maximised (and the size without a
    // window manager that maximises).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mMainForm_->resize(screen->availableGeometry().size() * 0.9);
    mMainForm_->showMaximized();
    // The window paints before the search, which holds the user interface until it ends.
    bw::ui::service().processEvents();
    LocateDevice();
}

// Collects what the program keeps into the settings file, cuts the links and
// releases the models, then the main window. Every window that shows a model is
// gone before the models are.
void cls_Main::shutdown()
{
    if (mMainForm_)
        mMainForm_->UnloadWindows();

    recordStep("lPrinting_Shutdown");
    lPrinting_Shutdown();
    QString printSettings;
    lPrinting_SettingsToText(printSettings);
    suite_->SetPrintSettings(printSettings);
    settingsFile_.ckelm_AddModifySetting(kGenSection, kPrintSettings, fil_CfgFile::TypeText, suite_->PrintSettings());

    suite_->SaveSettings(settingsFile_);
    history_->SaveSettings(settingsFile_); // after the instruments' sections
    lineDecode_->SaveSettings(settingsFile_);
    suite_->UnlinkModels();

    recordStep("ReleaseModels");
    releaseModels();
    recordStep("Hwc_Shutdown");
    Hwc_Shutdown();

    recordStep("UnloadMainWindow");
    frmMain* form = mMainForm_;
    mMainForm_ = nullptr;
    delete form;
}

// ---- the unit ---------------------------------------------------------------------------------------

void cls_Main::LocateDevice()
{
    frmMain* main = mMainForm_;
    if (!main || !suite_)
        return;
    frmStatusForm* status = main->LoadStatusForm();
    main->setWindowTitle(frmMain::productCaption());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        status->move(screen->availableGeometry().center() - status->rect().center());

    status->Set_StatusCaption(QStringLiteral("Searching for NK-4630 on USB"));
    status->StartAnimation();
    status->show();
    status->repaint();
    bw::ui::service().processEvents();

    suite_->LinkStatusView(status);
    QString error;
    recordStep("InitializeComm");
    const bool connected = suite_->InitializeComm(error);
    suite_->LinkStatusView(nullptr);

    status->StopAnimation();
    if (connected) {
        main->SetDemoMenuVisible(false);
        main->UnloadDemoForm();
        main->SetShowInstrumentEntriesEnabled(true);
    } else {
        if (!error.isEmpty())
            bw::ui::message(error + QStringLiteral("\r\n\r\nThe software will continue to run in \"Demonstration Mode\""),
                            bw::ui::Buttons::Ok, QStringLiteral("Communications failed"), bw::ui::Icon::Critical);
        main->SetDemoMenuVisible(true);
        main->ShowDemoSelector();
        main->setWindowTitle(frmMain::demoCaption());
    }
    main->UnloadStatusForm();
}

void cls_Main::TerminateDeviceComm()
{
    if (suite_)
        suite_->TerminateDeviceComm();
}

bool cls_Main::IsCommRunning() const
{
    return suite_ && suite_->IsCommRunning();
}

void cls_Main::GetUnitInfo(QString& name, QString& serial, QString& uid, QString& vrsSoft, QString& vrsHard,
                           QString& optSoft, QString& optHard, QString& devType, QString& mode) const
{
    suite_->GetUnitInfo(name, serial, uid, vrsSoft, vrsHard, optSoft, optHard, devType, mode);
}

void cls_Main::PauseUpdateTimer()
{
    suite_->PauseUpdateTimer();
}

void cls_Main::ResumeUpdateTimer()
{
    suite_->ResumeUpdateTimer();
}

bool cls_Main::UpdateTimersActive() const
{
    return suite_ && suite_->UpdateTimersActive();
}

// ---- models and configuration files ------------------------------------------------------------------

cls_DSO& cls_Main::DSO() const
{
    return suite_->DSO();
}

cls_SpectAna& cls_Main::Analyzer() const
{
    return suite_->Analyzer();
}

cls_GeneralSettings& cls_Main::Settings() const
{
    return suite_->Settings();
}

QString cls_Main::PrintSettings() const
{
    return suite_ ? suite_->PrintSettings() : QString();
}

bool cls_Main::SaveToConfigurationFile(const QString& fileName, QString& errString)
{
    return suite_->SaveToConfigurationFile(fileName, errString);
}

bool cls_Main::LoadFromConfigurationFile(const QString& fileName, QString& errString, bool loadSettingsOnly)
{
    return suite_->LoadFromConfigurationFile(fileName, errString, loadSettingsOnly);
}

// ---- debug mode and the splash -------------------------------------------------------------------------

void cls_Main::setIsDebugOn(bool on)
{
    isDebugOn_ = on;
    if (mMainForm_)
        mMainForm_->setDebugMenusVisible(on);
}

void cls_Main::mMainForm_SplashStatus(const QString& status)
{
    if (splash_)
        setSplashStatus(status);
}

void cls_Main::setSplashStatus(const QString& status)
{
    splash_->setLoadCaption(status);
    emit splashStatusShown(status);
}

frmMain* cls_Main::MainForm() const
{
    return mMainForm_;
}
