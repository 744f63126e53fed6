// The configuration-file format: what the reader makes of hand-written and
// program-written files, every operation's results and messages, and the writer's
// exact bytes.
#include "ScriptedUi.h"
#include "fil_CfgFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include <sys/resource.h>

// Google Test picks up this overload when it prints a QString in a failed expectation, so values
// show as quoted text rather than raw bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Cfg = fil_CfgFile;

// A file that cannot be opened yields a marker rather than an empty array, so a missing file never
// matches an expected empty file such as the one written from an empty object.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT here only returns from this helper, so the calling test keeps running with the
// file unwritten.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The object's content in a compact form: "[A]" per section, then "type name=value"
// per setting, values with CR LF shown as "|".
QString dump(const Cfg& cfg)
{
    // Sections and settings are indexed from 1 up to their count inclusive, and values are fetched
    // with an empty default. For example, section A holding a type-4 Log of "one\r\ntwo" dumps as
    // "[A]\n4 Log=one|two".
    QStringList out;
    for (int s = 1; s <= cfg.ckelm_GetNumSections(); ++s) {
        out << u'[' + cfg.ckelm_GetSectionName(s) + u']';
        for (int i = 1; i <= cfg.ckelm_GetNumSettings(s); ++i)
            out << QString::number(cfg.ckelm_GetSettingType(s, i)) + u' ' + cfg.ckelm_GetSettingName(s, i) + u'='
                       + cfg.ckelm_GetSettingValue(s, i, {}).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    }
    return out.join(u'\n');
}

// Each test gets its own temporary directory and a scripted UI. Because scope_ is declared after
// ui_, it is constructed after it and destroyed before it, so the installed service never outlives
// the UI it refers to.
class CfgFileTest : public ::testing::Test {
protected:
    // Every file a test touches lies inside the temporary directory, with test.cfg as the default
    // name.
    QString path(const QString& name = QStringLiteral("test.cfg")) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scope_{ui_};
};

// One reader scenario: the raw file bytes, how many leading lines count as header, and the
// expected content and message.
struct ReadCase {
    const char* what;
    QByteArray file;
    // Number of leading lines taken as header text before parsing starts; line numbers in messages
    // count from the line after them.
    int headerLines;
    const char* expected;   // dump() of the object after the read
    const char* error;      // "" on success, else the message with the path written as <P>
};

