#pragma once
// The program's start: the data folder refreshed from the installation, the one
// application object, and the restart used after the settings are reset.

class cls_Main;

// The application object, from Main's last step to the end of its termination.
extern cls_Main* g_Main;

// True while the main window closes in order to restart the program: the close
// prompt is skipped and settings.dat is not written.
extern bool RestartPending;

// The program's entry procedure; also run again by the restart timer.
void Main();

// Main's steps before the application object: the data folder and its four
// subfolders refreshed from the installation folder, and the settings file taken
// over from the installation folder when the data folder has none.
void PrepareDataFolder();

// Releases the application object, which runs its termination.
void ReleaseApplication();

// Ends a close of the main window that was not cancelled: restarts when a restart
// is pending, else releases the application object and ends the event loop.
void FinishMainWindowClose();

// Releases the application object without writing the settings and starts the
// program again one second later.
void RestartApplication();
