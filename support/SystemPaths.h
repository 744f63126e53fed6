#pragma once
// The system's standard folders, by the classic folder numbers the program asks
// for. On Linux the per-user local application-data folder is the per-user data
// location (for example ~/.local/share) and the program-files folder is the
// program's installation folder: <prefix>/share/benchware beside an installed
// program, the program's own folder in a build tree.

#include <QString>

class cls_SystemPaths {
public:
    static constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
    static constexpr int CSIDL_PROGRAM_FILES = 0x0026;

    // The folder's full path without a trailing separator, or empty text when the
    // folder is unknown or cannot be determined. With `create` the folder is made
    // when missing. Both folders have a single location here, so `useDefault`
    // (default versus current location) changes nothing.
    QString Path(int folderId, bool useDefault, bool create) const;

    // True: the folder look-up is always available.
    bool Enhanced() const { return true; }

    // The installation folder: <dir of the program>/../share/benchware when it
    // exists, else the program's own folder. Tests and tools may place it
    // elsewhere with setInstallationFolder (an empty path goes back to the rule).
    static QString installationFolder();
    static void setInstallationFolder(const QString& path);
};
