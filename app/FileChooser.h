#pragma once
// The standard file dialog for choosing a configuration file, behind one door so
// that tests can answer it.

#include <QString>

#include <functional>

class QWidget;

namespace bw::app {

struct FileRequest {
    bool save = false;   // a file to write (else one to read)
    QString title;
    QString folder;      // initial folder; empty: the dialog's own choice
    QString filter;      // e.g. "Configuration File (*.cfg)"
    QString suffix;      // added to a typed name without one (saving)
};

// Returns the chosen file's full path, or empty text when the user cancelled.
using FileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;

// Installs a chooser (tests); an empty one goes back to the standard dialog.
void setFileChooser(FileChooser chooser);
QString chooseFile(QWidget* parent, const FileRequest& request);

// The folder to remember after `path` was chosen: the path without its last part
// (a path ending in "/" is kept whole); `previous` for a path without any "/".
QString FolderOfChosenFile(const QString& path, const QString& previous);

} // namespace bw::app
