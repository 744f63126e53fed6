// versions.txt of the update check on arbitrary texts: the entries of a
// section, and the comparison of the versions it lists.
//
// Input: the first line is the version key asked for, the rest is the file
// (UTF-8). Every pair of successive entry values is compared both ways.

#include "VersionFile.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_versions: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf(u'\n');
    const QString key = lineEnd < 0 ? input : input.left(lineEnd);
    const QString file = lineEnd < 0 ? QString() : input.mid(lineEnd + 1);

    bw::update::IsVersionFile(file);
    const QMap<QString, QString> entries = bw::update::SectionEntries(file, key);
    QStringList values;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        check(it.key() == it.key().trimmed() && !it.key().contains(u'=') && !it.value().contains(u'='),
              "an entry's key is not trimmed, or key or value holds \"=\"");
        check(!it.value().contains(u'\n') && !it.value().contains(u'\r'), "an entry's value holds a line break");
        values.append(it.value());
    }
    values.append(QStringLiteral("1.2.3"));

    for (qsizetype i = 0; i + 1 < values.size() && i < 20; ++i) {
        const QString& a = values[i];
        const QString& b = values[i + 1];
        const auto same = bw::update::CompareVersions(a, a);
        check(same.error || same.upToDate, "a version is not up to date against itself");
        const auto ab = bw::update::CompareVersions(a, b);
        const auto ba = bw::update::CompareVersions(b, a);
        check(ab.error == ba.error, "a comparison fails one way only");
        check(ab.error != ab.errorText.isEmpty(), "an error without its text, or a text without an error");
        if (!ab.error)
            check(ab.upToDate || ba.upToDate, "each version is newer than the other");
    }
    return 0;
}
