// The update check without a network: versions.txt sections, the version
// comparison, and the check's report with a scripted transfer.

#include "VersionFile.h"
#include "cls_VersionCheck.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>

using namespace bw::update;

// Shows QString values in GoogleTest failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Answers every request with the same result and counts the requests.
struct ScriptedTransfer : VersionTransfer {
    // Returned unchanged for every Get; tests set ok and body, or a failure code and description.
    TransferResult answer;
    QStringList requested;
    // The value -1 in lastTimeoutMs and lastMaxBytes means Get was never called.
    int lastTimeoutMs = -1;
    std::int64_t lastMaxBytes = -1;
    TransferResult Get(const QString& address, int timeoutMs, std::int64_t maxBytes) override
    {
        requested << address;
        lastTimeoutMs = timeoutMs;
        lastMaxBytes = maxBytes;
        return answer;
    }
};

// Records the state passed to each DrawReport call and each Visible call, so tests can check when
// the check redraws and shows or hides its view.
struct RecordingView : VersionCheckView {
    QList<VersionReport::State> drawn;
    QList<bool> visible;
    void DrawReport(const VersionReport& r) override { drawn << r.state; }
    void Visible(bool v) override { visible << v; }
};

// Keys may carry spaces and lines without = are ignored. Links may be relative with or without a
// leading slash. FirmVrs lists one version per device mode, separated by '|': 1.01 for mode 1 and
// 1.02 for mode 2. Other has a version with fewer parts than 9.9.1.
const QByteArray kVersions = "[VersionInfoFile]\r\n"
                             "; the maker's list\r\n"
                             "[4630InstrumentSuite]\r\n"
                             "SoftVrs=1.0.50\r\n"
                             " InfoPageURL = products/suite.html\r\n"
                             "DownloadURL=/downloads/suite.html\r\n"
                             "[NK-4630]\r\n"
                             "FirmVrs=1.01|1.02\r\n"
                             "InfoPageURL=products/unit.html\r\n"
                             "[Other]\r\n"
                             "SoftVrs=9.9\r\n";

// The report as text, one line each: kind letter, icon, dimmed mark, text, url.
QStringList reportText(const VersionReport& report)
{
    QStringList out;
    for (const ReportLine& l : report.lines()) {
        // Both tables are indexed by the enums' underlying values, so their order must match the
        // enum order. An icon of None adds no space before the text.
        static const char* kinds = "TSPDLF";
        static const char* icons[] = {"", "[Unknown]", "[UpToDate]", "[Setup]", "[Error]"};
        out << QString(kinds[static_cast<int>(l.kind)]) + " " + icons[static_cast<int>(l.icon)]
                   + (l.dimmed ? "(dim)" : "") + (l.icon == ReportIcon::None ? "" : " ") + l.text
                   + (l.url.isEmpty() ? "" : " -> " + l.url);
    }
    return out;
}

// Before each test the transfer answers kVersions successfully, the view is linked and the site is
// set. Tests add their own products and call run.
class VersionCheckTest : public ::testing::Test {
protected:
    VersionCheckTest()
    {
        transfer.answer.ok = true;
        transfer.answer.body = kVersions;
        check.LinkView(&view);
        check.SetSiteAddress("https://updates.example.com/nk/");
    }
    void run(bool showReport = true)
    {
        check.CheckProductVersions(upToDate, error, showReport);
    }

    ScriptedTransfer transfer;
    RecordingView view;
    // Declared after transfer because members initialize in declaration order and the check takes
    // transfer by reference.
    cls_VersionCheck check{transfer};
    bool upToDate = false;
    QString error;
};

} // namespace

// Versions split on points, and parts compare as numbers: 10 beats 3, 050 beats 47, and 02 equals
// 2, so 1.02 beats 1.1. Different part counts, an empty part or an empty version is an error. The
// error text gives the current version, then the latest.
TEST(VersionFile, VersionsCompareByTheNumbersOfTheirParts)
{
    struct Case {
        const char* current;
        const char* latest;
        bool upToDate, error;
    };
    for (const Case c : {Case{"1.2.3", "1.2.10", false, false}, Case{"1.3.0", "1.2.9", true, false},
                         Case{"1.2.3", "1.2.3", true, false}, Case{"1.0.47", "1.0.050", false, false},
                         Case{"2", "10", false, false}, Case{"1.2", "1.2.0", false, true},
                         Case{"1..2", "1.0.2", false, true}, Case{"1.2.3", "1.2.", false, true},
                         Case{"", "1.0", false, true},
                         Case{"1.02", "1.1", true, false}}) { // parts are numbers: 02 is above 1
        SCOPED_TRACE(std::string(c.current) + " vs " + c.latest);
        const VersionComparison r = CompareVersions(c.current, c.latest);
        EXPECT_EQ(r.upToDate, c.upToDate);
        EXPECT_EQ(r.error, c.error);
        if (c.error)
            EXPECT_EQ(r.errorText, QString("Unable to resolve incompatible version numbers! ") + c.current + " - "
                                       + c.latest);
    }
}

