#pragma once
// What other parts of the program contribute to the main window: the instrument
// windows, the shared dialogs, the debug windows and the update check. The main
// window creates each window when it loads (the debug windows when they are first
// shown); a contribution that is not there leaves its menu entry greyed. Tests
// put recording stand-ins here.

#include <QString>
#include <QWidget>

#include <functional>

class frmMain;

namespace bw::app {

// A window made by a factory, and how it shows itself with the focus (with its
// current values); without that, the main window shows, raises and activates it.
// An instrument window may also say how it takes the place its model stored, in
// the MDI area it was just put into (before the main window stacks it below the
// window loaded before it).
struct Hosted {
    Hosted(QWidget* w = nullptr, std::function<void()> show = {}, std::function<void()> storedPlace = {})
        : window(w), showAndFocus(std::move(show)), takeStoredPlace(std::move(storedPlace))
    {
    }
    QWidget* window;
    std::function<void()> showAndFocus;
    std::function<void()> takeStoredPlace;
};

using WindowFactory = std::function<Hosted(frmMain& main)>;

struct HostedWindows {
    // The instrument windows, loaded into the main window's MDI area at start-up
    // (the program's get their history bar when first shown).
    WindowFactory scope;
    WindowFactory spectrum;
    // Loaded hidden at start-up, shown from the menus and by the instrument windows
    // (the program's build their controls when first shown).
    WindowFactory filterDialog;
    WindowFactory colourDialog;
    WindowFactory preferences;
    // The debug windows of the Help menu (debug mode only).
    WindowFactory scopeDebug;
    WindowFactory spectrumDebug;
    WindowFactory commDebug;
    // Instrument > Line Decoder (and the oscilloscope's history bar), loaded when first shown.
    WindowFactory lineDecoder;
    // Help > Check for Software/Firmware Updates.
    std::function<void(frmMain& main)> checkForUpdates;
};

// The windows the main window loads: the program's own unless a test put others here.
HostedWindows& hostedWindows();
// The program's own windows.
HostedWindows programWindows();

} // namespace bw::app
