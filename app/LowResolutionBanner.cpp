/*
 * Lays out a warning band by hand, in twips converted to pixels. CheckScreen fills in the heading
 * and text and turns the warning on. SetWarning records the state and calls LayOut. LayOut either
 * collapses the band to zero height and hides it, or places the heading, the word-wrapped text and
 * the Close button and takes the band's height from the text's bottom. Clicking Close turns the
 * warning off.
 */
#include "LowResolutionBanner.h"

#include "ControlProperties.h"
#include "nkGlowButton.h"

#include <QLabel>

#include <cmath>

namespace {

int px(const QWidget* w, int twips)
{
    // Divides twips by twips per pixel and rounds to the nearest pixel; at 15 twips per pixel, 900
    // twips give 60 pixels.
    return static_cast<int>(std::lround(twips / bw::controls::twipsPerPixel(w)));
}

} // namespace

LowResolutionBanner::LowResolutionBanner(QWidget* parent)
    : QWidget(parent), heading_(new QLabel(this)), text_(new QLabel(this)), close_(new nkGlowButton(this))
{
    // Without auto-fill the palette's Window colour would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 244, 196));
    palette.setColor(QPalette::WindowText, QColor(64, 32, 0));
    setPalette(palette);

    QFont bold = heading_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading_->setFont(bold);
    text_->setWordWrap(true);

    close_->setCaption(QStringLiteral("Close"));
    close_->setOffFaceColour(QColor(0, 64, 128));
    close_->setOnFaceColour(QColor(90, 255, 140));
    close_->setOffCaptionColour(QColor(255, 255, 255));
    close_->setBorderColour(QColor(0, 0, 0));
    // The button's background matches the band so that its edges blend in.
    close_->setBGColour(palette.color(QPalette::Window));
    close_->setBlink(true); // the button glows to draw the eye
    close_->resize(px(this, 900), px(this, 360));
    connect(close_, &nkGlowButton::Click, this, [this] { SetWarning(false); });
    // The band starts hidden with height 0 until CheckScreen finds a small screen.
    SetWarning(false);
}

QString LowResolutionBanner::WarningText(QSize pixels)
{
    return QStringLiteral("Your screen resolution appears to be set to ") + QString::number(pixels.width()) + u'x'
           + QString::number(pixels.height()) + u'!'
           + QStringLiteral(" This program is designed for a minimum screen resolution of 1024x768 and since your "
                            "screen resolution seems to be lower some of the forms may be too large to be displayed "
                            "properly on the screen!");
}

bool LowResolutionBanner::CheckScreen(QSize pixels)
{
    // Both sides must reach the minimum; 1280x720 fails on height and shows the warning.
    if (pixels.width() >= 1024 && pixels.height() >= 768)
        return false;
    heading_->setText(QStringLiteral("Low Screen Resolution Warning"));
    text_->setText(WarningText(pixels));
    SetWarning(true);
    return true;
}

void LowResolutionBanner::SetWarning(bool on)
{
    warning_ = on;
    LayOut();
}

void LowResolutionBanner::LayOut()
{
    if (!warning_) {
        setFixedHeight(0);
        hide();
        return;
    }
    const int left = px(this, 120);
    // The heading spans the width less the left margin on both sides, and its width is never
    // negative.
    heading_->setGeometry(left, px(this, 60), std::max(0, width() - 2 * left), heading_->sizeHint().height());
    // The text reaches the button's left edge; the button sits 100 twips in from
    // the right and bottom edges once the height is known.
    const int buttonLeft = std::max(left, width() - px(this, 100) - close_->width());
    // At least 1 pixel, so heightForWidth gets a positive width even when the band is narrower
    // than the button. Example at 15 twips per pixel, width 800 and a 60-pixel button: left 8,
    // buttonLeft 800 - 7 - 60 = 733, text width 725.
    const int textWidth = std::max(1, buttonLeft - left);
    text_->setGeometry(left, heading_->geometry().bottom() + 1 + px(this, 40), textWidth, text_->heightForWidth(textWidth));
    // The height is the text's bottom plus 200 twips; the button then sits 100 twips above that
    // bottom, clamped at 0.
    const int height = text_->geometry().bottom() + 1 + px(this, 200);
    setFixedHeight(height);
    close_->move(buttonLeft, std::max(0, height - px(this, 100) - close_->height()));
    show();
}

QString LowResolutionBanner::Heading() const
{
    return heading_->text();
}

QString LowResolutionBanner::Text() const
{
    return text_->text();
}