// For a given key, a section begins after any line containing [key] and ends at the next line
// holding either bracket. Only lines with exactly one = become entries, with the key trimmed and
// the value left as written. IsVersionFile demands the exact header at the very first character,
// in the same case, so an HTML error page is rejected.
TEST(VersionFile, SectionsRunToTheNextBracketedLineAndTakeLinesWithOneEqualsSign)
{
    const QString text = "[VersionInfoFile]\r\n"
                         "SoftVrs=0.1\r\n"                     // before any section: nobody's
                         "x [Suite] y\r\n"                     // the section begins on any line holding [key]
                         "  SoftVrs  = 1.2.3 \r\n"             // key trimmed, value verbatim
                         "DownloadURL=a=b\r\n"                 // two "=": not an entry
                         "\r\n"
                         "just text\r\n"
                         "InfoPageURL=first\r\n"
                         "InfoPageURL=second\r\n"              // the last one counts
                         "next] and [\r\n"                      // both brackets end the section
                         "FirmVrs=1|2\r\n";
    const QMap<QString, QString> e = SectionEntries(text, "Suite");
    EXPECT_EQ(e.value("SoftVrs"), " 1.2.3 ");
    EXPECT_FALSE(e.contains("DownloadURL"));
    EXPECT_EQ(e.value("InfoPageURL"), "second");
    EXPECT_FALSE(e.contains("FirmVrs"));
    EXPECT_TRUE(SectionEntries(text, "Missing").isEmpty());
    EXPECT_TRUE(SectionEntries("[VersionInfoFile]\nSoftVrs=1\n[Suite]", "Suite").isEmpty()); // last line, no entries

    EXPECT_TRUE(IsVersionFile("[VersionInfoFile]"));
    EXPECT_FALSE(IsVersionFile(" [VersionInfoFile]"));
    EXPECT_FALSE(IsVersionFile("[versioninfofile]\r\n"));
    EXPECT_FALSE(IsVersionFile("<html><head><title>404 Not Found</title>"));
}

// Covers a newer suite, firmware equal for mode 2, older firmware for mode 1, a mode beyond the
// list, a product with no section, and a version with a different part count. The 7.5 s timeout
// must reach the transfer as 7500 ms with a 64 KiB limit, and one request serves all products.
// Links resolve under the site address whether or not they begin with '/'.
TEST_F(VersionCheckTest, ReportsEachProductWithItsStateIconAndLinks)
{
    check.ConnectTimeout(7.5);
    check.AddProductToCheck("NK-4630 Instrument Suite", "4630InstrumentSuite", "", 0, "1.0.47");
    check.AddProductToCheck("NK-4630 Instrument Firmware", "NK-4630", "1.02", 2, "");
    check.AddProductToCheck("Old firmware", "NK-4630", "1.00", 1, "");
    check.AddProductToCheck("Firmware in mode 3", "NK-4630", "1.02", 3, "");
    check.AddProductToCheck("Not listed", "Missing", "", 0, "1.0");
    check.AddProductToCheck("Odd numbering", "Other", "", 0, "9.9.1");
    run();
    EXPECT_EQ(transfer.requested, QStringList({"https://updates.example.com/nk/versions.txt"}));
    EXPECT_EQ(transfer.lastTimeoutMs, 7500);
    EXPECT_EQ(transfer.lastMaxBytes, 64 * 1024);
    EXPECT_FALSE(upToDate);
    EXPECT_EQ(error, "");
    EXPECT_EQ(reportText(check.Report()),
              QStringList({
                  "T Newer Software Is Available",
                  "P [Setup] NK-4630 Instrument Suite (Update Available)",
                  "D Current Software Version: 1.0.47",
                  "D Available Software Version: 1.0.50",
                  "L Get Additional Information -> https://updates.example.com/nk/products/suite.html",
                  "L Get Software Update -> https://updates.example.com/nk/downloads/suite.html",
                  "P [UpToDate](dim) NK-4630 Instrument Firmware (Up to Date)",
                  "D Current Firmware Version: 1.02",
                  "D Available Firmware Version: 1.02",
                  "L Get Additional Product Information -> https://updates.example.com/nk/products/unit.html",
                  "P [Setup] Old firmware (Update Available)",
                  "D Current Firmware Version: 1.00",
                  "D Available Firmware Version: 1.01",
                  "L Get Additional Information -> https://updates.example.com/nk/products/unit.html",
                  "P [Unknown](dim) Firmware in mode 3 (ERROR)",
                  "D Current Firmware Version: 1.02",
                  "D Unable to locate latest firmware version for device mode 2",
                  "P [Unknown](dim) Not listed (ERROR)",
                  "D Current Software Version: 1.0",
                  "D Unable to locate version information for this product",
                  "P [Unknown](dim) Odd numbering (ERROR)",
                  "D Current Software Version: 9.9.1",
                  "D Unable to resolve incompatible version numbers! 9.9.1 - 9.9",
              }));
    // Downloading is drawn before the request and Checked after it; showReport true shows the view
    // once.
    EXPECT_EQ(view.drawn, QList({VersionReport::State::Downloading, VersionReport::State::Checked}));
    EXPECT_EQ(view.visible, QList({true}));
}