TEST_F(CfgFileTest, ReaderTable)
{
    // The cases pin quirks of the reader, not only its happy path. For example, "3 R=1.5*volts"
    // keeps "1.5" because "*" ends the line, and a quoted value containing "*" is cut there with
    // its opening quote kept and its blanks removed.
    const ReadCase cases[] = {
        {"blanks around name and =, quoted value with a space, text after the quote",
         "[A]\r\n1  My Name  =  \"two words\" trailing\r\n", 0, "[A]\n1 MyName=two words", ""},
        {"a second = belongs to the value", "[A]\r\n2 Key=1=2\r\n", 0, "[A]\n2 Key=1=2", ""},
        {"unquoted blanks and tabs are removed", "[A]\r\n1 P=a b\tc\r\n", 0, "[A]\n1 P=abc", ""},
        {"* starts a comment", "[A]\r\n3 R=1.5*volts\r\n", 0, "[A]\n3 R=1.5", ""},
        {"a quoted value with * keeps its opening quote and loses its blanks",
         "[A]\r\n1 T=\"a b*c\"\r\n", 0, "[A]\n1 T=\"ab", ""},
        {"type-5 lines are verbatim and empty lines keep their place",
         "[L]\r\n4 Log * comment\r\n5  first \"q\" * x\r\n5\r\n5third\r\n", 0,
         "[L]\n4 Log=  first \"q\" * x||third", ""},
        {"leading empty lines of a multi-line value are lost", "[L]\r\n4 Log\r\n5\r\n5\r\n5text\r\n", 0,
         "[L]\n4 Log=text", ""},
        {"a repeated section is merged", "[A]\r\n2 X=1\r\n[B]\r\n2 Y=2\r\n[A]\r\n2 Z=3\r\n", 0,
         "[A]\n2 X=1\n2 Z=3\n[B]\n2 Y=2", ""},
        {"comment lines, blank-led lines, 0 and 6 lines, empty lines",
         "* star\r\n; semi\r\nletters\r\n[A]\r\n 2 Indented=1\r\n\t2 Tabbed=1\r\n0 Zero=1\r\n6 Six=1\r\n\r\n2 Kept=1\r\n",
         0, "[A]\n2 Kept=1", ""},
        {"text after ] is ignored", "[A] trailing\r\n2 X=1\r\n", 0, "[A]\n2 X=1", ""},
        {"two header lines are not parsed", "[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0\r\n[A]\r\n2 X=1\r\n", 2,
         "[A]\n2 X=1", ""},
        {"without header lines [PROGRAM] is an empty section", "[PROGRAM]\r\n[A]\r\n", 0, "[PROGRAM]\n[A]", ""},
        {"lone LF and lone CR end lines too", "[A]\n2 X=1\r2 Y=2", 0, "[A]\n2 X=1\n2 Y=2", ""},
        {"a setting before any section stops the read", "2 X=1\r\n[A]\r\n", 0, "",
         "Error in config file <P>Bad Setting name or value on Line 1"},
        {"a duplicate name stops the read, earlier sections remain", "[A]\r\n2 X=1\r\n[B]\r\n\r\n1 Y=a\r\n3 Y=2\r\n", 0,
         "[A]\n2 X=1\n[B]\n1 Y=a", "Error in config file <P>Bad Setting name or value on Line 6"},
        {"a setting line without =", "[A]\r\n1 NoEquals\r\n", 0, "[A]",
         "Error in config file <P>Bad Setting name or value on Line 2"},
        {"a section line without ]", "[A]\r\n[Broken\r\n", 0, "[A]",
         "Error in config file <P>Bad Section Name on Line 2"},
        {"a 5 line after a section line that follows the 4 line", "[A]\r\n4 Log\r\n[B]\r\n5text\r\n", 0,
         "[A]\n4 Log=\n[B]", "Error in config file <P> Unable to insert multiline text on line 4"},
        {"a 5 line naming a setting of another type", "[A]\r\n4 M\r\n[B]\r\n1 M=x\r\n5y\r\n", 0,
         "[A]\n4 M=\n[B]\n1 M=x", "Error in config file <P> Unable to insert multiline text on line 5"},
        {"a 5 line before any 4 line, with a setting of empty name", "[A]\r\n2 =x\r\n5y\r\n", 0, "[A]\n2 =x",
         "Error in config file <P> Unable to insert multiline text on line 3"},
        {"a duplicate type-4 name", "[A]\r\n1 Log=x\r\n4 Log\r\n", 0, "[A]\n1 Log=x",
         "Error in config file <P>Bad Setting name or value on Line 3"},
        {"header lines missing", "[PROGRAM]\r\n", 2, "",
         "Error reading configuration file headers <P>: Input past end of file"},
        {"line numbers count from the first line after the header", "H1\r\nH2\r\n[A]\r\n7 x\r\n[bad\r\n", 2, "[A]",
         "Error in config file <P>Bad Section Name on Line 3"},
    };
    // All cases write to the same path, each overwriting the last, and each reads into a fresh
    // object.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path();
        writeBytes(file, c.file);
        Cfg cfg;
        // The header count must be set before the read, since it decides how many lines are
        // skipped from parsing.
        cfg.cfg_SetNumHeaderLines(c.headerLines);
        QString error;
        const bool ok = cfg.ckelm_ReadConfigFile(file, error);
        // The message embeds the real file path, so the <P> placeholder is replaced before
        // comparing.
        const QString expectedError = QString::fromUtf8(c.error).replace(QStringLiteral("<P>"), file);
        // Success must coincide exactly with an empty expected message, and the error string is
        // compared in both outcomes.
        EXPECT_EQ(ok, expectedError.isEmpty());
        EXPECT_EQ(error, expectedError);
        // On failure the stored last error must repeat the message returned through the out
        // parameter.
        if (!ok)
            EXPECT_EQ(cfg.cfg_GetLastError(), expectedError);
        // Content is checked on failure too: a read that stops midway keeps what it parsed so far,
        // as the duplicate-name case shows with [A] and the first Y.
        EXPECT_EQ(dump(cfg), QString::fromUtf8(c.expected));
    }
}

