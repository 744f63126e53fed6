/*
 * Implements a frameless window made of one nkShapeOutline panel with a small close button at its
 * top right. The window is sized to the panel plus windowMargin_ and masked to the panel's
 * outline. Dragging with the left button anywhere on the panel moves the window and emits Moved.
 * Controls are built at once or deferred to the first show through makeControls and the setVisible
 * override.
 */
#include "nkToolWindow.h"

#include "ControlProperties.h"
#include "lMisc.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QCursor>

#include <cmath>
#include <utility>

using namespace bw::controls;

// With a parent it becomes a tool window, without one a top-level window. The close button is a
// child of the panel, so it lies inside the masked shape.
nkToolWindow::nkToolWindow(const QString &title, QWidget *parent)
    : QWidget(parent, parent ? Qt::Tool | Qt::FramelessWindowHint : Qt::Window | Qt::FramelessWindowHint),
      outline_(new nkShapeOutline(this)), closeButton_(new nkGlowButton(outline_))
{
    setWindowTitle(title);
    outline_->setBGColour(QColor(192, 192, 192));
    outline_->setCornerRadius(300);
    outline_->setCaptionBGColour(QColor(224, 224, 224));
    outline_->setCaptionTextColour(QColor(0, 0, 0));
    outline_->setCaptionStyle(0);
    outline_->setCaption(title);

    const double tpp = twipsPerPixel(this);
    closeButton_->setCaption(QStringLiteral("x"));
    closeButton_->setOffFaceColour(QColor(192, 192, 192));
    closeButton_->setOnFaceColour(QColor(200, 40, 40));
    closeButton_->setOffCaptionColour(QColor(0, 0, 0));
    closeButton_->setOnCaptionColour(QColor(255, 255, 255));
    closeButton_->setBorderColour(QColor(0, 0, 0));
    closeButton_->setBGColour(outline_->BGColour());
    closeButton_->setCornerRadius(60);
    closeButton_->resize(static_cast<int>(std::lround(285 / tpp)), static_cast<int>(std::lround(255 / tpp)));

    // The button lights, the window repaints, a moment later it goes off and the window hides.
    connect(closeButton_, &nkGlowButton::QueryClick, this, [this](bool &cancel) {
        // Cancelling stops the button's own toggle and its Click. The handler lights the button,
        // repaints at once, waits while events keep running, turns it off and hides the window.
        cancel = true;
        closeButton_->setValue(1);
        closeButton_->repaint();
        lMisc_WaitWithEvents(150);
        closeButton_->setValue(0);
        hide();
    });
    connect(outline_, &nkShapeOutline::Resize, this, &nkToolWindow::panelResized);
    connect(outline_, &nkShapeOutline::MouseDown, this, [this](int button, int, float, float) {
        if (button & 1) {
            // Global positions are used because the panel moves with the window, so its own
            // coordinates cannot track the drag.
            pressGlobal_ = QCursor::pos();
            pressWindowPos_ = pos();
        }
    });
    connect(outline_, &nkShapeOutline::MouseMove, this, [this](int button, int, float, float) {
        if (!(button & 1))
            return;
        // The window moves by the cursor's travel since the press: pressed at (500, 300) with the
        // window at (100, 100), a cursor at (520, 310) moves it to (120, 110).
        move(pressWindowPos_ + (QCursor::pos() - pressGlobal_));
        emit Moved();
    });
    // 4800 by 3600 twips, which is 320 by 240 pixels at 15 twips per pixel.
    setPanelSize(QSize(static_cast<int>(std::lround(4800 / tpp)), static_cast<int>(std::lround(3600 / tpp))));
}

void nkToolWindow::makeControls(Build when, std::function<void()> build)
{
    if (when == Build::Now)
        build();
    else
        pendingBuild_ = std::move(build);
}

void nkToolWindow::setVisible(bool visible)
{
    if (visible && pendingBuild_)
        std::exchange(pendingBuild_, {})();
    QWidget::setVisible(visible);
}

void nkToolWindow::setPanelSize(QSize pixels)
{
    outline_->resize(pixels);
    // Also called directly because a widget that is not yet shown gets its resize event only once
    // it is shown.
    panelResized();
}

void nkToolWindow::setWindowMargin(int twips)
{
    windowMargin_ = twips;
    panelResized();
}

void nkToolWindow::panelResized()
{
    const int extra = static_cast<int>(std::lround(windowMargin_ / twipsPerPixel(this)));
    outline_->move(0, 0);
    resize(outline_->width() + extra, outline_->height() + extra);
    const int margin = static_cast<int>(std::lround(60 / twipsPerPixel(this)));
    // 60 twips from the top, twice that from the panel's right edge.
    closeButton_->move(outline_->width() - closeButton_->width() - 2 * margin, margin);
    // The outline depends on the panel size, so the mask is applied again.
    lTransparent_SetWindowShape(this, outline_);
}
