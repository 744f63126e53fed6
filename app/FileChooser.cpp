/*
 * Routes every file choice through one replaceable function. chooseFile calls an installed chooser
 * when it holds a target; otherwise it builds a QFileDialog from the request. FolderOfChosenFile
 * turns the chosen path into the folder to remember.
 */
#include "FileChooser.h"

#include <QFileDialog>

namespace bw::app {

namespace {

FileChooser& installed()
{
    // This function-local static is built on first use and shared by setFileChooser and
    // chooseFile.
    static FileChooser chooser;
    return chooser;
}

QString standardDialog(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Replacing a file is asked by the program itself, once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (request.save)
        dialog.setDefaultSuffix(request.suffix);
    // A cancelled dialog and a dialog with no selection both give empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

void setFileChooser(FileChooser chooser)
{
    installed() = std::move(chooser);
}

QString FolderOfChosenFile(const QString& path, const QString& previous)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Examples: "b.cfg" gives previous; "/a/" is returned whole; "/a/b.cfg" gives "/a"; "/b.cfg"
    // gives "/", because left(0) would be empty.
    if (slash < 0)
        return previous;
    if (slash == path.size() - 1)
        return path;
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString chooseFile(QWidget* parent, const FileRequest& request)
{
    return installed() ? installed()(parent, request) : standardDialog(parent, request);
}

} // namespace bw::app