// The header lines are stored verbatim, CR LF endings included, and are not parsed as sections.
TEST_F(CfgFileTest, ReadKeepsTheHeaderAndFailsOnMissingFiles)
{
    writeBytes(path(), "[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0\r\n[A]\r\n");
    Cfg cfg;
    cfg.cfg_SetNumHeaderLines(2);
    QString error;
    ASSERT_TRUE(cfg.ckelm_ReadConfigFile(path(), error));
    EXPECT_EQ(cfg.cfg_GetHeader(), QStringLiteral("[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0\r\n"));

    // A failed open leaves the sections as they were.
    const QString missing = path(QStringLiteral("missing.cfg"));
    // A path that does not exist fails with a "not found" message, and the earlier content is
    // kept.
    EXPECT_FALSE(cfg.ckelm_ReadConfigFile(missing, error));
    EXPECT_EQ(error, QStringLiteral("Configuration file ") + missing + QStringLiteral(" not found"));
    EXPECT_EQ(cfg.cfg_GetLastError(), error);
    EXPECT_EQ(dump(cfg), QStringLiteral("[A]"));

    // A directory exists but cannot be read as a file. The message is "Error opening <path>: "
    // plus system text, so only the prefix is checked.
    EXPECT_FALSE(cfg.ckelm_ReadConfigFile(dir_.path(), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error opening ") + dir_.path() + QStringLiteral(": "))) << error.toStdString();
}

TEST_F(CfgFileTest, OperationsAndTheirMessages)
{
    Cfg cfg;
    QString value;
    // Inserting into a section that does not exist fails without setting any last-error text.
    EXPECT_FALSE(cfg.cfg_InsertNewSetting(QStringLiteral("A"), QStringLiteral("X"), 2, QStringLiteral("1")));
    EXPECT_EQ(cfg.cfg_GetLastError(), QString());

    // Add-or-modify: a new section, a new name, the same name, then a new type in place.
    EXPECT_FALSE(cfg.ckelm_AddModifySetting(QStringLiteral("A"), QStringLiteral("X"), 2, QStringLiteral("1")));
    // AddModify returns false when it had to create the setting (and the section, in the first
    // call) and true when it modified an existing one.
    EXPECT_FALSE(cfg.ckelm_AddModifySetting(QStringLiteral("A"), QStringLiteral("Y"), 1, QStringLiteral("y")));
    EXPECT_TRUE(cfg.ckelm_AddModifySetting(QStringLiteral("A"), QStringLiteral("X"), 2, QStringLiteral("5")));
    // A type change modifies in place: X keeps its position ahead of Y, now with type 3.
    EXPECT_TRUE(cfg.ckelm_AddModifySetting(QStringLiteral("A"), QStringLiteral("X"), 3, QStringLiteral("2.5")));
    EXPECT_EQ(dump(cfg), QStringLiteral("[A]\n3 X=2.5\n1 Y=y"));

    // Type-mismatch look-up.
    EXPECT_FALSE(cfg.cfg_GetSetting(QStringLiteral("A"), QStringLiteral("X"), 2, value, QStringLiteral("d")));
    EXPECT_EQ(value, QStringLiteral("d"));
    EXPECT_EQ(cfg.cfg_GetLastError(), QStringLiteral("Setting A:X Not Found"));
    EXPECT_TRUE(cfg.cfg_GetSetting(QStringLiteral("A"), QStringLiteral("X"), 3, value, QStringLiteral("d")));
    EXPECT_EQ(value, QStringLiteral("2.5"));
    // Setting names are case-sensitive, and a missing section also falls back to the default.
    EXPECT_FALSE(cfg.cfg_GetSetting(QStringLiteral("A"), QStringLiteral("x"), 3, value, QStringLiteral("d")));
    EXPECT_FALSE(cfg.cfg_GetSetting(QStringLiteral("B"), QStringLiteral("X"), 3, value, QStringLiteral("d")));
    EXPECT_EQ(value, QStringLiteral("d"));

    // Inserting an existing name fails whatever type is asked for.
    EXPECT_FALSE(cfg.cfg_InsertNewSetting(QStringLiteral("A"), QStringLiteral("Y"), 4, {}));
    EXPECT_EQ(cfg.cfg_GetLastError(), QStringLiteral("A:Y already exists"));
    EXPECT_FALSE(cfg.ckelm_AddSection(QStringLiteral("A")));
    EXPECT_EQ(cfg.cfg_GetLastError(), QStringLiteral("Section A already exists"));
    EXPECT_FALSE(cfg.cfg_AddMultiLineText(QStringLiteral("A"), QStringLiteral("Log"), QStringLiteral("x")));
    EXPECT_EQ(cfg.cfg_GetLastError(), QStringLiteral("MultiLine Setting A:Log doesn't exist"));
    // ChangeSetting needs the stored type: Y is type 1, so a type-2 change cannot locate it.
    EXPECT_FALSE(cfg.ckelm_ChangeSetting(QStringLiteral("A"), QStringLiteral("Y"), 2, QStringLiteral("z")));
    EXPECT_EQ(cfg.cfg_GetLastError(), QStringLiteral("A:Y couldn't be located"));
    EXPECT_TRUE(cfg.ckelm_ChangeSetting(QStringLiteral("A"), QStringLiteral("Y"), 1, QStringLiteral("z")));

    // Multi-line appends: an empty line on an empty value leaves it empty.
    ASSERT_TRUE(cfg.ckelm_AddSection(QStringLiteral("B")));
    ASSERT_TRUE(cfg.cfg_InsertNewSetting(QStringLiteral("B"), QStringLiteral("Log"), 4, {}));
    // Appending an empty line to an empty value leaves it empty. Each later line is joined with CR
    // LF, which dump shows as "|".
    EXPECT_TRUE(cfg.cfg_AddMultiLineText(QStringLiteral("B"), QStringLiteral("Log"), {}));
    EXPECT_TRUE(cfg.cfg_AddMultiLineText(QStringLiteral("B"), QStringLiteral("Log"), QStringLiteral("one")));
    EXPECT_TRUE(cfg.cfg_AddMultiLineText(QStringLiteral("B"), QStringLiteral("Log"), QStringLiteral("two")));
    EXPECT_EQ(dump(cfg), QStringLiteral("[A]\n3 X=2.5\n1 Y=z\n[B]\n4 Log=one|two"));

    // Look-ups by index and the section that sorts last.
    ASSERT_TRUE(cfg.ckelm_AddSection(QStringLiteral("Zeta")));
    ASSERT_TRUE(cfg.ckelm_AddSection(QStringLiteral("a")));
    int index = 0;
    // The comparison is case-sensitive, so lowercase "a" sorts after "Zeta". Sections are A, B,
    // Zeta, a, so the 1-based index returned is 4.
    EXPECT_EQ(cfg.ckelm_FindMaxSection(index), QStringLiteral("a"));
    EXPECT_EQ(index, 4);
    // FindSection is case-sensitive and returns -1 on a miss.
    EXPECT_EQ(cfg.ckelm_FindSection(QStringLiteral("Zeta")), 3);
    EXPECT_EQ(cfg.ckelm_FindSection(QStringLiteral("zeta")), -1);
    // Out-of-range indexes, including 0, give an empty name, -1 for counts and types, and the
    // caller's default for values.
    EXPECT_EQ(cfg.ckelm_GetSectionName(5), QString());
    EXPECT_EQ(cfg.ckelm_GetNumSettings(0), -1);
    // An existing empty section reports 0 settings, unlike the -1 of an invalid index.
    EXPECT_EQ(cfg.ckelm_GetNumSettings(3), 0);
    EXPECT_EQ(cfg.ckelm_GetSettingName(1, 3), QString());
    EXPECT_EQ(cfg.ckelm_GetSettingValue(1, 3, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(cfg.ckelm_GetSettingType(2, 1), 4);
    EXPECT_EQ(cfg.ckelm_GetSettingType(9, 1), -1);

    // Deletes keep the order of the rest.
    cfg.ckelm_DeleteSetting(QStringLiteral("A"), QStringLiteral("X"));
    // Deleting a setting or section name that is not there is silently ignored.
    cfg.ckelm_DeleteSetting(QStringLiteral("A"), QStringLiteral("missing"));
    cfg.ckelm_DeleteSetting(QStringLiteral("missing"), QStringLiteral("Y"));
    EXPECT_TRUE(cfg.ckelm_DeleteSection(QStringLiteral("Zeta")));
    // DeleteSection reports whether something was removed, so the second call returns false.
    EXPECT_FALSE(cfg.ckelm_DeleteSection(QStringLiteral("Zeta")));
    EXPECT_EQ(dump(cfg), QStringLiteral("[A]\n1 Y=z\n[B]\n4 Log=one|two\n[a]"));

    // With no sections, FindMaxSection returns an empty name and sets the index to -1.
    Cfg empty;
    EXPECT_EQ(empty.ckelm_FindMaxSection(index), QString());
    EXPECT_EQ(index, -1);
}

TEST_F(CfgFileTest, WriterBytes)
{
    Cfg cfg;
    cfg.cfg_SetNumHeaderLines(2);
    // The header is given without a trailing CR LF, and the written bytes show the writer adding
    // one after it.
    cfg.cfg_SetHeader(QStringLiteral("[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0"));
    cfg.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("Filt60Enable"), 2, QStringLiteral("0"));
    cfg.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("LastSavePath"), 1,
                               QStringLiteral("/home/me/my files"));
    cfg.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("Tabs"), 1, QStringLiteral("a\tb"));
    // A type-7 setting is stored but is left out of the output.
    cfg.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("Odd"), 7, QStringLiteral("skipped"));
    cfg.ckelm_AddSection(QStringLiteral("COM_LOG"));
    // A multi-line value is written as a "4 Name" line, then one "5" line per text line. The empty
    // middle line becomes a bare "5", and "*" and quotes pass through verbatim.
    cfg.cfg_InsertNewSetting(QStringLiteral("COM_LOG"), QStringLiteral("Errors"), 4,
                             QStringLiteral("first\r\n\r\n last *\"x\""));
    // An empty type-4 value produces only its "4 Trace" line.
    cfg.cfg_InsertNewSetting(QStringLiteral("COM_LOG"), QStringLiteral("Trace"), 4, {});
    QString error;
    // With the last argument false the writer would ask before overwriting, but the file is new,
    // so no question appears.
    ASSERT_TRUE(cfg.ckelm_WriteConfigFile(path(), error, false)) << error.toStdString();
    EXPECT_EQ(readBytes(path()), QByteArray("[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0\r\n"
                                            "[GEN_SETTINGS]\r\n"
                                            "2 Filt60Enable=0\r\n"
                                            "1 LastSavePath=\"/home/me/my files\"\r\n"
                                            "1 Tabs=a\tb\r\n"
                                            "[COM_LOG]\r\n"
                                            "4 Errors\r\n"
                                            "5first\r\n"
                                            "5\r\n"
                                            "5 last *\"x\"\r\n"
                                            "4 Trace\r\n"));
    EXPECT_TRUE(ui_.messages().empty());

    // Read back: tabs of an unquoted value are gone, the rest is the same.
    Cfg back;
    back.cfg_SetNumHeaderLines(2);
    ASSERT_TRUE(back.ckelm_ReadConfigFile(path(), error)) << error.toStdString();
    // Reading strips the quotes added around the path with a space and removes the unquoted tab.
    // Odd is absent because it was never written.
    EXPECT_EQ(dump(back), QStringLiteral("[GEN_SETTINGS]\n2 Filt60Enable=0\n1 LastSavePath=/home/me/my files\n1 Tabs=ab\n"
                                         "[COM_LOG]\n4 Errors=first|| last *\"x\"\n4 Trace="));

    Cfg empty;
    // An object with no header and no sections writes a zero-byte file.
    ASSERT_TRUE(empty.ckelm_WriteConfigFile(path(QStringLiteral("empty.cfg")), error, false));
    EXPECT_EQ(readBytes(path(QStringLiteral("empty.cfg"))), QByteArray());
}

