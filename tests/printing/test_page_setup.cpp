// Page setup: the settings text (exact form, reading rules, through
// settings.dat) and the Page Setup dialog.

#include "PageSetup.h"
#include "fil_CfgFile.h"
#include "frmPrintPageSetup.h"
#include "lPrinting.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Separator placed between the KEY=value items of the settings text; the expected texts below are
// built by joining items with it, and PrintTo swaps it for " | " so a failing record prints on one
// readable line.
const QChar RS(30);

} // namespace

// Failures show the record as its settings text.
void PrintTo(const PageSetupRecord &r, std::ostream *os)
{
    *os << PageSetupToText(r).replace(QChar(30), QStringLiteral(" | ")).toStdString();
}

namespace {

// Runs the test body under a regional setting and restores the previous one.
class LocaleScope {
public:
    // Captures the current default locale before replacing it, so the destructor can put it back
    // and one test's decimal comma does not reach the next test.
    explicit LocaleScope(const QLocale &locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    // Default locale as it was at construction; the destructor restores it even when an ASSERT
    // returns early from the test body.
    QLocale saved_;
};

// Record whose flags and margins all differ from the defaults shown in DefaultsInTheirExactForm,
// and whose texts are non-empty, so a round trip that dropped or swapped a field fails the
// equality check.
PageSetupRecord fullRecord()
{
    PageSetupRecord r;
    // A line break inside a value, which the text form must carry without ending the item.
    r.Notes = QStringLiteral("Line A\nLine B");
    r.IsNotesAtEnd = false;
    r.IsHeaderAdded = true;
    r.Header = QStringLiteral("Exchange 4 <north>");
    r.IsFooterAdded = true;
    r.Footer = QStringLiteral("Technician: R. Miles");
    r.IsDateTimeAdded = false;
    r.IsPageNumberAdded = false;
    r.MarginTop = 0.5f;
    // Two-decimal margins: the dialog test relies on 3.25 and 4.75 to show that its margin boxes
    // keep one decimal ("3.3" and "4.8").
    r.MarginBottom = 3.25f;
    r.MarginLeft = 1;
    r.MarginRight = 4.75f;
    r.OutputTo = PageSetupRecord::ToRtf;
    // A blank inside the path, so the file name must survive as one value.
    r.OutputFile = QStringLiteral("/home/tech/line 4.rtf");
    r.IsPortrait = false;
    return r;
}

// Items come in a fixed order, true flags are written as -1 and false as 0, margins carry no
// trailing zeros (2, not 2.0), empty texts end at "=", and the last item has no separator after
// it.
TEST(PrintSettingsText, DefaultsInTheirExactForm)
{
    // Margins are written in the default locale's form; the C locale gives a decimal point on any
    // machine.
    LocaleScope c(QLocale::c());
    const QString expected = QStringList{QStringLiteral("ISHEADER=0"),     QStringLiteral("ISFOOTER=0"),
                                         QStringLiteral("ISNOTES=-1"),     QStringLiteral("ISDATE=-1"),
                                         QStringLiteral("ISPAGENUM=-1"),   QStringLiteral("ISPORTRAIT=-1"),
                                         QStringLiteral("MARGINTOP=1.5"),  QStringLiteral("MARGINBOT=1.5"),
                                         QStringLiteral("MARGINLEFT=2"),   QStringLiteral("MARGINRIGHT=2"),
                                         QStringLiteral("OUTPUTTO=0"),     QStringLiteral("OUTPUTFILE="),
                                         QStringLiteral("HEADER="),        QStringLiteral("FOOTER="),
                                         QStringLiteral("NOTES=")}
                                 .join(RS);
    EXPECT_EQ(PageSetupToText(PageSetupRecord{}), expected);
}

TEST(PrintSettingsText, EveryFieldSurvivesTheRoundTrip)
{
    LocaleScope c(QLocale::c());
    const PageSetupRecord full = fullRecord();
    PageSetupRecord back;
    // PageSetupFromText writes into an existing record instead of returning a new one, which is
    // what lets the partial text below leave the untouched fields as they were.
    PageSetupFromText(back, PageSetupToText(full));
    EXPECT_EQ(back, full);
    // A text that only changes a few fields leaves the others alone.
    PageSetupFromText(back, QStringLiteral("ISDATE=-1") + RS + QStringLiteral("MARGINTOP=2.5"));
    // "-1" reads back as true.
    EXPECT_TRUE(back.IsDateTimeAdded);
    EXPECT_FLOAT_EQ(back.MarginTop, 2.5f);
    EXPECT_EQ(back.Header, full.Header);
}

// One reading case: name becomes the gtest case name, text is fed to PageSetupFromText, and expect
// edits a copy of the start record into the expected result, so each case lists only the fields
// its text should change.
struct ReadCase {
    const char *name;
    QString text;
    std::function<void(PageSetupRecord &)> expect; // applied to the record the text started from
};

// gtest calls this to show a parameter; printing the name alone keeps failure output down to the
// case name.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintSettingsRead : public testing::TestWithParam<ReadCase> {};

TEST_P(PrintSettingsRead, AppliesOnlyUsableItems)
{
    const ReadCase &c = GetParam();
    // The start record has a non-default Header so cases can show whether a HEADER item overwrote
    // it.
    PageSetupRecord start;
    start.Header = QStringLiteral("previous header");
    // Expected = start with the case's changes applied; got = start after reading the text; every
    // other field must stay equal.
    PageSetupRecord expected = start;
    c.expect(expected);
    PageSetupRecord got = start;
    PageSetupFromText(got, c.text);
    EXPECT_EQ(got, expected);
}

// In the first case "HEADER=a=b" is skipped, so Header stays "previous header", while ISHEADER=-1
// in the same text applies. In the second, FOO, an item without "=" and the lowercase "isdate" are
// all skipped: IsDateTimeAdded keeps its default true, and only ISPAGENUM=0 changes anything. The
// empty text at the end changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSettingsRead,
    testing::Values(
        ReadCase{"header_with_equals_is_not_restored", QStringLiteral("HEADER=a=b") + RS + QStringLiteral("ISHEADER=-1"),
                 [](PageSetupRecord &r) { r.IsHeaderAdded = true; }},
        ReadCase{"unknown_keys_and_items_without_equals_ignored",
                 QStringLiteral("FOO=1") + RS + QStringLiteral("garbage") + RS + QStringLiteral("isdate=0") + RS
                     + QStringLiteral("ISPAGENUM=0"),
                 [](PageSetupRecord &r) { r.IsPageNumberAdded = false; }},
        ReadCase{"flags_take_the_leading_number_rounded",
                 QStringLiteral("ISHEADER=2.6 cm") + RS + QStringLiteral("ISPORTRAIT=0.4") + RS
                     + QStringLiteral("ISNOTES=yes"),
                 [](PageSetupRecord &r) {
                     // Flags take the leading number and round it: "2.6 cm" gives 3, which is
                     // non-zero and so true; "0.4" gives 0, false; "yes" has no leading number and
                     // reads as 0, so IsNotesAtEnd goes from its default true to false.
                     r.IsHeaderAdded = true;
                     r.IsPortrait = false;
                     r.IsNotesAtEnd = false;
                 }},
        ReadCase{"output_rounds_halves_to_even", QStringLiteral("OUTPUTTO=1.5"),
                 [](PageSetupRecord &r) { r.OutputTo = 2; }},
        ReadCase{"margins_leading_number", QStringLiteral("MARGINLEFT= 3.5cm") + RS + QStringLiteral("MARGINRIGHT=x"),
                 [](PageSetupRecord &r) {
                     // Like OUTPUTTO=1.5 in the case above, which becomes 2, margins take the
                     // leading number: the blank before 3.5 and the "cm" after it are dropped, and
                     // "x" has no number, so the right margin becomes 0 instead of keeping its
                     // default 2.
                     r.MarginLeft = 3.5f;
                     r.MarginRight = 0;
                 }},
        // Written under a decimal comma: read back as the margin it was.
        ReadCase{"decimal_comma_margin", QStringLiteral("MARGINTOP=1,5") + RS + QStringLiteral("MARGINBOT=12,25"),
                 [](PageSetupRecord &r) {
                     // No locale scope is set for these cases, so the comma is accepted as the
                     // decimal mark on any machine: "12,25" gives 12.25, not 12 or 1225.
                     r.MarginTop = 1.5f;
                     r.MarginBottom = 12.25f;
                 }},
        // A value cut by a "*" comment in an old settings.dat, quotes left behind.
        ReadCase{"damaged_quoted_value", QStringLiteral("\"ISHEADER=-1") + RS + QStringLiteral("ISFOOTER=-1") + RS
                                              + QStringLiteral("FOOTER=Line"),
                 [](PageSetupRecord &r) {
                     // The item starting with a quote does not match the ISHEADER key, so
                     // IsHeaderAdded keeps its default false, while the items after it still
                     // apply.
                     r.IsFooterAdded = true;
                     r.Footer = QStringLiteral("Line");
                 }},
        // Numbers a single cannot hold, and texts that are not numbers.
        ReadCase{"margins_beyond_a_single",
                 QStringLiteral("MARGINTOP=1e308") + RS + QStringLiteral("MARGINBOT=-1e308") + RS
                     + QStringLiteral("MARGINLEFT=nan") + RS + QStringLiteral("MARGINRIGHT=") + RS
                     + QStringLiteral("OUTPUTTO=1e308"),
                 [](PageSetupRecord &r) {
                     // 1e308 and -1e308 are clamped to the largest finite float values rather than
                     // becoming infinities; "nan" and an empty value give 0, and an OUTPUTTO far
                     // outside the int range gives 0 rather than a clamped integer.
                     r.MarginTop = std::numeric_limits<float>::max();
                     r.MarginBottom = -std::numeric_limits<float>::max();
                     r.MarginLeft = 0;
                     r.MarginRight = 0;
                     r.OutputTo = 0;
                 }},
        ReadCase{"empty_text", QString(), [](PageSetupRecord &) {}}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// Writing follows the default locale (German uses a decimal comma), and reading accepts that
// comma, so the margin survives a round trip under the same setting.
TEST(PrintSettingsText, MarginsInTheRegionalForm)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    PageSetupRecord r;
    r.MarginTop = 1.5f;
    const QString text = PageSetupToText(r);
    // Including the following separator in the search pins the whole value to "1,5", so a longer
    // form such as "1,50" fails.
    EXPECT_TRUE(text.contains(QStringLiteral("MARGINTOP=1,5") + RS)) << text.toStdString();
    PageSetupRecord back;
    // Starting from 9 shows that the value was read, not left as it was.
    back.MarginTop = 9;
    PageSetupFromText(back, text);
    EXPECT_FLOAT_EQ(back.MarginTop, 1.5f);
}

// Texts with line breaks, "*" (a comment in settings.dat), quotes, "=", tabs and
// blanks come back whole after settings.dat is written and read.
TEST(PrintSettingsText, TextsSurviveSettingsDat)
{
    LocaleScope c(QLocale::c());
    PageSetupRecord r = fullRecord();
    // Covers CRLF and LF breaks, an empty line, leading blanks, quotes, "*" and "=".
    r.Notes = QStringLiteral("Loop 1: *67 dialled\r\nLoop 2: \"quiet\"\n\n  indented * and = sign");
    r.Header = QStringLiteral("Job *42 \"A=B\"");
    r.Footer = QStringLiteral("tab\tonly");
    // The folder and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    fil_CfgFile out;
    // The settings text is stored as a text value, with a second integer setting written after it
    // in the same section, so a part of the notes that broke out of its value would appear as an
    // extra setting.
    out.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("PrintSettings"), fil_CfgFile::TypeText,
                               PageSetupToText(r));
    out.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("Docked"), fil_CfgFile::TypeInteger,
                               QStringLiteral("1"));
    QString error;
    ASSERT_TRUE(out.ckelm_WriteConfigFile(path, error, true)) << error.toStdString();

