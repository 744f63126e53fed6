#pragma once
// The application object: lives from the end of Main to the end of the run. It
// owns the settings file (settings.dat, read at start-up and written back at exit,
// so that sections no part of the program reads survive a run), the four model
// objects (oscilloscope, spectrum analyzer, communication object, general
// settings), the print settings text, the main window, the splash shown while the
// program starts, and the debug flag. The windows reach the models through it.
//
// Its termination runs when it is released (ReleaseApplication): the shutdown
// steps, then settings.dat is written unless a restart is pending.

#include "fil_CfgFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class cls_DSO;
class cls_GeneralSettings;
class cls_SpectAna;
class frmMain;
class frmSplash;

namespace bw::app {
class InstrumentSuite;
}
namespace bw::capture {
class cls_CaptureHistory;
}
namespace bw::decode {
class cls_LineDecode;
}

class cls_Main : public QObject {
    Q_OBJECT
public:
    // Creates the oscilloscope, the spectrum analyzer, the communication object and
    // the general settings, in this order.
    cls_Main();
    ~cls_Main() override;

    // Splash, settings, wiring, main window, then shows the main window and looks for a unit.
    void StartUp();

    bool IsDebugOn() const { return isDebugOn_; }
    // Stores the flag and shows or hides the main window's debug menus.
    void setIsDebugOn(bool on);

    fil_CfgFile& SettingsFile() { return settingsFile_; }
    frmMain* MainForm() const;

    // ---- the models ----
    cls_DSO& DSO() const;
    cls_SpectAna& Analyzer() const;
    cls_GeneralSettings& Settings() const;
    // The page setup as text (PrintSettings of GEN_SETTINGS).
    QString PrintSettings() const;
    // The capture history of both instruments with its recordings, and the
    // line decoder: they hear of the instruments' captures for the whole run
    // and keep their preferences in settings.dat sections of their own.
    bw::capture::cls_CaptureHistory& History() const { return *history_; }
    bw::decode::cls_LineDecode& LineDecoder() const { return *lineDecode_; }

    // ---- the unit ----
    // False when there is no communication object, else whether a unit is connected.
    bool IsCommRunning() const;
    // Looks for a unit on USB and connects to it; without one the program goes on
    // in demonstration mode (the reason shown, the demonstration window open, the
    // caption saying so).
    void LocateDevice();
    // Ends the connection: the unit restarts. Caption, menus and the
    // demonstration window stay as they are.
    void TerminateDeviceComm();
    void GetUnitInfo(QString& name, QString& serial, QString& uid, QString& vrsSoft, QString& vrsHard,
                     QString& optSoft, QString& optHard, QString& devType, QString& mode) const;
    // Stop and restart the communication object's two timers (around mouse drags).
    void PauseUpdateTimer();
    void ResumeUpdateTimer();
    bool UpdateTimersActive() const;

    // ---- configuration files ----
    bool SaveToConfigurationFile(const QString& fileName, QString& errString);
    bool LoadFromConfigurationFile(const QString& fileName, QString& errString, bool loadSettingsOnly);

    // The main window's start-up status: shown on the splash while it is there.
    void mMainForm_SplashStatus(const QString& status);

signals:
    // The splash's status line shows a new text.
    void splashStatusShown(const QString& status);

private:
    void setSplashStatus(const QString& status);
    void startUpWiring();
    void showAndLocate();
    void shutdown();
    void releaseModels();

    fil_CfgFile settingsFile_;
    std::unique_ptr<bw::app::InstrumentSuite> suite_;
    std::unique_ptr<bw::capture::cls_CaptureHistory> history_;
    std::unique_ptr<bw::decode::cls_LineDecode> lineDecode_;
    bool isDebugOn_ = false;
    QPointer<frmMain> mMainForm_;
    QPointer<frmSplash> splash_;
};
