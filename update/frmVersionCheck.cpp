/*
 * Implements the update-check window: it builds a bold title, a report area and a Close button
 * that only hides the window, and registers itself as the check's view. CheckFromMenu queues the
 * suite and, when the settings report a unit version, its firmware, then runs the check with the
 * report shown. DrawReport rebuilds every report row from scratch on each call, mapping each
 * report line kind to a label, an icon row or an indented link. Link captions open an address in
 * the shell only when it is http or https.
 */
#include "frmVersionCheck.h"

#include "AppInfo.h"
#include "NetworkModule.h"
#include "VersionIcons.h"
#include "cls_GeneralSettings.h"
#include "lShell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace bw::update;

namespace {

constexpr int kIconSize = 24;
constexpr int kIndent = kIconSize + 8;
// Texts from the version file are shown as plain text, and a long one in part.
constexpr qsizetype kMaxShownChars = 160;

// Cuts a text longer than 160 characters to its first 157 plus "...", so a 200-character text
// becomes exactly 160; a text of 160 or fewer is returned unchanged.
QString shown(const QString& text)
{
    return text.size() > kMaxShownChars ? text.left(kMaxShownChars - 3) + QStringLiteral("...") : text;
}

QLabel* plainLabel(const QString& text, QWidget* parent, bool bold = false)
{
    auto* l = new QLabel(shown(text), parent);
    l->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A blue underlined caption that acts when clicked; a pointing hand while the pointer is over it.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> action, QWidget* parent)
        : QLabel(text, parent), action_(std::move(action))
    {
        setTextFormat(Qt::PlainText);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        setPalette(p);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // The action runs only if the left button is released inside the label, so pressing and
    // dragging off it cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            action_();
    }

private:
    std::function<void()> action_;
};

} // namespace

