/*
 * Opens a target with the desktop's default handler. Only four address schemes are accepted, and
 * text that does not parse as an address is treated as a local file path.
 */
#include "lShell.h"

#include <QDesktopServices>
#include <QUrl>

bool lFile_ShellOpen(const QString& target)
{
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return false;
    QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A single letter before ":" would be a drive letter, never an address.
    if (!url.isValid() || scheme.size() <= 1) {
        url = QUrl::fromLocalFile(trimmed);
    } else if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")
               && scheme != QStringLiteral("mailto") && scheme != QStringLiteral("file")) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}
