/*
 * Runs the update check. Products queued by AddProductToCheck wait in pending_ until
 * CheckProductVersions moves them into a fresh report. It then downloads versions.txt once through
 * transfer_, checks each product against its section and draws the report on the view, first in
 * the Downloading state, then with the result. checking_ turns away a second call made while the
 * first waits inside the transfer's event loop. PageAddress builds the report's links from site_
 * and the paths the file gives.
 */
#include "cls_VersionCheck.h"

#include "VersionFile.h"
#include "lFile.h"

#include <QStringList>
#include <QUrl>

#include <cmath>

namespace bw::update {

namespace {

const QString kNoVersionInfo = QStringLiteral("Unable to locate version information for this product");

bool isWebAddress(const QString& address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

} // namespace

void cls_VersionCheck::AddProductToCheck(const QString& description, const QString& versionKey,
                                         const QString& firmwareVersion, int mode, const QString& softwareVersion)
{
    ProductEntry p;
    p.description = description;
    p.versionKey = versionKey;
    p.currentFirmware = firmwareVersion;
    // The caller's mode counts from 1, and the index picks from the firmware list, so mode 1 reads
    // the first entry.
    p.modeIndex = mode - 1;
    p.currentSoftware = softwareVersion;
    pending_.push_back(std::move(p));
}

void cls_VersionCheck::ConnectTimeout(double seconds)
{
    // A negative value leaves the previous time-out in place.
    if (seconds >= 0)
        timeoutSeconds_ = seconds;
}

// Joins with exactly one slash: site "S//" and path "\p" give "S/p". An empty or blank path gives
// an empty string, which the report takes as no link.
QString cls_VersionCheck::PageAddress(const QString& site, const QString& path)
{
    QString rest = path.trimmed();
    if (rest.isEmpty())
        return {};
    QString base = site.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    while (rest.startsWith(u'/') || rest.startsWith(u'\\'))
        rest.remove(0, 1);
    return base + u'/' + rest;
}

void cls_VersionCheck::CheckProductVersions(bool& upToDate, QString& errString, bool showReport)
{
    upToDate = false;
    errString.clear();
    if (checking_) // a check is running (its window lets events through while it waits)
        return;
    checking_ = true;

    // The window is hidden before the first draw and shown only after it, so it never shows the
    // previous report.
    if (!showReport && view_)
        view_->Visible(false);
    fileText_.clear();
    downloaded_ = false;
    // These are reset on each check, so every check downloads the file anew and starts in the
    // Downloading state.
    report_ = VersionReport{};
    report_.products = std::move(pending_);
    pending_.clear();
    draw();
    if (showReport && view_)
        view_->Visible(true);

    // With nothing queued, the report stays in the Downloading state and only errString carries
    // the problem.
    if (report_.products.empty()) {
        errString = QStringLiteral("Unable to check product versions! No products are selected!");
        checking_ = false;
        return;
    }

    report_.state = VersionReport::State::Checked;
    for (ProductEntry& product : report_.products) {
        QString failure;
        // The download happens at the first product. When it fails, that product carries the error
        // and the loop stops, leaving the rest unchecked.
        if (!downloaded_ && !download(failure)) {
            product.error = true;
            product.errorText = failure;
            report_.state = VersionReport::State::DownloadFailed;
            report_.failureText = failure;
            errString = failure;
            break;
        }
        checkProduct(product);
    }

    if (report_.state == VersionReport::State::Checked) {
        // Products with an error do not count against the overall result: one failed product and
        // one up-to-date product give an up-to-date report.
        report_.upToDate = true;
        for (const ProductEntry& p : report_.products)
            if (!p.upToDate && !p.error)
                report_.upToDate = false;
    }
    upToDate = report_.upToDate;
    draw();
    checking_ = false;
}

bool cls_VersionCheck::download(QString& failure)
{
    const QString address = PageAddress(site_, QStringLiteral("versions.txt"));
    TransferResult got;
    if (!isWebAddress(site_)) {
        got.errorNumber = 301; // the network layer's "protocol unknown"
        got.errorDescription = "The update site address must begin with https:// or http://: " + site_;
    } else {
        // Seconds become milliseconds, rounded to the nearest: 2.5 gives 2500.
        got = transfer_.Get(address, static_cast<int>(std::lround(timeoutSeconds_ * 1000)), kMaxFileBytes);
    }
    if (!got.ok) {
        failure = "Error [" + QString::number(got.errorNumber) + "] " + got.errorDescription;
        return false;
    }
    const QString text = lFile_DecodeText(got.body);
    if (!IsVersionFile(text)) {
        failure = QStringLiteral("Unable to download latest version information! Please check your internet "
                                 "connection and try again later.");
        return false;
    }
    fileText_ = text;
    downloaded_ = true;
    return true;
}

void cls_VersionCheck::checkProduct(ProductEntry& p)
{
    const QMap<QString, QString> entries = SectionEntries(fileText_, p.versionKey);
    // Links are filled before the version checks, so they are present even when a check below
    // fails.
    p.infoUrl = PageAddress(site_, entries.value(QStringLiteral("InfoPageURL")));
    p.downloadUrl = PageAddress(site_, entries.value(QStringLiteral("DownloadURL")));

    QString current, latest;
    if (!p.currentFirmware.isEmpty()) {
        p.isFirmware = true;
        const QStringList versions = entries.value(QStringLiteral("FirmVrs")).split(u'|');
        // For example, FirmVrs "1.0|2.0" with mode 2 reads "2.0". Mode 3 or mode 0 fails here, and
        // the message shows the zero-based index.
        if (p.modeIndex < 0 || p.modeIndex >= versions.size()) {
            p.error = true;
            p.errorText = "Unable to locate latest firmware version for device mode " + QString::number(p.modeIndex);
            return;
        }
        p.latestFirmware = versions[p.modeIndex];
        current = p.currentFirmware;
        latest = p.latestFirmware;
    } else {
        p.latestSoftware = entries.value(QStringLiteral("SoftVrs"));
        current = p.currentSoftware;
        latest = p.latestSoftware;
    }
    // A missing or empty SoftVrs, or an empty FirmVrs entry for the mode, ends here.
    if (latest.isEmpty()) {
        p.error = true;
        p.errorText = kNoVersionInfo;
        return;
    }
    const VersionComparison c = CompareVersions(current, latest);
    p.upToDate = c.upToDate;
    p.error = c.error;
    p.errorText = c.errorText;
}

void cls_VersionCheck::draw()
{
    if (view_)
        view_->DrawReport(report_);
}

// ---- the report as lines ---------------------------------------------------------------

std::vector<ReportLine> VersionReport::lines() const
{
    using Kind = ReportLine::Kind;
    std::vector<ReportLine> out;
    const auto add = [&out](Kind kind, const QString& text, ReportIcon icon = ReportIcon::None, bool dimmed = false,
                            const QString& url = {}) { out.push_back({kind, text, icon, dimmed, url}); };

    // Before the result, the report shows a title and each product with the question-mark icon.
    if (state == State::Downloading) {
        add(Kind::Title, QStringLiteral("Downloading..."));
        add(Kind::Status, QStringLiteral("Retrieving latest version info for the following products"));
        for (const ProductEntry& p : products)
            add(Kind::ProductName, p.description, ReportIcon::Unknown);
        return out;
    }
    if (state == State::DownloadFailed) {
        add(Kind::Title, QStringLiteral("Download Failed"));
        add(Kind::Failure, failureText, ReportIcon::Error);
        return out;
    }

    add(Kind::Title, upToDate ? QStringLiteral("Your Software Is Up to Date")
                              : QStringLiteral("Newer Software Is Available"));
    for (const ProductEntry& p : products) {
        const QString kind = p.isFirmware ? QStringLiteral("Firmware") : QStringLiteral("Software");
        const QString currentLine = "Current " + kind + " Version: " + (p.isFirmware ? p.currentFirmware
                                                                                      : p.currentSoftware);
        const QString availableLine = "Available " + kind + " Version: " + (p.isFirmware ? p.latestFirmware
                                                                                          : p.latestSoftware);
        // Products with an error and products that are up to date are dimmed. Only a product with
        // an update is shown at full strength and gets the download link.
        if (p.error) {
            add(Kind::ProductName, p.description + " (ERROR)", ReportIcon::Unknown, true);
            add(Kind::Detail, currentLine);
            add(Kind::Detail, p.errorText);
        } else if (p.upToDate) {
            add(Kind::ProductName, p.description + " (Up to Date)", ReportIcon::UpToDate, true);
            add(Kind::Detail, currentLine);
            add(Kind::Detail, availableLine);
            if (!p.infoUrl.isEmpty())
                add(Kind::Link, QStringLiteral("Get Additional Product Information"), ReportIcon::None, false,
                    p.infoUrl);
        } else {
            add(Kind::ProductName, p.description + " (Update Available)", ReportIcon::Setup);
            add(Kind::Detail, currentLine);
            add(Kind::Detail, availableLine);
            if (!p.infoUrl.isEmpty())
                add(Kind::Link, QStringLiteral("Get Additional Information"), ReportIcon::None, false, p.infoUrl);
            if (!p.downloadUrl.isEmpty())
                add(Kind::Link, QStringLiteral("Get Software Update"), ReportIcon::None, false, p.downloadUrl);
        }
    }
    return out;
}

} // namespace bw::update
