#pragma once
// The technical-support contact data: a small text file of the data folder
// (Manual/TechSupport.txt) that a distributor can edit, with one "Key=value" per
// line (Intro, Email, Website, Phone, Fax, and one Mail line per line of the
// postal address); "#" starts a comment line.

#include <QString>
#include <QStringList>

struct TechSupportContacts {
    QString intro;
    QString email;
    QString website;
    QString phone;
    QString fax;
    QStringList mail;

    // Reads the file; keys are compared without regard to case, unknown keys and
    // a missing file leave the fields empty.
    static TechSupportContacts Read(const QString& path);

    // The address a click opens: "mailto:" + the e-mail address when it is a
    // plain address, the web site when it is an http or https address; else empty.
    QString MailLink() const;
    QString WebLink() const;
};

// Manual/TechSupport.txt of the data folder.
QString TechSupportFilePath();
