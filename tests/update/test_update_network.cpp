// The whole update check over the network against a server on 127.0.0.1, and
// its window driven offscreen.

#include "LocalHttpServer.h"

#include "NetworkModule.h"
#include "NetworkTransfer.h"
#include "cls_GeneralSettings.h"
#include "cls_VersionCheck.h"
#include "frmVersionCheck.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace bw::update;
using namespace updatetest;

// Shows QString values in GoogleTest failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A minimal version list: the header section, then one product section with the given software
// version and two relative page links. The check resolves these links under the site address.
QByteArray versionsFor(const char* suite)
{
    return QByteArray("[VersionInfoFile]\r\n[4630InstrumentSuite]\r\nSoftVrs=") + suite
           + "\r\nInfoPageURL=suite.html\r\nDownloadURL=get/suite.html\r\n";
}

// The result of one check: the flag and error text from CheckProductVersions, the report's final
// state, and how long the call took in milliseconds.
struct Outcome {
    bool upToDate = false;
    QString error;
    VersionReport::State state = VersionReport::State::Downloading;
    qint64 ms = 0;
};

// Runs one real check through NetworkTransfer for a single product at 1.0.47, with no report
// window. The timer covers only CheckProductVersions, which returns after the answer arrives or
// the timeout ends.
Outcome checkSuite(const QString& site, double timeoutSeconds = 5)
{
    NetworkTransfer transfer;
    cls_VersionCheck check(transfer);
    check.SetSiteAddress(site);
    check.ConnectTimeout(timeoutSeconds);
    check.AddProductToCheck("Suite", "4630InstrumentSuite", "", 0, "1.0.47");
    Outcome o;
    QElapsedTimer t;
    t.start();
    check.CheckProductVersions(o.upToDate, o.error, false);
    o.ms = t.elapsed();
    o.state = check.Report().state;
    return o;
}

