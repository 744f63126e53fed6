/*
 * Maps the two supported folder numbers to paths through Qt's standard locations.
 * installationFolder checks a process-wide override first, then a share folder beside the
 * program's folder. Path normalises the result to forward slashes without a trailing separator,
 * and can create the folder.
 */
#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& installationOverride()
{
    static QString path;
    return path;
}

QString withoutTrailingSeparator(QString path)
{
    // A lone '/' is kept so the root stays a path, e.g. '/opt/x//' becomes '/opt/x'.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QString cls_SystemPaths::installationFolder()
{
    if (!installationOverride().isEmpty())
        return installationOverride();
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/benchware"));
    // A build tree has no share folder, so the program's own folder is used.
    return QFileInfo(installed).isDir() ? installed : programDir;
}

void cls_SystemPaths::setInstallationFolder(const QString& path)
{
    installationOverride() = withoutTrailingSeparator(path);
}

QString cls_SystemPaths::Path(int folderId, bool /*useDefault*/, bool create) const
{
    QString path;
    switch (folderId) {
    case CSIDL_LOCAL_APPDATA:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case CSIDL_PROGRAM_FILES:
        path = installationFolder();
        break;
    default:
        return {};
    }
    if (path.isEmpty())
        return {};
    path = withoutTrailingSeparator(QDir::fromNativeSeparators(path));
    if (create && !QDir().mkpath(path))
        return {};
    return path;
}