TEST_F(CfgFileTest, AHeaderBeginningWithAByteOrderMarkReadsBackWhole)
{
    // A file with two marks: reading drops the first, the header keeps the second.
    writeBytes(path(), "\xEF\xBB\xBF\xEF\xBB\xBFhead\r\n[A]\r\n");
    Cfg cfg;
    cfg.cfg_SetNumHeaderLines(1);
    QString error;
    ASSERT_TRUE(cfg.ckelm_ReadConfigFile(path(), error)) << error.toStdString();
    // U+FEFF is the byte-order mark as a character; exactly one of them remains at the start of
    // the stored header.
    const QString header = QChar(0xFEFF) + QStringLiteral("head\r\n");
    EXPECT_EQ(cfg.cfg_GetHeader(), header);

    const QString copy = path(QStringLiteral("copy.cfg"));
    // The header, mark included, must survive a write and a second read unchanged.
    ASSERT_TRUE(cfg.ckelm_WriteConfigFile(copy, error, true)) << error.toStdString();
    Cfg back;
    back.cfg_SetNumHeaderLines(1);
    ASSERT_TRUE(back.ckelm_ReadConfigFile(copy, error)) << error.toStdString();
    EXPECT_EQ(back.cfg_GetHeader(), header);
    EXPECT_EQ(dump(back), QStringLiteral("[A]"));
}

