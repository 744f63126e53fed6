#include "GraphLabels.h"

#include <QLocale>

#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

} // namespace

QString GraphFormatNumber(double value, const QString &format)
{
    const QLocale locale;
    if (format.isEmpty()) {
        QString text = QString::number(value, 'g', 15);
        return text.replace(u'.', locale.decimalPoint());
    }

    // The placeholders run from the first of 0 # . , to the last 0 or #.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (first < 0 && (isPlaceholder(c) || c == u'.' || c == u','))
            first = i;
        if (isPlaceholder(c))
            last = i;
    }
    if (last < 0)
        return format; // nothing to fill in: the format is all literal text
    const QString prefix = format.left(first);
    const QString suffix = format.mid(last + 1);
    const QString body = format.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString whole = point < 0 ? body : body.left(point);
    const QString decimals = point < 0 ? QString() : body.mid(point + 1);

    const int minWhole = static_cast<int>(whole.count(u'0'));
    const bool grouping = whole.contains(u',');
    const int minDecimals = static_cast<int>(decimals.count(u'0'));
    const int maxDecimals = minDecimals + static_cast<int>(decimals.count(u'#'));

    QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    qsizetype dot = digits.indexOf(u'.');
    QString wholeDigits = dot < 0 ? digits : digits.left(dot);
    QString decimalDigits = dot < 0 ? QString() : digits.mid(dot + 1);
    while (decimalDigits.size() > minDecimals && decimalDigits.endsWith(u'0'))
        decimalDigits.chop(1);
    bool isZero = true;
    for (const QChar c : wholeDigits + decimalDigits)
        isZero = isZero && c == u'0';

    if (wholeDigits == u"0" && minWhole == 0)
        wholeDigits.clear();
    while (wholeDigits.size() < minWhole)
        wholeDigits.prepend(u'0');
    if (grouping) {
        for (qsizetype i = wholeDigits.size() - 3; i > 0; i -= 3)
            wholeDigits.insert(i, locale.groupSeparator());
    }

    QString text = prefix;
    if (value < 0 && !isZero)
        text += u'-';
    text += wholeDigits;
    if (!decimalDigits.isEmpty())
        text += locale.decimalPoint() + decimalDigits;
    return text + suffix;
}

namespace {

QString timeText(double v, int mode, int decimals)
{
    const double h = std::floor(v / 3600.0);
    const double m = std::floor((v - 3600.0 * h) / 60.0);
    const float s = static_cast<float>(v - 3600.0 * h - 60.0 * m);
    const QString fraction = decimals > 0 ? QStringLiteral(".") + QString(decimals, u'0') : QString();
    const QString seconds = QStringLiteral("00") + fraction;
    if (mode == 3)
        return GraphFormatNumber(h, QStringLiteral("000")) + u':' + GraphFormatNumber(m, QStringLiteral("00"))
               + u':' + GraphFormatNumber(s, seconds);
    if (h != 0)
        return GraphFormatNumber(h, QStringLiteral("0")) + u':' + GraphFormatNumber(m, QStringLiteral("00"))
               + u':' + GraphFormatNumber(s, seconds);
    if (m != 0)
        return GraphFormatNumber(m, QStringLiteral("0")) + u':' + GraphFormatNumber(s, seconds);
    return GraphFormatNumber(s, QStringLiteral("0") + fraction);
}

} // namespace

QString GraphLabelText(double value, int formatMode, const QString &formatStr, const QString &unitSuffix)
{
    QString text;
    switch (formatMode) {
    case 0: break;
    case 1: text = GraphFormatNumber(value, formatStr); break;
    case 2:
    case 3: text = timeText(value, formatMode, static_cast<int>(formatStr.size())); break;
    default: text = QStringLiteral("???"); break;
    }
    return text + unitSuffix;
}
