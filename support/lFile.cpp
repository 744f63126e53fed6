/*
 * Reads the program's text files. Bytes are decoded as UTF-8 when valid and as Latin-1 otherwise,
 * then split on any of the three line endings. lFile_ReadAllText reads through the C library so
 * that failures carry the system error number. lFile_GetIniValue decodes, splits and scans the
 * whole file again on every call.
 */
#include "lFile.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

QString lFile_DecodeText(const QByteArray& bytes)
{
    // A stateless decoder keeps no partial sequence between calls, so hasError covers the whole
    // array.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QByteArray lFile_EncodeText(const QString& text)
{
    return text.toUtf8();
}

QStringList lFile_SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF is one ending, e.g. 'a\r\nb' gives 'a' and 'b', not 'a', '' and 'b'.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool lFile_ReadAllText(const QString& path, QString& text, QString& errorText)
{
    text.clear();
    errorText.clear();
    auto fail = [&](int error) {
        errorText = QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(" [") + QString::number(error)
                    + u']';
        return false;
    };
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return fail(errno);
    QByteArray bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(got));
    // errno is taken before fclose can change it; EIO is reported when the stream's error flag is
    // set but errno is 0.
    const int readError = std::ferror(file) ? (errno ? errno : EIO) : 0;
    std::fclose(file);
    if (readError)
        return fail(readError);
    text = lFile_DecodeText(bytes);
    return true;
}

QString lFile_GetIniValue(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QStringList lines = lFile_SplitLines(lFile_DecodeText(file.readAll()));
    const QString header = u'[' + section.toUpper() + u']';
    const QString wantedKey = key.toUpper();
    bool inside = false;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[')) {
            // The header comparison ignores case and surrounding blanks, e.g. ' [general] '
            // matches section 'General'.
            if (line.trimmed().toUpper() == header)
                inside = true;
            continue;
        }
        // A line no longer than the key cannot hold the key plus '=', so it is skipped before the
        // '=' check.
        if (line.size() <= key.size())
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return defaultValue;
        if (inside && line.left(equals).toUpper() == wantedKey) {
            const QString value = line.mid(equals + 1);
            // An empty value counts as absent and gives the default.
            return value.isEmpty() ? defaultValue : value;
        }
    }
    return defaultValue;
}
