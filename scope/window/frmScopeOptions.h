#pragma once
// frmScopeOptions: the "Instrument Colors" dialog. Six colour buttons, one per
// display colour of the general settings (glass, grid, axis, axis text, trace,
// border); a click opens the colour chooser and a chosen colour goes to the
// general settings, which repaint both instrument windows. The dialog is loaded
// once and hidden by its close button; the oscilloscope's and the spectrum
// analyzer's Colors buttons show it through the main window.

#include "nkToolWindow.h"

#include <QColor>

#include <array>
#include <functional>

class cls_GeneralSettings;
class nkGlowButton;

namespace bw {
class InstrumentHost;
}

class frmScopeOptions : public nkToolWindow {
    Q_OBJECT

public:
    // Asks for a colour preset with `initial`; an invalid colour means cancelled.
    using ColourChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;

    // `host` (may be null) re-stacks the docked windows after the dialog was dragged.
    // `when` says when the controls are built (the main window's waits for the
    // first showing).
    explicit frmScopeOptions(cls_GeneralSettings& settings, bw::InstrumentHost* host = nullptr,
                             QWidget* parent = nullptr, Build when = Build::Now);

    // Shows the dialog with the current colours, in front and with the focus.
    void ShowDialog();
    // The chooser behind the colour buttons (the desktop's colour dialog by default).
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }

    // Colours(0..5): glass, grid, axis, axis text, trace, border (none before the controls are made).
    nkGlowButton* ColourButton(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // Sets every button's face from its general setting.
    void RefreshColours();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void colourClicked(int index);

    cls_GeneralSettings& settings_;
    std::array<nkGlowButton*, 6> buttons_{};
    ColourChooser chooser_;
};
