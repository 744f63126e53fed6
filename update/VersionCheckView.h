#pragma once
// The update check's report as its window shows it, and what the check tells
// the window.

#include <QString>

#include <vector>

namespace bw::update {

// One product to check, and what the check found.
struct ProductEntry {
    QString description;      // the name shown
    QString versionKey;       // its section in versions.txt
    QString currentFirmware;  // not empty for a firmware product
    int modeIndex = 0;        // the unit's operating mode - 1
    QString currentSoftware;  // not empty for a software product
    bool isFirmware = false;
    bool upToDate = false;
    QString latestFirmware;
    QString latestSoftware;
    QString infoUrl;          // full addresses (site address + path), empty when none
    QString downloadUrl;
    bool error = false;
    QString errorText;
};

enum class ReportIcon { None, Unknown, UpToDate, Setup, Error };

struct ReportLine {
    enum class Kind {
        Title,       // the report's heading
        Status,      // a plain line under the title
        ProductName, // begins a product's block
        Detail,      // a plain line of a product
        Link,        // opens `url` when clicked
        Failure,     // the reason a download failed, in bold
    };
    Kind kind = Kind::Detail;
    QString text;
    ReportIcon icon = ReportIcon::None;
    bool dimmed = false;
    QString url;
};

struct VersionReport {
    enum class State { Downloading, DownloadFailed, Checked };
    State state = State::Downloading;
    QString failureText;
    bool upToDate = false;
    std::vector<ProductEntry> products;

    // The report, line by line, as the window shows it.
    std::vector<ReportLine> lines() const;
};

class VersionCheckView {
public:
    virtual ~VersionCheckView() = default;
    virtual void DrawReport(const VersionReport& report) = 0;
    virtual void Visible(bool visible) = 0;
};

} // namespace bw::update
