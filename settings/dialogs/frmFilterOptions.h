#pragma once
// frmFilterOptions: the "Filter Settings" tool window. The user switches the
// unit's 60 Hz and 50 Hz notch filters and the bandwidth-limiting filter on and
// off, chooses the limiting filter's type and types its frequencies. Every
// action goes straight to the general settings (which talk to the unit); the
// window then shows the value the settings ended up with, and the settings show
// changes made elsewhere (a loaded configuration, a connected unit) through the
// FilterDialogView calls. Closing hides the window.

#include "FilterDialogView.h"
#include "nkToolWindow.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class cls_GeneralSettings;
class nkGlowButton;

namespace bw {
class InstrumentHost;
}

class frmFilterOptions : public nkToolWindow, public bw::FilterDialogView {
    Q_OBJECT

public:
    // The names of the bandwidth-limiting filter types 1 to 12, in type order.
    static const std::array<const char*, 12> kFilterNames;

    // Links itself to `settings` as their filter dialog until it is destroyed.
    // With a host, dragging the window re-stacks the docked instrument windows.
    // `when` says when the controls are built (the main window's waits for the
    // first showing).
    frmFilterOptions(cls_GeneralSettings& settings, bw::InstrumentHost* host, QWidget* parent = nullptr,
                     Build when = Build::Now);
    ~frmFilterOptions() override;

    // Shows the window with the settings' current values and gives it the focus
    // (the instrument windows' first options button).
    void ShowAndFocus();

    // ---- FilterDialogView ----
    void Filt_60_Enabled(bool on) override;
    void Filt_50_Enabled(bool on) override;
    void Filt_BW_Enabled(bool on) override;
    void Filt_BW_Type(int type) override;
    void Filt_BW_HighFreq(double hz) override;
    void Filt_BW_LowFreq(double hz) override;

protected:
    bool event(QEvent* event) override;

private:
    void buildControls();
    // Every value from the settings: the three check buttons, the type with its
    // rows and both frequency boxes.
    void showSettings();
    void checkClicked(int index);
    void typeChosen(int position);
    void frequencyEntered(int box);
    // Captions and visibility of the two frequency rows for a filter type.
    void showRows(int type);

    cls_GeneralSettings& settings_;
    bw::InstrumentHost* host_;
    std::array<nkGlowButton*, 3> chkFilter_{};
    QComboBox* cmbFilterType_ = nullptr;
    std::array<QLabel*, 2> lblFreqCaption_{};
    std::array<QLineEdit*, 2> txtFreq_{};
    std::array<QLabel*, 2> lblHz_{};
};