// The mode-3 firmware has an error but leaves upToDate true, because only products without errors
// are compared. With showReport false the view gets a single Visible(false).
TEST_F(VersionCheckTest, UpToDateCountsOnlyProductsWithoutErrors)
{
    check.AddProductToCheck("Suite", "4630InstrumentSuite", "", 0, "1.0.50");
    check.AddProductToCheck("Firmware in mode 3", "NK-4630", "1.02", 3, "");
    run(false);
    EXPECT_TRUE(upToDate);
    EXPECT_EQ(reportText(check.Report()).front(), "T Your Software Is Up to Date");
    EXPECT_EQ(view.visible, QList({false})); // hidden, never shown
}

// Every case fails before any product is compared: a body that is not a version file, a transfer
// error whose code and description form the message, or a site that is not http or https. A wrong
// site is refused without any request. Afterwards the report holds only the title and the failure
// line.
TEST_F(VersionCheckTest, FailedDownloadsShowTheirReasonAndStopTheCheck)
{
    struct Case {
        const char* name;
        TransferResult answer;
        QString site;
        QString failure;
        int requests;
    };
    const QString noFile = "Unable to download latest version information! Please check your internet connection "
                           "and try again later.";
    // TransferResult fields in order: ok, body, error code, description, as the network error row
    // shows with code 3.
    const Case cases[] = {
        {"an error page", {true, "<html><body>Not here</body></html>", 0, {}}, "https://x.example.com/", noFile, 1},
        {"an empty file", {true, "", 0, {}}, "https://x.example.com/", noFile, 1},
        {"not UTF-8, no header", {true, "\xff\xfe[\x00V\x00", 0, {}}, "https://x.example.com/", noFile, 1},
        {"a network error", {false, {}, 3, "Host www.example.com not found"}, "https://x.example.com/",
         "Error [3] Host www.example.com not found", 1},
        {"a site that is no web address", {true, kVersions, 0, {}}, "file:///etc/",
         "Error [301] The update site address must begin with https:// or http://: file:///etc/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transfer.answer = c.answer;
        transfer.requested.clear();
        check.SetSiteAddress(c.site);
        check.AddProductToCheck("Suite", "4630InstrumentSuite", "", 0, "1.0.47");
        check.AddProductToCheck("Firmware", "NK-4630", "1.02", 2, "");
        run();
        EXPECT_EQ(transfer.requested.size(), c.requests); // one try for all products
        EXPECT_FALSE(upToDate);
        EXPECT_EQ(error, c.failure);
        EXPECT_EQ(reportText(check.Report()), QStringList({"T Download Failed", "F [Error] " + c.failure}));
    }
}

// Each run downloads again, and the report lists only the products added since the previous run. A
// run with none added returns an error without downloading, and the report stays in its initial
// Downloading form.
TEST_F(VersionCheckTest, EachCheckDownloadsAfreshAndStartsWithNoProducts)
{
    check.AddProductToCheck("Suite", "4630InstrumentSuite", "", 0, "1.0.47");
    run();
    check.AddProductToCheck("Suite", "4630InstrumentSuite", "", 0, "1.0.47");
    run();
    EXPECT_EQ(transfer.requested.size(), 2);
    EXPECT_EQ(check.Report().products.size(), 1u);

    run(); // nothing added since
    EXPECT_EQ(error, "Unable to check product versions! No products are selected!");
    EXPECT_EQ(transfer.requested.size(), 2);
    EXPECT_EQ(reportText(check.Report()),
              QStringList({"T Downloading...", "S Retrieving latest version info for the following products"}));
}

// PageAddress joins the site and the path with one slash. It treats the path as relative even when
// it starts with "//" or "@", so the host stays the site's own. An empty path gives an empty
// address. A negative timeout leaves the default timeout in place.
TEST_F(VersionCheckTest, PageAddressesStayBelowTheSite)
{
    struct Case {
        const char* site;
        const char* path;
        const char* address;
    };
    for (const Case c : {Case{"https://www.example.com", "a/b.html", "https://www.example.com/a/b.html"},
                         Case{"https://www.example.com/nk/", "/a.html", "https://www.example.com/nk/a.html"},
                         Case{"https://www.example.com/", "//evil.example.org/x", "https://www.example.com/evil.example.org/x"},
                         Case{"https://www.example.com", "@evil.example.org/", "https://www.example.com/@evil.example.org/"},
                         Case{"https://www.example.com", "", ""}}) {
        SCOPED_TRACE(c.path);
        const QString address = cls_VersionCheck::PageAddress(c.site, c.path);
        EXPECT_EQ(address, c.address);
        // Parsing the result confirms that no path moved the address to another host.
        if (!address.isEmpty())
            EXPECT_EQ(QUrl(address).host(), "www.example.com");
    }
    check.ConnectTimeout(-1); // ignored
    EXPECT_EQ(check.TimeoutSeconds(), cls_VersionCheck::kDefaultTimeoutSeconds);
}