// transfer_ is declared before check_, so it is set first and check_ can hold a reference to the
// transfer it owns; a null transfer falls back to the network one.
frmVersionCheck::frmVersionCheck(cls_GeneralSettings& settings, QWidget* parent,
                                 std::unique_ptr<VersionTransfer> transfer)
    : QWidget(parent, Qt::Window), settings_(settings),
      transfer_(transfer ? std::move(transfer) : LoadNetworkTransfer()), check_(*transfer_)
{
    setWindowTitle(QStringLiteral("Check for Software Updates"));
    check_.LinkView(this);

    lblTitle_ = new QLabel(this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setTextFormat(Qt::PlainText);
    QFont titleFont = lblTitle_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblTitle_->setFont(titleFont);

    report_ = new QWidget(this);
    report_->setMinimumWidth(460);
    reportLayout_ = new QVBoxLayout(report_);
    reportLayout_->setContentsMargins(0, 0, 0, 0);
    reportLayout_->setSpacing(3); // lines 50 twips apart

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window's height follows the report
    layout->addWidget(lblTitle_);
    layout->addWidget(report_);
    layout->addSpacing(12);
    layout->addLayout(buttons);
}

frmVersionCheck::~frmVersionCheck()
{
    // Unlinks the view before check_ is destroyed, so the check no longer points at this window.
    check_.LinkView(nullptr);
}

void frmVersionCheck::CheckFromMenu()
{
    check_.ConnectTimeout(10);
    // The suite is passed with mode 0 and no firmware version, only its own version built from the
    // application's major, minor and revision numbers.
    AddProductToCheck(QStringLiteral("NK-4630 Instrument Suite"), QStringLiteral("4630InstrumentSuite"), {}, 0,
                      QStringLiteral("%1.%2.%3")
                          .arg(bw::app_info::kVersionMajor)
                          .arg(bw::app_info::kVersionMinor)
                          .arg(bw::app_info::kVersionRevision));
    QString firmware;
    int mode = -1;
    // The firmware product is queued only when the settings return a version; otherwise only the
    // suite is checked.
    if (settings_.GetDeviceSoftwareVersion(firmware, mode))
        AddProductToCheck(QStringLiteral("NK-4630 Instrument Firmware"), QStringLiteral("NK-4630"), firmware, mode,
                          {});
    bool upToDate = false;
    QString error;
    // The results are not used here: with showReport set, the outcome and any error appear in the
    // drawn report.
    CheckProductVersions(upToDate, error, true);
}

void frmVersionCheck::AddProductToCheck(const QString& description, const QString& versionKey,
                                        const QString& firmwareVersion, int mode, const QString& softwareVersion)
{
    check_.AddProductToCheck(description, versionKey, firmwareVersion, mode, softwareVersion);
}

void frmVersionCheck::CheckProductVersions(bool& upToDate, QString& errString, bool showReport)
{
    // The site address is read from the settings before every check, so a changed address applies
    // to the next check without rebuilding the window.
    check_.SetSiteAddress(settings_.UpdateSiteAddress());
    check_.CheckProductVersions(upToDate, errString, showReport);
}

void frmVersionCheck::Visible(bool visible)
{
    if (!visible) {
        hide();
        return;
    }
    show();
    // Raising and activating bring an already open window to the front instead of leaving it
    // behind others.
    raise();
    activateWindow();
}

void frmVersionCheck::DrawReport(const VersionReport& report)
{
    // Empties the layout one item at a time; spacer items have no widget, and deleting that null
    // pointer does nothing.
    while (QLayoutItem* item = reportLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qreal dpr = devicePixelRatioF();
    const auto iconRow = [&](ReportIcon icon, bool dimmed, QLabel* text) {
        auto* row = new QWidget(report_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* picture = new QLabel(row);
        picture->setPixmap(reportIcon(icon, dimmed, kIconSize, dpr));
        picture->setFixedSize(kIconSize, kIconSize);
        text->setParent(row);
        h->addWidget(picture);
        // The stretch factor gives the text all the width left beside the fixed 24-pixel icon.
        h->addWidget(text, 1);
        reportLayout_->addWidget(row);
    };
    const auto indented = [&](QWidget* w) {
        auto* row = new QWidget(report_);
        auto* h = new QHBoxLayout(row);
        // The left margin is the icon size plus 8, 32 pixels, so details and links sit to the
        // right of the icons above them.
        h->setContentsMargins(kIndent, 0, 0, 0);
        w->setParent(row);
        h->addWidget(w);
        h->addStretch();
        reportLayout_->addWidget(row);
    };

    for (const ReportLine& line : report.lines()) {
        switch (line.kind) {
        case ReportLine::Kind::Title:
            // A title line changes the heading above the report rather than adding a row.
            lblTitle_->setText(line.text);
            break;
        case ReportLine::Kind::Status:
            reportLayout_->addWidget(plainLabel(line.text, report_));
            break;
        case ReportLine::Kind::ProductName:
            reportLayout_->addSpacing(7); // blocks 100 twips apart
            iconRow(line.icon, line.dimmed, plainLabel(line.text, report_, true));
            break;
        case ReportLine::Kind::Failure: {
            reportLayout_->addSpacing(7);
            QLabel* text = plainLabel(line.text, report_, true);
            // Failure texts wrap, as an error message can be longer than a product name.
            text->setWordWrap(true);
            iconRow(line.icon, line.dimmed, text);
            break;
        }
        case ReportLine::Kind::Detail:
            indented(plainLabel(line.text, report_));
            break;
        case ReportLine::Kind::Link: {
            // The address is copied into the closure so the label keeps it after the report line
            // is gone.
            const QString url = line.url;
            indented(new LinkLabel(line.text, [this, url] { openLink(url); }, report_));
            break;
        }
        }
    }
    // New rows of a window on screen would only show once events run.
    for (QWidget* row : report_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        row->show();
    // Resizes the window to the new rows after they are shown.
    adjustSize();
}

void frmVersionCheck::openLink(const QString& url)
{
    // The links come from the downloaded file: only web pages are opened.
    const QString scheme = QUrl(url).scheme().toLower();
    // The scheme is lowercased first, so "HTTPS" passes; an empty address or any other scheme
    // opens nothing.
    if (url.isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return;
    lFile_ShellOpen(url);
}
