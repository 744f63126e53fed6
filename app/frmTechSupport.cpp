/*
 * Builds a support-contact panel inside an nkToolWindow: a heading, an introduction and five
 * caption/value rows, laid out in twips converted to pixels. The constructor passes buildControls
 * to makeControls, so the labels may be made only later, depending on `when`. Until then email_
 * and website_ are null and values_ is empty. The e-mail and web rows are styled as links, and
 * this window filters their events, handing a left-button release to the opener with the matching
 * address from contacts_.
 */
#include "frmTechSupport.h"

#include "ControlProperties.h"
#include "HandCursor.h"
#include "nkShapeOutline.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {
// Converts twips to pixels with rounding; for example, 240 twips at 15 twips per pixel gives 16
// px.
int px(const QWidget* w, int twips)
{
    return static_cast<int>(std::lround(twips / bw::controls::twipsPerPixel(w)));
}

const QString kDefaultIntro = QStringLiteral("For help with the NK-4630 and this software, please contact us:");
} // namespace

frmTechSupport::frmTechSupport(const TechSupportContacts& contacts, Opener opener, QWidget* parent, Build when)
    : nkToolWindow(QStringLiteral("Technical Support Info"), parent), contacts_(contacts), opener_(std::move(opener))
{
    Outline()->setCaption(QStringLiteral("Technical Suppport Info"));
    makeControls(when, [this] { buildControls(); });
}

void frmTechSupport::buildControls()
{
    const int left = px(this, 240);
    const int width = px(this, 5400);

    auto* heading = new QLabel(QStringLiteral("Technical Support Contacts"), Outline());
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    heading->setGeometry(left, px(this, 460), width, px(this, 330));

    // An empty introduction in the contacts falls back to the built-in text.
    auto* intro = new QLabel(contacts_.intro.isEmpty() ? kDefaultIntro : contacts_.intro, Outline());
    intro->setWordWrap(true);
    // The label wraps its words, so its height is asked for at the fixed width.
    intro->setGeometry(left, px(this, 840), width, intro->heightForWidth(width));

    const int captionWidth = px(this, 1000);
    // The rows start 160 twips below the introduction's bottom edge.
    int top = intro->geometry().bottom() + px(this, 160);
    // The postal lines are joined with newlines so they show one per line in a single label.
    const QString mail = contacts_.mail.join(u'\n');
    // The order matters: entries 0 and 1 are taken below as the e-mail and web-site labels.
    const std::pair<const char*, QString> rows[] = {{"Email:", contacts_.email},
                                                    {"Website:", contacts_.website},
                                                    {"Phone:", contacts_.phone},
                                                    {"Fax:", contacts_.fax},
                                                    {"Mail:", mail}};
    for (const auto& [caption, value] : rows) {
        auto* name = new QLabel(QString::fromLatin1(caption), Outline());
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        auto* text = new QLabel(value, Outline());
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const int nameHeight = name->fontMetrics().height();
        // The row height is the value's line count times the line height, and never less than the
        // caption's height. For example, three postal lines at 16 px give 48 px.
        const int height = std::max(text->fontMetrics().height() * static_cast<int>(value.count(u'\n') + 1), nameHeight);
        name->setGeometry(left, top, captionWidth, nameHeight);
        text->setGeometry(left + captionWidth, top, width - captionWidth, height);
        top += height + px(this, 90);
        // Each caption is stored with its value label for ValueText.
        values_.append({name->text(), text});
    }
    email_ = values_[0].second;
    website_ = values_[1].second;
    const QCursor hand = handCursor();
    for (QLabel* link : {email_, website_}) {
        // Text selection is turned off on the two links, so a click on either only opens its
        // address.
        link->setTextInteractionFlags(Qt::NoTextInteraction);
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, QColor(0x0a, 0x3c, 0x8c));
        link->setPalette(palette);
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        link->setCursor(hand);
        link->installEventFilter(this);
    }
    // The left margin is repeated on the right, and 200 twips are added below the last row.
    setPanelSize(QSize(width + 2 * left, top + px(this, 200)));
}

QString frmTechSupport::ValueText(const QString& caption) const
{
    // A linear search that returns the first matching caption. An unknown caption, or a call
    // before the labels exist, gives an empty string.
    for (const auto& [name, label] : values_)
        if (name == caption)
            return label->text();
    return {};
}

bool frmTechSupport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Any other watched object gets an empty address and opens nothing.
        const QString address = watched == email_ ? contacts_.MailLink() : watched == website_ ? contacts_.WebLink() : QString();
        if (!address.isEmpty() && opener_)
            opener_(address);
        // The left-button release is consumed even when no address or opener is available.
        return true;
    }
    return nkToolWindow::eventFilter(watched, event);
}
