#pragma once
// frmPreferences: the "Preferences" tool window. Connection preferences (any
// unit, or only the unit with a given serial number), the image-export size,
// the automation flags, and "Restore Program Defaults", which deletes
// settings.dat and restarts the program. Every change goes straight to the
// general settings, whose setters show the stored value back here through the
// PreferencesView calls. Closing hides the window.

#include "PreferencesView.h"
#include "nkToolWindow.h"

#include <array>
#include <functional>

class QLineEdit;
class cls_GeneralSettings;
class nkGlowButton;

namespace bw {
class InstrumentHost;
}

class frmPreferences : public nkToolWindow, public bw::PreferencesView {
    Q_OBJECT

public:
    // The serial-number box: at most this many characters, always beginning with the prefix.
    static constexpr int kSerialLength = 8;
    static constexpr const char* kSerialPrefix = "SN11";

    // Links itself to `settings` as their preferences dialog until it is
    // destroyed. restartProgram ends the program without writing its settings and
    // starts it again (the application's restart); with a host, dragging the
    // window re-stacks the docked instrument windows. `when` says when the
    // controls are built (the main window's waits for the first showing).
    frmPreferences(cls_GeneralSettings& settings, bw::InstrumentHost* host, std::function<void()> restartProgram,
                   QWidget* parent = nullptr, Build when = Build::Now);
    ~frmPreferences() override;

    // Shows the window with the settings' current values and gives it the focus.
    void ShowAndFocus();

    // ---- PreferencesView ----
    void BMPExportMode(int mode) override;
    void BMPCustomWidth(int pixels) override;
    void BMPCustomHeight(int pixels) override;
    void ConnectToSerial(bool on) override;
    void ConnectSerial(const QString& serial) override;
    void AlwaysLaunchDSO(bool on) override;
    void AlwaysLaunchAna(bool on) override;
    void AutoPreviewImage(bool on) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showSettings();
    nkGlowButton* option(const char* name, const QString& caption, int left, int top, int labelWidth,
                         std::function<void()> action);
    void serialEdited();
    void serialEntered();
    void restoreDefaults(bool& cancel);

    cls_GeneralSettings& settings_;
    bw::InstrumentHost* host_;
    std::function<void()> restartProgram_;
    std::array<nkGlowButton*, 2> optConnect_{};
    std::array<nkGlowButton*, 4> optExport_{};
    nkGlowButton* chkAutoPreview_ = nullptr;
    nkGlowButton* chkLaunchDSO_ = nullptr;
    nkGlowButton* chkLaunchAna_ = nullptr;
    nkGlowButton* cmdRestoreDefaults_ = nullptr;
    QLineEdit* txtSerial_ = nullptr;
    QLineEdit* txtWidth_ = nullptr;
    QLineEdit* txtHeight_ = nullptr;
};
