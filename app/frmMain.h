#pragma once
// The main window: a multiple-document frame that holds the instrument windows
// and carries the menus. It keeps the instrument windows in one column while
// docking is on, warns on low screen resolutions, owns the program's small
// windows (status, demonstration data, load choice, unit information, technical
// support) and, when it closes, asks first, unloads them all in a fixed order and
// ends (or restarts) the program.
//
// The instrument windows reach it as their InstrumentHost; the general settings
// reach it as their MainWindowView (the docking check mark).

#include "HostedWindows.h"
#include "InstrumentHost.h"
#include "MainWindowView.h"
#include "cls_CaptureHistory.h"

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

class QLabel;
class cls_Main;
class frmDemoMode;
class frmLoadConfig;
class frmSplash;
class frmStatusForm;
class frmTechSupport;
class frmUnitInfo;
class LowResolutionBanner;

class frmMain : public QMainWindow,
                public bw::InstrumentHost,
                public bw::MainWindowView,
                public bw::capture::RecordingView {
    Q_OBJECT
public:
    explicit frmMain(cls_Main& app, QWidget* parent = nullptr);
    ~frmMain() override;

    // Loads the window and the windows it holds, raising the start-up status texts.
    void Load();

    // Shows or hides the debug entries of the Help menu.
    void setDebugMenusVisible(bool visible);

    QMdiArea* mdiArea() const { return mdi_; }
    // The application object, through which the windows reach the models.
    cls_Main& App() const { return app_; }
    // The menu entry of that caption (nullptr when there is none).
    QAction* Action(const QString& caption) const;
    QMenu* Menu(const QString& title) const;

    // ---- instrument windows ----
    const QList<QPointer<QWidget>>& Instruments() const { return instruments_; }
    // Puts an instrument window into the MDI area (borderless; first at the place its
    // model stored, when it says how) and appends it to the instrument list,
    // directly below the last window listed.
    void AddInstrument(QWidget* window, const std::function<void()>& takeStoredPlace = {});
    // The window that moves when `window` is moved: its MDI sub-window, or itself.
    static QWidget* FrameOf(QWidget* window);

    // ---- InstrumentHost ----
    void MoveDockedWindows(QWidget* moved) override;
    void UnloadInstrument(QWidget* window) override;
    bool IsCommRunning() const override;
    void PauseUpdateTimer() override;
    void ResumeUpdateTimer() override;
    void ShowFilterDialog() override;
    void ShowColourDialog() override;
    // Instrument > Line Decoder: the panel, loaded when first shown.
    void ShowLineDecoder() override;
    // The file dialog (behind bw::app::chooseFile), starting in the folder last
    // used for recordings and exports.
    QString ChooseFile(bool save, const QString& title, const QString& filter, const QString& suffix) override;

    // ---- recordings (Instrument menu) ----
    void StartRecording();
    void StopRecording();
    void OpenRecording();
    void CloseRecording();
    // The status bar line: the running recording (name, elapsed time, size,
    // captures) or the recording open for stepping; hidden when neither.
    void RecordingChanged() override;
    QString RecordingStatus() const;
    QWidget* LineDecoderWindow() const { return lineDecoder_.window; }

    // ---- MainWindowView ----
    void UseDocking(bool docked) override;
    bool IsDockingChecked() const;
    // Window > Dock Instruments.
    void ToggleDocking();

    // ---- the low-resolution banner ----
    // Shows the warning when `pixels` is below 1024x768.
    void CheckScreenResolution(QSize pixels);
    LowResolutionBanner* Banner() const { return banner_; }

    // ---- windows of device location and demonstration mode ----
    frmStatusForm* LoadStatusForm();
    void UnloadStatusForm();
    frmStatusForm* StatusForm() const;
    // Loads the demonstration window (once; later calls return it), hidden.
    frmDemoMode* LoadDemoForm();
    void UnloadDemoForm();
    frmDemoMode* DemoForm() const;
    // Instrument > Demonstration Data Selector: the demonstration window, centred, with the focus.
    void ShowDemoSelector();
    void SetDemoMenuVisible(bool visible);
    void SetShowInstrumentEntriesEnabled(bool enabled);

    // ---- configuration files (File menu) ----
    void SaveConfiguration();
    void LoadConfiguration();
    // A file chosen outside the File menu: the load choice, the disconnect
    // question and the load, as Load Configuration does after its file dialog.
    void LoadConfigurationFile(const QString& path);
    frmLoadConfig* LoadConfigForm() const;

    // ---- Help ----
    void ShowUnitInformation();
    void ShowTechnicalSupport();
    frmUnitInfo* UnitInfoForm() const;
    frmTechSupport* TechSupportForm() const;
    frmSplash* AboutForm() const;

    // The windows a contribution made (nullptr while it has none).
    QWidget* ScopeWindow() const { return scope_; }
    QWidget* SpectrumWindow() const { return spectrum_; }
    QWidget* FilterDialog() const { return filterDialog_.window; }
    QWidget* ColourDialog() const { return colourDialog_.window; }
    QWidget* PreferencesDialog() const { return preferences_.window; }

    // Closing: removes the instruments from the list and unloads every window,
    // in the order of a close (done once; a second call finds nothing left).
    void UnloadWindows();

    static QString closeQuestion();
    static QString productCaption();
    static QString demoCaption();

signals:
    void SplashStatus(const QString& status);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* addEntry(QMenu* menu, const QString& caption, const std::function<void()>& action,
                      const QKeySequence& shortcut = {});
    void buildMenus();
    // Save and Load Configuration are allowed while the scope is stopped and the analyzer off.
    bool instrumentsIdle() const;
    void updateFileMenu();
    void updateInstrumentMenu();
    void updateWindowMenu();
    void updateRecordingEntries();
    void showAbout();
    // A window from a contribution, and how it shows itself.
    struct HostedSlot {
        QPointer<QWidget> window;
        std::function<void()> show;
        void take(const bw::app::Hosted& hosted)
        {
            window = hosted.window;
            show = hosted.showAndFocus;
        }
    };

    static void showWindow(QWidget* window);
    static void showHosted(HostedSlot& slot);
    void showDebugWindow(HostedSlot& slot, const bw::app::WindowFactory& factory);
    void resizeTick();

    cls_Main& app_;
    QMdiArea* mdi_;
    LowResolutionBanner* banner_;
    QTimer resizeTimer_;
    int lastInnerWidth_ = 0;

    QMenu* fileMenu_ = nullptr;
    QMenu* instrumentMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QList<QAction*> debugActions_;
    QList<QAction*> windowListActions_;
    QAction* dockAction_ = nullptr;

    QList<QPointer<QWidget>> instruments_;
    QPointer<QWidget> scope_, spectrum_;
    HostedSlot filterDialog_, colourDialog_, preferences_;
    HostedSlot scopeDebug_, spectrumDebug_, commDebug_;
    HostedSlot lineDecoder_;
    QLabel* recordingStatus_ = nullptr;
    QTimer recordingTimer_; // the elapsed time and size while recording
    bool recordingLinked_ = false;
    QPointer<frmSplash> about_;
    QPointer<frmStatusForm> status_;
    QPointer<frmDemoMode> demo_;
    QPointer<frmLoadConfig> loadConfig_;
    QPointer<frmUnitInfo> unitInfo_;
    QPointer<frmTechSupport> techSupport_;
    bool closing_ = false;
};
