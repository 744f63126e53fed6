#pragma once
// The technical-support window: the support contacts of TechSupportContacts.
// The e-mail address opens a new message and the web site opens in the browser.

#include "TechSupportContacts.h"
#include "nkToolWindow.h"

#include <functional>

class QLabel;

class frmTechSupport : public nkToolWindow {
    Q_OBJECT
public:
    // Opens an address with the desktop's default handler.
    using Opener = std::function<void(const QString& address)>;

    // `when` says when the window's labels are made (the main window's wait for
    // the first showing).
    frmTechSupport(const TechSupportContacts& contacts, Opener opener, QWidget* parent = nullptr,
                   Build when = Build::Now);

    // The labels (none before they are made).
    QLabel* EmailLabel() const { return email_; }
    QLabel* WebsiteLabel() const { return website_; }
    // The value shown after each of "Email:", "Website:", "Phone:", "Fax:", "Mail:".
    QString ValueText(const QString& caption) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    TechSupportContacts contacts_;
    Opener opener_;
    QLabel* email_ = nullptr;
    QLabel* website_ = nullptr;
    QList<std::pair<QString, QLabel*>> values_;
};
