#pragma once
// nkToolWindow: the common frame of the borderless tool windows (filter
// settings, preferences, colours, unit information, ...): a rounded outline
// panel captioned with the window title, the window cut to the panel's shape,
// dragged by the panel, closed (hidden) by an "x" glow button at the top right.

#include <QPoint>
#include <QWidget>

class nkGlowButton;
class nkShapeOutline;

class nkToolWindow : public QWidget {
    Q_OBJECT

public:
    explicit nkToolWindow(const QString &title, QWidget *parent = nullptr);

    nkShapeOutline *Outline() const { return outline_; }
    nkGlowButton *CloseButton() const { return closeButton_; }

    // Sizes the panel; the window follows, 10 twips wider and higher (or the
    // margin set below), cut to the panel.
    void setPanelSize(QSize pixels);
    // The window's extra width and height beyond the panel, in twips (10 by default).
    void setWindowMargin(int twips);

signals:
    // The user dragged the window to a new place (windows docked to it follow).
    void Moved();

private:
    void panelResized();

    nkShapeOutline *outline_;
    nkGlowButton *closeButton_;
    QPoint pressGlobal_, pressWindowPos_;
    int windowMargin_ = 10;
};
