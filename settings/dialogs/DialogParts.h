#pragma once
// The pieces both settings dialogs are made of, laid out in twips on their
// outline panel: headings, labels, text boxes and glow buttons used as check
// boxes, option buttons and command buttons.

#include <QSize>
#include <QString>

class QFont;
class QLabel;
class QLineEdit;
class QWidget;
class nkGlowButton;

namespace bw::dialogs {

// Places a widget at a position and size given in twips of its parent.
void placeTwips(QWidget* widget, int left, int top, int width, int height);
// A size given in twips, in pixels of a widget's screen.
QSize twipsSize(const QWidget* widget, int width, int height);

// The font of captions, lists and text boxes: Arial 8.25.
QFont bodyFont();
// A group heading: Arial 9.75 bold, dark blue.
QLabel* heading(const QString& text, QWidget* parent);
// A plain caption on the panel.
QLabel* label(const QString& text, QWidget* parent);
// A text box with centred text.
QLineEdit* textBox(const QString& text, QWidget* parent);

// A glow button used as a check box or option: 315 x 255 twips, a light face in
// both states, an italic dark blue "x" that shows only while it is on.
nkGlowButton* checkButton(QWidget* parent);
// A command button with a caption: light blue when lit.
nkGlowButton* commandButton(const QString& caption, QWidget* parent);

} // namespace bw::dialogs