TEST_F(CfgFileTest, OverwriteQuestion)
{
    writeBytes(path(), "old");
    Cfg cfg;
    cfg.ckelm_AddSection(QStringLiteral("A"));
    QString error;

    // The queued answer is consumed by the overwrite question the writer asks through the scripted
    // UI.
    ui_.queueAnswer(bw::ui::Answer::No);
    // Declining cancels the write with a fixed message and leaves the old bytes in place.
    EXPECT_FALSE(cfg.ckelm_WriteConfigFile(path(), error, false));
    EXPECT_EQ(error, QStringLiteral("File already exists. Write Operation Canceled by User"));
    EXPECT_EQ(readBytes(path()), QByteArray("old"));
    ASSERT_EQ(ui_.messages().size(), 1u);
    // The question text uses CR LF between the path line and "Overwrite ?", and comes with a
    // Yes/No button set.
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("File ") + path() + QStringLiteral(" exists\r\nOverwrite ?"));
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("File Exists"));
    EXPECT_EQ(ui_.messages()[0].buttons, bw::ui::Buttons::YesNo);

    ui_.queueAnswer(bw::ui::Answer::Yes);
    // Agreeing replaces the old bytes with the serialized content.
    EXPECT_TRUE(cfg.ckelm_WriteConfigFile(path(), error, false));
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\n"));

    ui_.clearMessages();
    // Messages are cleared first so the check sees only this write; passing true overwrites
    // without asking.
    EXPECT_TRUE(cfg.ckelm_WriteConfigFile(path(), error, true));
    EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(CfgFileTest, AFailedWriteLeavesTheOldFileIntact)
{
    const QByteArray old = "[OLD]\r\n2 Kept=1\r\n";
    writeBytes(path(), old);
    Cfg cfg;
    // A 4096-character value guarantees the output exceeds the 16-byte limit set below.
    cfg.ckelm_AddModifySetting(QStringLiteral("NEW"), QStringLiteral("Long"), 1, QString(4096, u'x'));
    QString error;
    {
        // A full disk, as the process sees it: no file may grow beyond 16 bytes.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Only the soft limit is lowered. Both the limit and the handler are restored right after
        // the write, before the test reads files again.
        rlimit tiny = previous;
        tiny.rlim_cur = 16;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool written = cfg.ckelm_WriteConfigFile(path(), error, true);
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(written);
    }
    // The failure is reported as "Error creating file <path>: " plus system text.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error creating file ") + path() + QStringLiteral(": "))) << error.toStdString();
    // The original file keeps its bytes, and the directory listing shows no leftover partial or
    // temporary file beside it.
    EXPECT_EQ(readBytes(path()), old);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.cfg")});

    const QString nowhere = path(QStringLiteral("no/such/folder.cfg"));
    // A path inside a folder that does not exist fails with the same message prefix.
    EXPECT_FALSE(cfg.ckelm_WriteConfigFile(nowhere, error, true));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error creating file ") + nowhere + QStringLiteral(": ")));
}

