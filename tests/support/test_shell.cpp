// Opening documents and addresses with the desktop's default application: web and
// mail addresses and files go to the desktop, any other kind of address is refused
// (an address from outside, such as one in a downloaded text, must not start an
// arbitrary handler).
#include "lShell.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop: receives what would be opened.
class Desktop : public QObject {
    Q_OBJECT
public:
    Desktop()
    {
        for (const QString& scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~Desktop() override
    {
        for (const QString& scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    static QStringList schemes()
    {
        return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file"),
                QStringLiteral("ftp"), QStringLiteral("smb"), QStringLiteral("javascript"), QStringLiteral("x-scheme")};
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(ShellOpen, WebMailAndFilesOpenOtherAddressesAreRefused)
{
    struct Case {
        const char* target;
        const char* opens; // the address the desktop gets, "" when refused
    } cases[] = {
        {"https://www.nardek.com", "https://www.nardek.com"},
        {"http://www.nardek.com/versions.txt", "http://www.nardek.com/versions.txt"},
        {"mailto:support@nardek.com", "mailto:support@nardek.com"},
        {"/home/me/Manual/manual file.pdf", "file:///home/me/Manual/manual file.pdf"},
        {"  /tmp/a.pdf  ", "file:///tmp/a.pdf"},
        {"file:///tmp/b.pdf", "file:///tmp/b.pdf"},
        {"ftp://example.com/x", ""},
        {"smb://server/share", ""},
        {"javascript:alert(1)", ""},
        {"x-scheme:run", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Desktop desktop;
        const bool accepted = lFile_ShellOpen(QString::fromUtf8(c.target));
        const QString expected = QString::fromUtf8(c.opens);
        EXPECT_EQ(accepted, !expected.isEmpty());
        ASSERT_EQ(desktop.opened.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty())
            EXPECT_EQ(desktop.opened[0].toString(), expected);
    }
}

} // namespace

#include "test_shell.moc"
