/*
 * Reads versions.txt text. It recognises the file by its header, gathers one product's section
 * into a key-value map, and compares dotted version strings part by part.
 */
#include "VersionFile.h"

#include "lFile.h"
#include "lMisc.h"

#include <QStringList>

namespace bw::update {

bool IsVersionFile(const QString& text)
{
    return text.startsWith(QLatin1String(kVersionFileHeader));
}

QMap<QString, QString> SectionEntries(const QString& text, const QString& versionKey)
{
    QMap<QString, QString> entries;
    const QString header = u'[' + versionKey + u']';
    const QStringList lines = lFile_SplitLines(text);
    qsizetype i = 0;
    // Skips to the first line containing the bracketed key. When no line does, i ends past the end
    // and the loop below adds nothing.
    while (i < lines.size() && !lines[i].contains(header))
        ++i;
    for (++i; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.contains(u'[') && line.contains(u']'))
            break;
        if (line.count(u'=') != 1)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Only the key is trimmed: "SoftVrs = 2.1" gives the key "SoftVrs" and the value " 2.1".
        entries.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return entries;
}

VersionComparison CompareVersions(const QString& current, const QString& latest)
{
    VersionComparison result;
    const QStringList have = current.split(u'.');
    const QStringList newest = latest.split(u'.');
    const auto hasEmptyPart = [](const QStringList& parts) {
        for (const QString& p : parts)
            if (p.isEmpty())
                return true;
        return false;
    };
    if (have.size() != newest.size() || hasEmptyPart(have) || hasEmptyPart(newest)) {
        result.error = true;
        result.errorText = "Unable to resolve incompatible version numbers! " + current + " - " + latest;
        return result;
    }
    // For example, "1.10" against "1.9": the first parts are equal, then 9 is below 10 when read
    // as numbers, so the current version is up to date. Against "1.11" it is not.
    for (qsizetype i = 0; i < have.size(); ++i) {
        const double mine = lMisc_Val(have[i]);
        const double theirs = lMisc_Val(newest[i]);
        if (theirs < mine) {
            result.upToDate = true;
            return result;
        }
        if (theirs > mine)
            return result;
    }
    result.upToDate = true;
    return result;
}

} // namespace bw::update
