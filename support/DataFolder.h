#pragma once
// The per-user data folder, where every file the program writes lives, and its
// four subfolders, refreshed from the installation folder at every start:
//   <user data location>/Nardek/InstrumentSuite/{Graphics,DemoData,Manual,ComData}
// Every look-up uses the letter case the folders are created with.

#include <QString>

// The data folder for kind 0, 1 and any other value; 2 Graphics (animation and
// pictures), 3 Manual, 4 ComData (device-parameter files, communication dump),
// 5 DemoData (demonstration files).
QString GetDataFolder(int kind);

// A file of the data folder: 2 settings.dat, 3 Graphics/progress.svg (the busy
// animation of the status window),
// 0 Manual/manual.pdf; empty text for any other kind.
QString GetDataFilePath(int kind);

// The data folder as computed from the user's data location; start-up fixes it
// once for the run (SetDataFolder), until then each call computes it afresh.
QString DefaultDataFolder();
void SetDataFolder(const QString& path);

// The names of the four subfolders, in the order they are refreshed.
inline constexpr const char* kDataSubfolders[] = {"Graphics", "DemoData", "Manual", "ComData"};

// True when the folder exists or could be created with every missing parent.
// Otherwise shows "Path <path> doesn't exist and could not be created." and
// returns false.
bool EnsureFolderExists(const QString& path);