// Records the web pages the desktop is asked to open.
class PageRecorder : public QObject {
    Q_OBJECT
public:
    // Sends every http and https open to this object, so tests see which pages would open and no
    // browser starts. The destructor removes both handlers.
    PageRecorder()
    {
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    ~PageRecorder() override
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

// Sends a press and then a release two pixels inside the widget, directly through sendEvent, so no
// window system or real pointer is needed.
void click(QWidget* w)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Returns the first label whose whole text equals the given text, or nullptr. Report lines are
// found by their exact wording.
QLabel* labelWithText(QWidget& window, const QString& text)
{
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

// Only /nk/versions.txt gets the served body, so the check must add versions.txt to a site address
// ending in nk/. Parts compare as numbers: 1.0.9 is older than 1.0.47 and counts as up to date,
// while 2.0.0 is newer. Each check makes exactly one request, four in all.
TEST(UpdateCheckOverHttp, NewerSameAndOlderVersions)
{
    QByteArray served;
    LocalHttpServer server([&served](const QString& path) {
        return path == "/nk/versions.txt" ? Answer{200, served} : Answer{404, "no"};
    });
    struct Case {
        const char* latest;
        bool upToDate;
    };
    // served is captured by reference, so assigning it here changes what the next request
    // receives.
    for (const Case c : {Case{"1.0.48", false}, Case{"1.0.47", true}, Case{"1.0.9", true}, Case{"2.0.0", false}}) {
        SCOPED_TRACE(c.latest);
        served = versionsFor(c.latest);
        const Outcome o = checkSuite(server.address() + "nk/");
        EXPECT_EQ(o.state, VersionReport::State::Checked);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.upToDate, c.upToDate);
    }
    EXPECT_EQ(server.requests().size(), 4);
}

// Each folder fails in one way: a 404, a 200 body that is not a version file, no answer at all, a
// body over 64 KiB with or without Content-Length, and redirects to ftp, to a file address, or to
// another host. Every case must end in DownloadFailed with the expected start of the error text,
// well within 3 s.
TEST(UpdateCheckOverHttp, FailuresEndInTheReportWithTheirReason)
{
    // 70 KiB of filler pushes the body over the 64 KiB limit the check asks for.
    const QByteArray big = versionsFor("1.0.48") + QByteArray(70 * 1024, 'x');
    int otherHostRequests = 0;
    LocalHttpServer other([&otherHostRequests](const QString&) {
        ++otherHostRequests;
        return Answer{200, versionsFor("1.0.48")};
    });
    const QString otherHost = QStringLiteral("http://localhost:%1/versions.txt").arg(other.port());
    LocalHttpServer server([&](const QString& path) -> Answer {
        if (path == "/missing/versions.txt")
            return {404, "<html>Not Found</html>"};
        if (path == "/errorpage/versions.txt")
            return {200, "<html><body>Site maintenance</body></html>"};
        if (path == "/slow/versions.txt")
            return {200, {}, {}, true};
        if (path == "/big/versions.txt")
            return {200, big};
        if (path == "/bignolength/versions.txt")
            return {200, big, {}, false, false};
        if (path == "/toftp/versions.txt")
            return {302, {}, {{"Location", "ftp://127.0.0.1/versions.txt"}}};
        if (path == "/tofile/versions.txt")
            return {302, {}, {{"Location", "file:///etc/passwd"}}};
        if (path == "/toother/versions.txt")
            return {302, {}, {{"Location", otherHost.toLatin1()}}};
        if (path == "/moved/versions.txt")
            return {301, {}, {{"Location", "/nk/versions.txt"}}};
        if (path == "/nk/versions.txt")
            return {200, versionsFor("1.0.48")};
        return {404, {}};
    });
    // The error text when the download succeeds but the body is not a version file.
    const QString noFile = "Unable to download latest version information! Please check your internet connection "
                           "and try again later.";
    struct Case {
        const char* folder;
        QString errorStart;
    };
    const Case cases[] = {
        {"missing", "Error [203] "},
        {"errorpage", noFile},
        {"slow", "Error [4] No answer from 127.0.0.1 within 0.3 seconds"},
        {"big", "Error [299] The version information is larger than 64 KiB"},
        {"bignolength", "Error [299] The version information is larger than 64 KiB"},
        {"toftp", "Error ["}, // refused here or already by the network layer
        {"tofile", "Error ["},
        {"toother", "Error [11] Redirect to " + otherHost + " refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The short timeout makes the silent case end quickly, and its expected error names the
        // 0.3 seconds.
        const Outcome o = checkSuite(server.address() + c.folder + "/", 0.3);
        EXPECT_EQ(o.state, VersionReport::State::DownloadFailed);
        EXPECT_TRUE(o.error.startsWith(c.errorStart)) << o.error.toStdString();
        EXPECT_FALSE(o.upToDate);
        EXPECT_LT(o.ms, 3000);
    }
    // No refused redirect may reach the other server.
    EXPECT_EQ(otherHostRequests, 0);

    // A redirect on the same host is followed.
    const Outcome moved = checkSuite(server.address() + "moved/");
    // The 301 points to a path on the same host, so it is followed to /nk/versions.txt, whose
    // 1.0.48 is newer than 1.0.47.
    EXPECT_EQ(moved.state, VersionReport::State::Checked);
    EXPECT_FALSE(moved.upToDate);
}

// RedirectAllowed is called directly, without a server. From http it follows any https target, and
// the same host and port over http regardless of the scheme's letter case. It refuses another
// port, another host over plain http, ftp and file addresses.
TEST(UpdateCheckOverHttp, RedirectRules)
{
    const QUrl site("http://127.0.0.1:8080/nk/versions.txt");
    struct Case {
        const char* to;
        bool followed;
    };
    for (const Case c : {Case{"https://cdn.example.org/v.txt", true}, Case{"http://127.0.0.1:8080/v.txt", true},
                         Case{"HTTP://127.0.0.1:8080/v.txt", true}, Case{"http://127.0.0.1:8081/v.txt", false},
                         Case{"http://cdn.example.org/v.txt", false}, Case{"ftp://127.0.0.1:8080/v.txt", false},
                         Case{"file:///etc/passwd", false}}) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(NetworkTransfer::RedirectAllowed(site, QUrl(c.to)), c.followed);
    }
    // From https, plain http is never followed, not even on the same host.
    EXPECT_FALSE(NetworkTransfer::RedirectAllowed(QUrl("https://www.example.com/v.txt"),
                                                  QUrl("http://www.example.com/v.txt")));
}

// With no argument, LoadNetworkTransfer finds the module in the program's usual place and must
// fetch the real body within 5000 ms and 64 KiB. With only an empty temporary folder to search, it
// still returns a transfer object, so the check can run. The check then ends in DownloadFailed
// with error 99, and the message names the file path that was tried.
TEST(NetworkModule, LoadedWhereTheProgramLooksOrTheCheckSaysWhyItCannotRun)
{
    LocalHttpServer server([](const QString& path) {
        return path == "/versions.txt" ? Answer{200, versionsFor("1.0.48")} : Answer{404, {}};
    });
    const TransferResult got = LoadNetworkTransfer()->Get(server.address() + "versions.txt", 5000, 64 * 1024);
    EXPECT_TRUE(got.ok) << got.errorDescription.toStdString();
    EXPECT_EQ(got.body, versionsFor("1.0.48"));

    QTemporaryDir nowhere;
    // The returned object exists even though loading failed; its request fails instead of reaching
    // the server.
    const std::unique_ptr<VersionTransfer> missing = LoadNetworkTransfer({nowhere.path()});
    cls_VersionCheck check(*missing);
    check.SetSiteAddress(server.address());
    check.AddProductToCheck("Suite", "4630InstrumentSuite", "", 0, "1.0.47");
    bool upToDate = true;
    QString error;
    check.CheckProductVersions(upToDate, error, false);
    EXPECT_EQ(check.Report().state, VersionReport::State::DownloadFailed);
    EXPECT_FALSE(upToDate);
    EXPECT_TRUE(error.startsWith("Error [99] The program's network module could not be loaded: ")) << error.toStdString();
    EXPECT_TRUE(error.contains(nowhere.path() + "/benchware-network.so")) << error.toStdString();
    // The one recorded request is the first Get, made through the loaded module.
    EXPECT_EQ(server.requests().size(), 1) << "only the loaded module's request reached the server";
}

// Drives the window offscreen twice against one server. Each CheckFromMenu downloads again and
// shows the same report with a 10 s timeout, and lists only the suite product. After that,
// clicking the two link labels must open the download page and the info page, in click order,
// resolved under the site address.
TEST(UpdateWindow, ShowsTheReportOpensItsLinksAndRunsTwice)
{
    LocalHttpServer server([](const QString& path) {
        return path == "/versions.txt" ? Answer{200, versionsFor("1.0.48")} : Answer{404, {}};
    });
    cls_GeneralSettings settings;
    // A fresh settings object starts with the default update site; the next line points it at the
    // local server.
    EXPECT_EQ(settings.UpdateSiteAddress(), "https://www.example.com/nk4630/");
    settings.SetUpdateSiteAddress(server.address());
    frmVersionCheck window(settings);
    PageRecorder pages;

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        window.CheckFromMenu();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Check for Software Updates");
        EXPECT_EQ(window.findChild<QLabel*>("lblTitle")->text(), "Newer Software Is Available");
        EXPECT_EQ(window.Check().TimeoutSeconds(), 10);
        EXPECT_EQ(window.Check().Report().products.size(), 1u) << "no firmware line without a unit";
        for (const QString line : {"NK-4630 Instrument Suite (Update Available)", "Available Software Version: 1.0.48",
                                   "Get Software Update"}) {
            QLabel* label = labelWithText(window, line);
            ASSERT_NE(label, nullptr) << line.toStdString();
            EXPECT_TRUE(label->isVisible()) << line.toStdString();
        }
    }
    EXPECT_EQ(server.requests(), QStringList({"/versions.txt", "/versions.txt"}));

    QLabel* update = labelWithText(window, "Get Software Update");
    ASSERT_NE(update, nullptr);
    // Only link labels show the pointing hand; the window itself keeps the arrow.
    EXPECT_EQ(update->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    click(update);
    click(labelWithText(window, "Get Additional Information"));
    EXPECT_EQ(pages.opened, QStringList({server.address() + "get/suite.html", server.address() + "suite.html"}));

    // Clicking Close must hide the window.
    window.findChild<QPushButton*>("cmdClose")->click();
    EXPECT_FALSE(window.isVisible());
}

// The served version contains HTML tags and cannot be compared with 1.0.47, so the window shows
// the incompatible-version error. That label must use plain text so the tags appear literally, and
// no available-version line is shown.
TEST(UpdateWindow, TextFromTheFileIsShownAsPlainText)
{
    LocalHttpServer server([](const QString&) {
        return Answer{200, "[VersionInfoFile]\r\n[4630InstrumentSuite]\r\nSoftVrs=<b>9</b><br><i>x</i>\r\n"};
    });
    cls_GeneralSettings settings;
    settings.SetUpdateSiteAddress(server.address());
    frmVersionCheck window(settings);
    window.CheckFromMenu();
    QLabel* available = labelWithText(window, "Available Software Version: <b>9</b><br><i>x</i>");
    QLabel* error = labelWithText(window, "Unable to resolve incompatible version numbers! 1.0.47 - <b>9</b><br><i>x</i>");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    EXPECT_EQ(available, nullptr); // an error shows no available version
}

#include "test_update_network.moc"
