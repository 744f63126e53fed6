#pragma once
// nkToolWindow: the common frame of the borderless tool windows (filter
// settings, preferences, colours, unit information, ...): a rounded outline
// panel captioned with the window title, the window cut to the panel's shape,
// dragged by the panel, closed (hidden) by an "x" glow button at the top right.

#include <QPoint>
#include <QWidget>

#include <functional>

class nkGlowButton;
class nkShapeOutline;

class nkToolWindow : public QWidget {
    Q_OBJECT

public:
    // When a window builds its controls: at once, or the first time it is shown
    // (a dialog loaded hidden at start-up then costs its frame alone until the
    // user opens it).
    enum class Build { Now, WhenShown };

    explicit nkToolWindow(const QString &title, QWidget *parent = nullptr);

    // The first showing builds the controls first when they wait for it.
    void setVisible(bool visible) override;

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

protected:
    // Runs `build` (which makes the controls, sizes the panel and shows the
    // values) now or before the first showing, as `when` says.
    void makeControls(Build when, std::function<void()> build);
    // Whether the controls are there; until then a view call has nothing to show
    // (the build shows the values of that moment).
    bool controlsMade() const { return !pendingBuild_; }

private:
    void panelResized();

    std::function<void()> pendingBuild_;

    nkShapeOutline *outline_;
    nkGlowButton *closeButton_;
    QPoint pressGlobal_, pressWindowPos_;
    int windowMargin_ = 10;
};
