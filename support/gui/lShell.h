#pragma once
// Opening a document, a web address or a mail address with the desktop's
// default application.

#include <QString>

// Opens `target`: an http, https or mailto address, a file:// address, or a file
// path. Other address schemes are refused. Errors are ignored; nothing is shown
// when the target cannot be opened. Returns whether the desktop accepted it.
bool lFile_ShellOpen(const QString& target);
