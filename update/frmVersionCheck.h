#pragma once
// frmVersionCheck: the "Check for Software Updates" window. It runs the update
// check (cls_VersionCheck) against the site address of the general settings and
// shows its report: a title, one block per product with a status icon, the
// versions and links to the product's pages, which open in the web browser.
// "Close" (or closing the window) hides it.

#include "VersionCheckView.h"
#include "cls_VersionCheck.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;
class cls_GeneralSettings;

class frmVersionCheck : public QWidget, public bw::update::VersionCheckView {
    Q_OBJECT

public:
    // Without a transfer the check fetches over the network (the network module's NetworkTransfer).
    explicit frmVersionCheck(cls_GeneralSettings& settings, QWidget* parent = nullptr,
                             std::unique_ptr<bw::update::VersionTransfer> transfer = nullptr);
    ~frmVersionCheck() override;

    // The Help menu's check: a 10 second time-out, the suite and (while a unit is
    // connected and its version can be read) its firmware, the report shown.
    void CheckFromMenu();

    // The check's own operations (see cls_VersionCheck).
    void AddProductToCheck(const QString& description, const QString& versionKey, const QString& firmwareVersion,
                           int mode, const QString& softwareVersion);
    void ConnectTimeout(double seconds) { check_.ConnectTimeout(seconds); }
    void CheckProductVersions(bool& upToDate, QString& errString, bool showReport);

    const bw::update::cls_VersionCheck& Check() const { return check_; }

    // ---- VersionCheckView ----
    void DrawReport(const bw::update::VersionReport& report) override;
    void Visible(bool visible) override;

private:
    void openLink(const QString& url);

    cls_GeneralSettings& settings_;
    std::unique_ptr<bw::update::VersionTransfer> transfer_;
    bw::update::cls_VersionCheck check_;
    QLabel* lblTitle_;
    QWidget* report_;
    QVBoxLayout* reportLayout_;
};
