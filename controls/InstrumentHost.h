#pragma once
// What an instrument window (oscilloscope, spectrum analyzer) or a tool window
// asks of the program around it: the main window's docking and instrument list,
// the communication object's state and timers, and the shared dialogs. The main
// window implements it; tests put a recording fake in its place.

#include <QString>

class QWidget;

namespace bw {

class InstrumentHost {
public:
    virtual ~InstrumentHost() = default;

    // The user has dragged `moved` to a new place: re-stack the docked
    // instrument windows around it (nothing while docking is off).
    virtual void MoveDockedWindows(QWidget* moved) = 0;
    // The instrument window is going away: drop it from the instrument list.
    virtual void UnloadInstrument(QWidget* window) = 0;

    // True while a unit is connected.
    virtual bool IsCommRunning() const = 0;
    // Stop and restart the communication object's two timers (around drags).
    virtual void PauseUpdateTimer() = 0;
    virtual void ResumeUpdateTimer() = 0;

    // Show the shared dialogs and give them the focus.
    virtual void ShowFilterDialog() = 0;
    virtual void ShowColourDialog() = 0;

    // Shows the line decoding panel (a host without one does nothing).
    virtual void ShowLineDecoder() {}
    // A file to write (`save`) or to read, through the program's file dialog,
    // which starts in the folder last used; `suffix` is added to a typed name
    // without one. Empty when the user cancelled (and from a host without a
    // file dialog).
    virtual QString ChooseFile(bool save, const QString& title, const QString& filter, const QString& suffix)
    {
        (void)save, (void)title, (void)filter, (void)suffix;
        return {};
    }
};

} // namespace bw
