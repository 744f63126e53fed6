/*
 * Builds the program's table of window factories. Each entry creates one window owned by the main
 * window and returns it with optional show and placement callbacks. hostedWindows holds a single
 * copy, made from programWindows on the first call, which tests can overwrite. The instrument
 * windows put off adding their history bars until first show through OnFirstShow. The preferences
 * dialog gets a restart callback that closes the main window after the current event.
 */
#include "HostedWindows.h"

#include "HistoryBar.h"
#include "Startup.h"
#include "cls_Main.h"
#include "frmFilterOptions.h"
#include "frmHwcDebug.h"
#include "frmLineDecode.h"
#include "frmMain.h"
#include "frmPreferences.h"
#include "frmScope.h"
#include "frmScopeDebug.h"
#include "frmScopeOptions.h"
#include "frmSpectAna.h"
#include "frmSpectDebug.h"
#include "frmVersionCheck.h"

#include <QEvent>
#include <QPointer>

#include <functional>
#include <utility>

namespace bw::app {

namespace {

// Restore Program Defaults: the main window closes for a restart once the
// preferences dialog has finished its click.
void restartProgram(frmMain& main)
{
    // The QPointer becomes null if the main window is destroyed before the queued call runs, and
    // the lambda then does nothing.
    QPointer<frmMain> window(&main);
    // Queued, so the close happens after the preferences dialog's click handler has returned
    // rather than inside it.
    QMetaObject::invokeMethod(
        &main,
        [window] {
            if (!window)
                return;
            // Set before close so that the close that follows is treated as a restart.
            RestartPending = true;
            window->close();
        },
        Qt::QueuedConnection);
}

// Runs `attach` once, when `window` is first shown (before it paints): what it
// adds costs nothing while the window stays hidden, as the instrument windows do
// from start-up until a unit or demonstration data shows them.
class OnFirstShow : public QObject {
public:
    // The filter is a child of the window, so it is deleted with the window even if the window is
    // never shown.
    OnFirstShow(QWidget* window, std::function<void()> attach) : QObject(window), attach_(std::move(attach))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Checking attach_ as well keeps a second Show event, arriving before deleteLater takes
        // effect, from running the callback again.
        if (event->type() == QEvent::Show && attach_) {
            watched->removeEventFilter(this);
            // exchange empties attach_ before the call, so the callback runs only once even if
            // showing re-enters this filter.
            std::exchange(attach_, {})();
            deleteLater();
        }
        // Returning false lets the Show event go on to the window.
        return false;
    }

private:
    std::function<void()> attach_;
};

} // namespace

HostedWindows programWindows()
{
    HostedWindows windows;
    windows.filterDialog = [](frmMain& m) -> Hosted {
        auto* dialog = new frmFilterOptions(m.App().Settings(), &m, &m, nkToolWindow::Build::WhenShown);
        return {dialog, [dialog] { dialog->ShowAndFocus(); }};
    };
    windows.preferences = [](frmMain& m) -> Hosted {
        auto* dialog = new frmPreferences(m.App().Settings(), &m, [&m] { restartProgram(m); }, &m,
                                          nkToolWindow::Build::WhenShown);
        return {dialog, [dialog] { dialog->ShowAndFocus(); }};
    };
    windows.scope = [](frmMain& m) -> Hosted {
        auto* window = new frmScope(m.App().DSO(), m.App().Settings(), m);
        // The OnFirstShow object is parented to the window and needs no other owner.
        new OnFirstShow(window, [window, &m] {
            window->SetAccessory(new HistoryBar(m.App().History(), bw::capture::Instrument::Scope, m));
        });
        // No show callback, so the main window shows, raises and activates the scope itself;
        // RestorePlacement is the stored-place step.
        return {window, {}, [window] { window->RestorePlacement(); }};
    };
    windows.colourDialog = [](frmMain& m) -> Hosted {
        auto* dialog = new frmScopeOptions(m.App().Settings(), &m, &m, nkToolWindow::Build::WhenShown);
        return {dialog, [dialog] { dialog->ShowDialog(); }};
    };
    // The bare pointer converts to Hosted through its constructor, with both callbacks empty.
    windows.scopeDebug = [](frmMain& m) -> Hosted { return new frmScopeDebug(m.App().DSO(), &m); };
    windows.spectrum = [](frmMain& m) -> Hosted {
        auto* window = new frmSpectAna(m.App().Analyzer(), m.App().Settings(), m, &m.App().DSO());
        new OnFirstShow(window, [window, &m] {
            window->SetAccessory(new HistoryBar(m.App().History(), bw::capture::Instrument::Spectrum, m));
        });
        return {window, {}, [window] { window->RestorePlacement(); }};
    };
    windows.spectrumDebug = [](frmMain& m) -> Hosted { return new frmSpectDebug(m.App().Analyzer(), &m); };
    windows.commDebug = [](frmMain& m) -> Hosted {
        auto* window = new frmHwcDebug(&m);
        return {window, [window] { window->ShowAndFocus(); }};
    };
    windows.lineDecoder = [](frmMain& m) -> Hosted {
        return new frmLineDecode(m.App().LineDecoder(), m, &m);
    };
    windows.checkForUpdates = [](frmMain& m) {
        // Reuses an existing version-check child of the main window, so repeated menu clicks do
        // not each create a new one.
        auto* check = m.findChild<frmVersionCheck*>();
        if (!check)
            check = new frmVersionCheck(m.App().Settings(), &m);
        check->CheckFromMenu();
    };
    return windows;
}

HostedWindows& hostedWindows()
{
    // Initialised once, on the first call; tests assign into the returned reference.
    static HostedWindows windows = programWindows();
    return windows;
}

} // namespace bw::app
