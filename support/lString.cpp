/*
 * Quotes and unquotes text by doubling quote characters, and looks up key=value lines in CR LF
 * separated text. The key is compared without regard to case, spaces and tabs are trimmed from the
 * line and from the value, and the first match wins.
 */
#include "lString.h"

#include <QStringList>

QString lString_Quote(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString lString_Unquote(const QString& text)
{
    // Without this check the loop would read the pair as one doubled quote and return '"'.
    // Otherwise lone quotes are dropped and each doubled pair gives one, e.g. '"a""b"' gives
    // 'a"b'.
    if (text == QStringLiteral("\"\""))
        return {};
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"') {
            result += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'"') {
            result += u'"';
            ++i;
        }
    }
    return result;
}

namespace {

QString trimBlanks(const QString& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(start, end - start);
}

} // namespace

QString lString_GetKeyValue(const QString& text, const QString& key, const QString& defaultValue)
{
    const QString prefix = key + u'=';
    // The appended CR LF makes split end with an empty piece, which the length check skips.
    const QStringList lines = (text + QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        // Lines of at most two characters are skipped, e.g. 'a=' for key 'a' gives the default.
        if (line.size() <= 2)
            continue;
        const QString trimmed = trimBlanks(line);
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive))
            return trimBlanks(trimmed.mid(prefix.size()));
    }
    return defaultValue;
}
