#pragma once
// The program's start: the data folder refreshed from the installation, the one
// application object, the restart used after the settings are reset, a file
// named on the command line, and what a second start hands the running program.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// The file named on the program's command line (the desktop passes a
// double-clicked configuration or demonstration file this way), made absolute;
// empty when none is named. Arguments starting with "-" are options and passed
// over; of several files the first counts.
QString CommandLineFile(const QStringList& arguments);

// Loads a file named on the command line once the program has started: both
// instruments are stopped (a configuration is loaded only while they are), then
// the load choice is asked and the file loaded as File > Load Configuration does
// after its file dialog. A file that cannot be read is reported on standard
// error and changes nothing.
void OpenCommandLineFile(const QString& path);

// The name of this program's hand-over channel (see InstanceChannel): the screen
// it shows on, its windowing platform and display.
QString InstanceName();

// What a second start hands the running program: to open `file` (an absolute
// path), or, with none, only to come forward.
QByteArray HandOverMessage(const QString& file);

// Takes a hand-over from a second start: the main window comes forward and opens
// the file named, as a file named on the command line (once the program has
// started, if it is still starting). A message of another form changes nothing.
void TakeHandOver(const QByteArray& message);
