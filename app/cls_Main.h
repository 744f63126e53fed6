#pragma once
// The application object: lives from the end of Main to the end of the run and
// owns the settings file (settings.dat, read at start-up and written back at
// exit, so that sections no part of the program reads survive a run), the main
// window, the splash shown while the program starts, and the debug flag.
//
// Its termination runs when it is released (ReleaseApplication): the shutdown
// steps, then settings.dat is written unless a restart is pending.

#include "fil_CfgFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

class frmMain;
class frmSplash;

class cls_Main : public QObject {
    Q_OBJECT
public:
    cls_Main();
    ~cls_Main() override;

    // Splash, settings, wiring, main window, then shows the main window.
    void StartUp();

    bool IsDebugOn() const { return isDebugOn_; }
    // Stores the flag and shows or hides the main window's debug menus.
    void setIsDebugOn(bool on);

    fil_CfgFile& SettingsFile() { return settingsFile_; }
    frmMain* MainForm() const;
    // The page setup as saved (PrintSettings of GEN_SETTINGS).
    const QString& PrintSettings() const { return printSettings_; }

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

    fil_CfgFile settingsFile_;
    bool isDebugOn_ = false;
    QPointer<frmMain> mMainForm_;
    QPointer<frmSplash> splash_;
    QString printSettings_;
};
