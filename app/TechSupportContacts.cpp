/*
 * Parses the contact file line by line into fields, and checks two of them before they become
 * clickable links. MailLink accepts only a plain address pattern; WebLink accepts only a valid
 * http or https URL with a host.
 */
#include "TechSupportContacts.h"

#include "DataFolder.h"
#include "lFile.h"

#include <QRegularExpression>
#include <QUrl>

TechSupportContacts TechSupportContacts::Read(const QString& path)
{
    TechSupportContacts contacts;
    QString text, error;
    // An unreadable file returns with all fields empty, the same as an empty file.
    if (!lFile_ReadAllText(path, text, error))
        return contacts;
    for (const QString& raw : lFile_SplitLines(text)) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // equals <= 0 skips lines without "=" and lines that start with it, whose key would be
        // empty. "Email = a@b" gives the key "email" and the value "a@b".
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        // A repeated key other than Mail keeps its last value; each Mail line appends one entry.
        if (key == QLatin1String("intro"))
            contacts.intro = value;
        else if (key == QLatin1String("email"))
            contacts.email = value;
        else if (key == QLatin1String("website"))
            contacts.website = value;
        else if (key == QLatin1String("phone"))
            contacts.phone = value;
        else if (key == QLatin1String("fax"))
            contacts.fax = value;
        else if (key == QLatin1String("mail"))
            contacts.mail << value;
    }
    return contacts;
}

QString TechSupportContacts::MailLink() const
{
    // A plain address only: nothing that would add headers or a body to the message.
    static const QRegularExpression address(QStringLiteral(R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+$)"));
    return address.match(email).hasMatch() ? QStringLiteral("mailto:") + email : QString();
}

QString TechSupportContacts::WebLink() const
{
    // StrictMode makes a URL with invalid characters invalid rather than having them corrected.
    const QUrl url(website, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The website text is returned as written, not in the parsed URL's form.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
               ? website
               : QString();
}

QString TechSupportFilePath()
{
    return GetDataFolder(3) + QStringLiteral("/TechSupport.txt");
}
