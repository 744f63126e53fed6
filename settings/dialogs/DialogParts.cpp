/*
 * Supplies the factory functions that the settings dialogs use to make captions, text boxes and
 * glow buttons with one shared look, and converts twip positions and sizes to pixels. Each
 * conversion divides by the widget's twips per pixel and rounds to the nearest pixel. Each factory
 * returns a new widget with the given parent.
 */
#include "DialogParts.h"

#include "ControlProperties.h"
#include "nkGlowButton.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace bw::dialogs {

namespace {

const QColor kPanel(192, 192, 192);
const QColor kFace(224, 224, 224);
const QColor kDarkBlue(0, 0, 128);

int pixels(double twips, const QWidget* widget)
{
    // The result is rounded, not truncated: at 15 twips per pixel, 315 twips gives 21 px and 255
    // gives 17 px, while at 12 twips per pixel, 315 gives lround(26.25) = 26.
    return static_cast<int>(std::lround(twips / bw::controls::twipsPerPixel(widget)));
}

QFont captionFont(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* caption(const QString& text, QWidget* parent, const QFont& font, const QColor& colour)
{
    auto* l = new QLabel(text, parent);
    // Plain text keeps a caption from being interpreted as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    // Each value is converted with the widget's own twips per pixel.
    widget->setGeometry(pixels(left, widget), pixels(top, widget), pixels(width, widget), pixels(height, widget));
}

QFont bodyFont()
{
    return captionFont(8.25, false);
}

QSize twipsSize(const QWidget* widget, int width, int height)
{
    return QSize(pixels(width, widget), pixels(height, widget));
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return caption(text, parent, captionFont(9.75, true), kDarkBlue);
}

QLabel* label(const QString& text, QWidget* parent)
{
    return caption(text, parent, bodyFont(), Qt::black);
}

QLineEdit* textBox(const QString& text, QWidget* parent)
{
    auto* box = new QLineEdit(text, parent);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(bodyFont());
    return box;
}

nkGlowButton* checkButton(QWidget* parent)
{
    auto* b = new nkGlowButton(parent);
    b->setCaption(QStringLiteral("x"));
    QFont font = b->font();
    font.setItalic(true);
    b->setFont(font);
    b->setOnFaceColour(kFace);
    b->setOffFaceColour(kFace);
    b->setOnCaptionColour(kDarkBlue);
    // The off caption colour equals the face, so the x cannot be seen until the button is on.
    b->setOffCaptionColour(kFace);
    b->setBorderColour(Qt::black);
    b->setBGColour(kPanel);
    b->setCornerRadius(60);
    // The button is sized here in twips; placeTwips can still move and resize it.
    b->resize(pixels(315, b), pixels(255, b));
    return b;
}

nkGlowButton* commandButton(const QString& caption, QWidget* parent)
{
    auto* b = new nkGlowButton(parent);
    b->setCaption(caption);
    b->setFont(captionFont(8.25, true));
    b->setOnFaceColour(QColor(200, 200, 255));
    b->setOffFaceColour(kFace);
    b->setOnCaptionColour(Qt::black);
    b->setOffCaptionColour(Qt::black);
    b->setBorderColour(Qt::black);
    b->setBGColour(kPanel);
    b->setCornerRadius(75);
    return b;
}

} // namespace bw::dialogs
