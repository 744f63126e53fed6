/*
 * Resolves the program's per-user data folder, its subfolders and a few named files inside it. The
 * base is the per-user data location plus a fixed two-level suffix, unless SetDataFolder has
 * stored a path in the shared static, which every later GetDataFolder call then uses.
 * GetDataFilePath builds on GetDataFolder. EnsureFolderExists is a separate step that creates a
 * folder and tells the user when it cannot.
 */
#include "DataFolder.h"

#include "SystemPaths.h"
#include "UiService.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString& fixedDataFolder()
{
    // A function-local static is initialised on first use, so a caller that runs before
    // SetDataFolder sees empty text and gets the default.
    static QString path;
    return path;
}

} // namespace

QString DefaultDataFolder()
{
    return cls_SystemPaths().Path(cls_SystemPaths::CSIDL_LOCAL_APPDATA, true, false)
           + QStringLiteral("/Nardek/InstrumentSuite");
}

void SetDataFolder(const QString& path)
{
    fixedDataFolder() = path;
}

QString GetDataFolder(int kind)
{
    // Empty text means nothing has been fixed, so SetDataFolder with empty text goes back to
    // computing the default on each call.
    const QString base = fixedDataFolder().isEmpty() ? DefaultDataFolder() : fixedDataFolder();
    switch (kind) {
    case 2:
        return base + QStringLiteral("/Graphics");
    case 3:
        return base + QStringLiteral("/Manual");
    case 4:
        return base + QStringLiteral("/ComData");
    case 5:
        return base + QStringLiteral("/DemoData");
    default:
        return base;
    }
}

QString GetDataFilePath(int kind)
{
    switch (kind) {
    case 2:
        return GetDataFolder(1) + QStringLiteral("/settings.dat");
    case 3:
        return GetDataFolder(2) + QStringLiteral("/progress.svg");
    case 0:
        return GetDataFolder(3) + QStringLiteral("/manual.pdf");
    default:
        return {};
    }
}

bool EnsureFolderExists(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    // Every missing parent is created as well.
    if (!path.isEmpty() && QDir().mkpath(QDir(path).absolutePath()))
        return true;
    bw::ui::message(QStringLiteral("Path ") + path + QStringLiteral(" doesn't exist and could not be created.\r\n")
                    + QStringLiteral("Please check with your system administrator that you have full access to this path"));
    return false;
}
