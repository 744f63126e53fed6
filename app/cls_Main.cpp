#include "cls_Main.h"

#include "DataFolder.h"
#include "Startup.h"
#include "frmMain.h"
#include "frmSplash.h"

namespace {
const QString kGenSection = QStringLiteral("GEN_SETTINGS");
const QString kPrintSettings = QStringLiteral("PrintSettings");
} // namespace

// The models join here as they are built, created in this order: oscilloscope
// (cls_DSO), spectrum analyzer (cls_SpectAna), communication object
// (cls_KelmComm), general settings (cls_GeneralSettings).
cls_Main::cls_Main() = default;

// Termination.
cls_Main::~cls_Main()
{
    delete splash_;
    shutdown();
    if (RestartPending)
        return;
    QString error; // a failed write is not reported here
    settingsFile_.ckelm_WriteConfigFile(GetDataFilePath(2), error, true);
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
    if (!settingsFile_.ckelm_ReadConfigFile(GetDataFilePath(2), error))
        setSplashStatus(QStringLiteral("Loading Default Settings...")); // every setting has its default

    startUpWiring();

    RestartPending = false;
    delete splash_;
    showAndLocate();
}

// Reads the saved settings into the program, links the parts and loads the main
// window. The models' InitSettings (general settings, oscilloscope, spectrum
// analyzer), their links to the communication object, Hwc_Initialize and the
// printing defaults come before the print settings are read.
void cls_Main::startUpWiring()
{
    settingsFile_.cfg_GetSetting(kGenSection, kPrintSettings, fil_CfgFile::TypeText, printSettings_, QString());

    mMainForm_ = new frmMain;
    connect(mMainForm_, &frmMain::SplashStatus, this, &cls_Main::mMainForm_SplashStatus);
    mMainForm_->Load();
}

// Shows the main window; locating a unit (or demonstration mode) follows it.
void cls_Main::showAndLocate()
{
    mMainForm_->showMaximized();
}

// Collects what the program keeps into the settings file and releases the
// windows. The models' SaveSettings (oscilloscope, spectrum analyzer, general
// settings), their unlinking, TerminateCOMM, their release and Hwc_Shutdown
// come after the print settings and before the main window goes.
void cls_Main::shutdown()
{
    settingsFile_.ckelm_AddModifySetting(kGenSection, kPrintSettings, fil_CfgFile::TypeText, printSettings_);

    frmMain* form = mMainForm_;
    mMainForm_ = nullptr;
    delete form;
}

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