// Random settings written and read back come back the same, for every value the
// writer can represent: single-line values without tabs or "*" or double quotes
// (values with a space are quoted), multi-line values whose first line is not empty.
TEST_F(CfgFileTest, RandomRoundTrip)
{
    // A fixed seed makes every run produce the same sequence, so a failing round can be
    // reproduced.
    QRandomGenerator rng(4630);
    // The name alphabet has no blanks, "=", "*" or quotes, since the reader strips or splits on
    // those.
    const QString nameChars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.");
    const QString valueChars = QStringLiteral("abcXYZ0123456789 .,;:=-+/\\[]()éßΩ");
    // Tabs, "*" and quotes are used only in multi-line values, whose "5" lines are read verbatim.
    const QString lineChars = valueChars + QStringLiteral("\t*\"'");
    auto randomText = [&](const QString& alphabet, int minLength, int maxLength) {
        QString text;
        // The upper bound of bounded is exclusive, so maxLength + 1 makes maxLength itself
        // reachable.
        const int length = static_cast<int>(rng.bounded(minLength, maxLength + 1));
        for (int i = 0; i < length; ++i)
            text += alphabet[rng.bounded(static_cast<int>(alphabet.size()))];
        return text;
    };
    for (int round = 0; round < 50; ++round) {
        Cfg cfg;
        const int sections = static_cast<int>(rng.bounded(0, 6));
        for (int s = 0; s < sections; ++s) {
            // The numbered prefix keeps section names unique, so AddSection never meets a
            // duplicate; the K prefix does the same for setting names.
            const QString section = QStringLiteral("S%1_").arg(s) + randomText(nameChars, 0, 8);
            cfg.ckelm_AddSection(section);
            const int settings = static_cast<int>(rng.bounded(0, 8));
            for (int i = 0; i < settings; ++i) {
                const QString name = QStringLiteral("K%1").arg(i) + randomText(nameChars, 0, 8);
                const int type = static_cast<int>(rng.bounded(1, 5));
                QString value;
                if (type == 4) {
                    // The first line has at least one character because leading empty lines of a
                    // multi-line value are lost on reading.
                    QStringList lines{randomText(lineChars, 1, 20)};
                    const int more = static_cast<int>(rng.bounded(0, 4));
                    for (int l = 0; l < more; ++l)
                        lines << randomText(lineChars, 0, 20);
                    // About one in four type-4 values is left empty, which exercises the bare "4
                    // Name" output.
                    value = rng.bounded(4) == 0 ? QString() : lines.join(QStringLiteral("\r\n"));
                } else {
                    // Single-line values may be empty or contain spaces; those with a space are
                    // written quoted.
                    value = randomText(valueChars, 0, 24);
                }
                cfg.cfg_InsertNewSetting(section, name, type, value);
            }
        }
        QString error;
        ASSERT_TRUE(cfg.ckelm_WriteConfigFile(path(), error, true)) << error.toStdString();
        Cfg back;
        ASSERT_TRUE(back.ckelm_ReadConfigFile(path(), error)) << error.toStdString();
        ASSERT_EQ(dump(back), dump(cfg)) << "round " << round;
        // Writing the read-back object must reproduce the first file byte for byte.
        ASSERT_TRUE(back.ckelm_WriteConfigFile(path(QStringLiteral("again.cfg")), error, true));
        ASSERT_EQ(readBytes(path(QStringLiteral("again.cfg"))), readBytes(path()));
    }
}

} // namespace
