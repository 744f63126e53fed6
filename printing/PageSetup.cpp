#include "PageSetup.h"

#include "lMisc.h"

#include <QLocale>
#include <QStringList>

namespace {

const QChar kItemSeparator(30);
const QChar kEscapedLf(29);
const QChar kEscapedCr(28);
const QChar kEscapedStar(31);

QString flagText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

QString escaped(QString text)
{
    text.replace(u'\n', kEscapedLf);
    text.replace(u'\r', kEscapedCr);
    text.replace(u'*', kEscapedStar);
    return text;
}

QString unescaped(QString text)
{
    text.replace(kEscapedLf, u'\n');
    text.replace(kEscapedCr, u'\r');
    text.replace(kEscapedStar, u'*');
    return text;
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
        const float margin = static_cast<float>(lMisc_Val(value));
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
