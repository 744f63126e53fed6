#include "PageSetup.h"

#include "lMisc.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QChar kItemSeparator(30);
// Characters that would not survive a text in settings.dat, each written as a
// control character that no one types: a line break ends the value's line, "*"
// starts a comment, a double quote upsets the quoting of a value with blanks, a
// tab outside quotes is dropped as a blank, and "=" would make the item unreadable.
struct Escape {
    char16_t plain;
    char16_t stored;
};
constexpr Escape kEscapes[] = {{u'\n', 29}, {u'\r', 28}, {u'*', 31}, {u'"', 26}, {u'=', 25}, {u'\t', 24}};

QString flagText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

QString escaped(QString text)
{
    for (const Escape &e : kEscapes)
        text.replace(QChar(e.plain), QChar(e.stored));
    return text;
}

QString unescaped(QString text)
{
    for (const Escape &e : kEscapes)
        text.replace(QChar(e.stored), QChar(e.plain));
    return text;
}

// A margin written under a decimal comma ("1,5") reads as the margin it was;
// anything else takes the leading-number rule.
float marginValue(QString text)
{
    static const QRegularExpression decimalComma(QStringLiteral("^(\\s*[+-]?\\d+),(\\d)"));
    text.replace(decimalComma, QStringLiteral("\\1.\\2"));
    return lMisc_ToSingle(lMisc_Val(text));
}

} // namespace

QString PageSetupMarginText(float cm)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Up to seven significant digits, no trailing zeros, as a single's general form.
    QString text = locale.toString(static_cast<double>(cm), 'g', 7);
    return text;
}

QString PageSetupToText(const PageSetupRecord &r)
{
    const QStringList items = {
        QStringLiteral("ISHEADER=") + flagText(r.IsHeaderAdded),
        QStringLiteral("ISFOOTER=") + flagText(r.IsFooterAdded),
        QStringLiteral("ISNOTES=") + flagText(r.IsNotesAtEnd),
        QStringLiteral("ISDATE=") + flagText(r.IsDateTimeAdded),
        QStringLiteral("ISPAGENUM=") + flagText(r.IsPageNumberAdded),
        QStringLiteral("ISPORTRAIT=") + flagText(r.IsPortrait),
        QStringLiteral("MARGINTOP=") + PageSetupMarginText(r.MarginTop),
        QStringLiteral("MARGINBOT=") + PageSetupMarginText(r.MarginBottom),
        QStringLiteral("MARGINLEFT=") + PageSetupMarginText(r.MarginLeft),
        QStringLiteral("MARGINRIGHT=") + PageSetupMarginText(r.MarginRight),
        QStringLiteral("OUTPUTTO=") + QString::number(r.OutputTo),
        QStringLiteral("OUTPUTFILE=") + escaped(r.OutputFile),
        QStringLiteral("HEADER=") + escaped(r.Header),
        QStringLiteral("FOOTER=") + escaped(r.Footer),
        QStringLiteral("NOTES=") + escaped(r.Notes),
    };
    return items.join(kItemSeparator);
}

void PageSetupFromText(PageSetupRecord &r, const QString &text)
{
    for (const QString &item : text.split(kItemSeparator)) {
        const QStringList parts = item.split(u'=');
        if (parts.size() != 2)
            continue;
        const QString &key = parts[0];
        const QString &value = parts[1];
        const bool flag = lMisc_ValInt(value) != 0;
        const float margin = marginValue(value);
        if (key == QLatin1String("ISHEADER")) r.IsHeaderAdded = flag;
        else if (key == QLatin1String("ISFOOTER")) r.IsFooterAdded = flag;
        else if (key == QLatin1String("ISNOTES")) r.IsNotesAtEnd = flag;
        else if (key == QLatin1String("ISDATE")) r.IsDateTimeAdded = flag;
        else if (key == QLatin1String("ISPAGENUM")) r.IsPageNumberAdded = flag;
        else if (key == QLatin1String("ISPORTRAIT")) r.IsPortrait = flag;
        else if (key == QLatin1String("MARGINTOP")) r.MarginTop = margin;
        else if (key == QLatin1String("MARGINBOT")) r.MarginBottom = margin;
        else if (key == QLatin1String("MARGINLEFT")) r.MarginLeft = margin;
        else if (key == QLatin1String("MARGINRIGHT")) r.MarginRight = margin;
        else if (key == QLatin1String("OUTPUTTO")) r.OutputTo = lMisc_ValInt(value);
        else if (key == QLatin1String("OUTPUTFILE")) r.OutputFile = unescaped(value);
        else if (key == QLatin1String("HEADER")) r.Header = unescaped(value);
        else if (key == QLatin1String("FOOTER")) r.Footer = unescaped(value);
        else if (key == QLatin1String("NOTES")) r.Notes = unescaped(value);
    }
}
