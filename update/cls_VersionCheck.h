#pragma once
// The software update check: compares the installed versions of the products
// added (the suite itself, the unit's firmware) with the latest versions listed
// in versions.txt on the maker's web site, and reports per product whether it
// is up to date, with links to an information page and a download page.
// Failures are shown in the report, never as messages.

#include "VersionCheckView.h"
#include "VersionTransfer.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace bw::update {

class cls_VersionCheck {
public:
    // The most of versions.txt that is read; a longer file is a failed download.
    static constexpr std::int64_t kMaxFileBytes = 64 * 1024;
    static constexpr double kDefaultTimeoutSeconds = 10;

    explicit cls_VersionCheck(VersionTransfer& transfer) : transfer_(transfer) {}

    void LinkView(VersionCheckView* view) { view_ = view; }

    // The maker's web site: versions.txt is fetched from it and the page paths
    // of the file are put behind it. Only http and https addresses are used.
    void SetSiteAddress(const QString& address) { site_ = address; }
    QString SiteAddress() const { return site_; }

    // Appends a product to the next check (device mode index = mode - 1).
    void AddProductToCheck(const QString& description, const QString& versionKey, const QString& firmwareVersion,
                           int mode, const QString& softwareVersion);
    // The request's time-out; negative values are ignored.
    void ConnectTimeout(double seconds);
    double TimeoutSeconds() const { return timeoutSeconds_; }

    // Runs the check over the products added since the last check (the next
    // check starts with none): downloads versions.txt afresh, compares, draws
    // the report. upToDate: every product checked without error is up to date.
    // errString: why nothing could be checked, or empty.
    void CheckProductVersions(bool& upToDate, QString& errString, bool showReport);
    bool IsChecking() const { return checking_; }

    const VersionReport& Report() const { return report_; }

    // The site address and a path (blanks around it removed) joined with one "/"
    // between; empty when the path is empty.
    static QString PageAddress(const QString& site, const QString& path);

private:
    bool download(QString& failure);
    void checkProduct(ProductEntry& product);
    void draw();

    VersionTransfer& transfer_;
    VersionCheckView* view_ = nullptr;
    QString site_;
    double timeoutSeconds_ = kDefaultTimeoutSeconds;
    std::vector<ProductEntry> pending_;
    VersionReport report_;
    QString fileText_;
    bool downloaded_ = false;
    bool checking_ = false;
};

} // namespace bw::update
