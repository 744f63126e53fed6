// Whole-file reading, key look-ups in sectioned files and the system folders.
#include "SystemPaths.h"
#include "lFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // QFile's WriteOnly mode truncates an existing file, so writing to the same path again
    // replaces its contents. The file is closed when `file` leaves scope, so the bytes are on disk
    // before the caller reads them. A failed ASSERT here only returns from this helper, and the
    // calling test then goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ReadAllText, EmptyMissingAndEightBitFiles)
{
    QTemporaryDir dir;
    // Both outputs start as "old", so the empty-file read below shows that it clears them rather
    // than leaving them as they were.
    QString text = QStringLiteral("old");
    QString error = QStringLiteral("old");

    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    writeBytes(empty, {});
    EXPECT_TRUE(lFile_ReadAllText(empty, text, error));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(error.isEmpty());

    EXPECT_FALSE(lFile_ReadAllText(dir.filePath(QStringLiteral("missing.txt")), text, error));
    // A missing file fails with a message that ends in a bracketed code; the size check shows that
    // some text comes before that code.
    EXPECT_TRUE(error.endsWith(QStringLiteral(" [2]"))) << error.toStdString();
    EXPECT_GT(error.size(), 4);

    const QString latin = dir.filePath(QStringLiteral("latin.txt"));
    // The literal is split so that 'e' is not read as part of the \xDF hex escape. These bytes are
    // not valid UTF-8, and the expected text shows each byte taken as one Latin-1 character, with
    // CR LF kept.
    writeBytes(latin, QByteArray("Gr\xFC\xDF" "e\r\n", 7));
    EXPECT_TRUE(lFile_ReadAllText(latin, text, error));
    EXPECT_EQ(text, QStringLiteral("Grüße\r\n"));

    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    writeBytes(utf8, QStringLiteral("Grüße").toUtf8());
    EXPECT_TRUE(lFile_ReadAllText(utf8, text, error));
    EXPECT_EQ(text, QStringLiteral("Grüße"));
}

TEST(SplitLines, AllLineEndings)
{
    EXPECT_EQ(lFile_SplitLines(QStringLiteral("a\r\nb\rc\nd")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // The final line ending adds no empty element: two items come back, not three.
    EXPECT_EQ(lFile_SplitLines(QStringLiteral("a\r\n\r\n")), (QStringList{QStringLiteral("a"), QString()}));
    // Empty input gives an empty list, not a list holding one empty string.
    EXPECT_TRUE(lFile_SplitLines(QString()).isEmpty());
}

TEST(GetIniValue, Table)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hops.dat"));
    // The NUMHOPS=7 line stands before any section, so the GENERAL lookups below return 12 and not
    // 7.
    writeBytes(path, "NUMHOPS=7\r\n"
                     "\r\n"
                     "[general]\r\n"
                     "NUMHOPS=12\r\n"
                     "Name= spaced \r\n"
                     "Empty=\r\n"
                     "[Other]\r\n"
                     "Later=yes\r\n");
    const QString d = QStringLiteral("dflt");
    // Section and key names match regardless of case, and the value keeps its surrounding spaces.
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("GENERAL"), QStringLiteral("NumHops"), d, path), QStringLiteral("12"));
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("General"), QStringLiteral("name"), d, path), QStringLiteral(" spaced "));
    // An empty value counts as absent and yields the default.
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("GENERAL"), QStringLiteral("Empty"), d, path), d);
    // Later section lines do not end the search.
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("GENERAL"), QStringLiteral("Later"), d, path), QStringLiteral("yes"));
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("Missing"), QStringLiteral("NumHops"), d, path), d);
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("GENERAL"), QStringLiteral("NumHops"), d, dir.filePath(QStringLiteral("none"))), d);

    const QString broken = dir.filePath(QStringLiteral("broken.dat"));
    writeBytes(broken, "[GENERAL]\r\na comment line\r\nNumHops=12\r\n");
    // A line longer than the key that is not the key stops the lookup, so the NumHops below it is
    // never reached.
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("GENERAL"), QStringLiteral("NumHops"), d, broken), d);
    // A line no longer than the key is passed over.
    writeBytes(broken, "[GENERAL]\r\nshort\r\nNumHops=12\r\n");
    EXPECT_EQ(lFile_GetIniValue(QStringLiteral("GENERAL"), QStringLiteral("NumHops"), d, broken), QStringLiteral("12"));
}

TEST(SystemPaths, LocalDataFollowsTheUserDataLocationAndProgramFilesTheInstallation)
{
    QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data/"))));
    cls_SystemPaths::setInstallationFolder(home.filePath(QStringLiteral("install/")));

    cls_SystemPaths paths;
    // The local data folder comes from XDG_DATA_HOME, returned without the trailing slash it was
    // set with.
    EXPECT_EQ(paths.Path(cls_SystemPaths::CSIDL_LOCAL_APPDATA, true, false), home.filePath(QStringLiteral("data")));
    EXPECT_EQ(paths.Path(cls_SystemPaths::CSIDL_PROGRAM_FILES, true, false), home.filePath(QStringLiteral("install")));
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral("install"))).exists());
    // With the third argument true, the installation folder is created.
    EXPECT_EQ(paths.Path(cls_SystemPaths::CSIDL_PROGRAM_FILES, true, true), home.filePath(QStringLiteral("install")));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("install"))).exists());
    EXPECT_TRUE(paths.Path(0x0005, true, false).isEmpty());

    // Both pieces of global state are restored; the null check tells a variable that was unset
    // apart from one that was set but empty.
    cls_SystemPaths::setInstallationFolder({});
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}

} // namespace