    fil_CfgFile in;
    ASSERT_TRUE(in.ckelm_ReadConfigFile(path, error)) << error.toStdString();
    QString text, docked;
    // The stored text comes back through cfg_GetSetting with an empty default.
    ASSERT_TRUE(in.cfg_GetSetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("PrintSettings"),
                                  fil_CfgFile::TypeText, text, QString()));
    // Nothing of the notes leaked out as a setting of its own.
    ASSERT_TRUE(in.cfg_GetSetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("Docked"), fil_CfgFile::TypeInteger,
                                  docked, QString()));
    // Exactly two settings, PrintSettings and Docked; any fragment read as a setting of its own
    // would raise the count.
    EXPECT_EQ(in.ckelm_GetNumSettings(in.ckelm_FindSection(QStringLiteral("GEN_SETTINGS"))), 2);
    PageSetupRecord back;
    PageSetupFromText(back, text);
    // Comparing the whole record catches a change to any text, not just the notes.
    EXPECT_EQ(back, r);
}

// ---------------------------------------------------------------------------
// Page Setup dialog

template <typename T> T *child(QWidget &w, const char *name)
{
    // EXPECT rather than ASSERT, so a missing control is reported by name while the helper can
    // still be used inside expressions; it returns nullptr in that case.
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(PageSetupDialog, FillsAndCopiesBackEveryControl)
{
    LocaleScope c(QLocale::c());
    frmPrintPageSetup dialog;
    // Fill takes the record and the index of the tab to open on; CopyTo hands both back.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Page Setup"));
    const PageSetupRecord full = fullRecord();
    dialog.Fill(full, 2);
    // The margin box shows one decimal, so 3.25 appears as "3.3".
    EXPECT_EQ(child<QLineEdit>(dialog, "txtMarginBottom")->text(), QStringLiteral("3.3")); // "0.0"
    // ToRtf selects the third output option.
    EXPECT_TRUE(child<QRadioButton>(dialog, "optOutput2")->isChecked());

    PageSetupRecord back;
    int tab = -1;
    dialog.CopyTo(back, tab);
    EXPECT_EQ(tab, 2);
    PageSetupRecord expected = full;
    expected.IsPortrait = back.IsPortrait; // the printer setup's, not on this dialog
    expected.MarginBottom = 3.3f; // as shown in the box
    // 4.75 was shown as "4.8" and is read back from the box as 4.8.
    expected.MarginRight = 4.8f;
    EXPECT_EQ(back, expected);

    // An unusable margin becomes 0; an output of no known kind selects no option.
    child<QLineEdit>(dialog, "txtMarginTop")->setText(QStringLiteral(".."));
    // ".." holds no usable number, so CopyTo stores 0.
    dialog.CopyTo(back, tab);
    EXPECT_EQ(back.MarginTop, 0.0f);
    PageSetupRecord odd;
    odd.OutputTo = 7;
    // optOutput2 was checked by the earlier Fill; an unknown OutputTo of 7 must clear it rather
    // than leave the old choice in place.
    dialog.Fill(odd, 0);
    for (const char *name : {"optOutput0", "optOutput1", "optOutput2"})
        EXPECT_FALSE(child<QRadioButton>(dialog, name)->isChecked()) << name;
}

TEST(PageSetupDialog, KeyFiltersAndLimits)
{
    frmPrintPageSetup dialog;
    // Texts longer than their boxes (from an edited settings file) are cut there.
    PageSetupRecord longTexts;
    longTexts.Notes = QString(3500, u'n');
    longTexts.Header = QString(150, u'h');
    longTexts.Footer = QString(101, u'f');
    longTexts.OutputFile = QString(250, u'o');
    // Fill limits each text to its box: notes to 3000 characters, header and footer to 100, output
    // file to 200.
    dialog.Fill(longTexts, 0);
    PageSetupRecord cut;
    int tab = 0;
    dialog.CopyTo(cut, tab);
    EXPECT_EQ(cut.Notes, QString(3000, u'n'));
    EXPECT_EQ(cut.Header, QString(100, u'h'));
    // A footer just one character over its limit is cut as well.
    EXPECT_EQ(cut.Footer, QString(100, u'f'));
    EXPECT_EQ(cut.OutputFile, QString(200, u'o'));

    QLineEdit *margin = child<QLineEdit>(dialog, "txtMarginLeft");
    QLineEdit *file = child<QLineEdit>(dialog, "txtFile");
    int pos = 0;
    QString typed = QStringLiteral("1,5a");
    // A letter makes the margin text Invalid, but "1,5." with both a comma and a dot is
    // Acceptable, so the box filters keys rather than checking the number; CopyTo turns unusable
    // text into 0, as in the test above.
    EXPECT_EQ(margin->validator()->validate(typed, pos), QValidator::Invalid);
    typed = QStringLiteral("1,5.");
    EXPECT_EQ(margin->validator()->validate(typed, pos), QValidator::Acceptable);
    typed = QStringLiteral("out\"put.html");
    // A double quote is refused in the output file name.
    EXPECT_EQ(file->validator()->validate(typed, pos), QValidator::Invalid);
    // Margin boxes take at most 8 characters.
    EXPECT_EQ(margin->maxLength(), 8);
    EXPECT_EQ(child<QLineEdit>(dialog, "txtHeader")->maxLength(), 100);
    EXPECT_EQ(file->maxLength(), 200);
}

// Drives the modal dialog that lPrinting_PageSetupDialog opens.
void whenDialogOpens(std::function<void(QDialog &)> act)
{
    // lPrinting_PageSetupDialog blocks in the modal dialog's loop until it closes, so the actions
    // are queued beforehand and run once that loop starts, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(PageSetupDialog, OkStoresAndCancelKeepsTheRecordAndTab)
{
    // Printing is set up with a program title and version before its page setup and dialog are
    // used, and shut down at the end.
    lPrinting_Init(QStringLiteral("NK-4630 Instrument Suite"), QStringLiteral("1.0.47"));
    whenDialogOpens([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("txtHeader"))->setText(QStringLiteral("Pair 7"));
        // Tab 1 is current when OK is pressed; it becomes the tab the next opening starts on.
        d.findChild<QTabWidget *>()->setCurrentIndex(1);
        d.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    // Returns only after the queued actions click OK.
    lPrinting_PageSetupDialog();
    EXPECT_EQ(lPrinting_PageSetup().Header, QStringLiteral("Pair 7"));

    // Snapshot taken after OK, so Cancel can be shown to leave it alone.
    const PageSetupRecord before = lPrinting_PageSetup();
    int openedOn = -1;
    whenDialogOpens([&openedOn](QDialog &d) {
        openedOn = d.findChild<QTabWidget *>()->currentIndex();
        d.findChild<QLineEdit *>(QStringLiteral("txtHeader"))->setText(QStringLiteral("changed"));
        d.findChild<QTabWidget *>()->setCurrentIndex(2);
        d.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    lPrinting_PageSetupDialog();
    // The dialog opened on the tab that was current at OK.
    EXPECT_EQ(openedOn, 1);
    // After Cancel the record still holds the header stored by OK, not "changed".
    EXPECT_EQ(lPrinting_PageSetup(), before);

    whenDialogOpens([&openedOn](QDialog &d) {
        openedOn = d.findChild<QTabWidget *>()->currentIndex();
        // reject() closes the dialog the way Escape or the close box would, without OK.
        d.reject();
    });
    lPrinting_PageSetupDialog();
    EXPECT_EQ(openedOn, 1); // the cancelled tab was not kept
    // Pairs with lPrinting_Init above.
    lPrinting_Shutdown();
}

} // namespace
