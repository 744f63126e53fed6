/*
 * Plays an SVG animation in a widget. The renderer's repaintNeeded signal drives update(), and the
 * animation advances only while its frame rate is non-zero, so Start and Stop switch the rate
 * between 30 and 0. Open must succeed before Start, Stop or painting do anything.
 */
#include "BusyAnimation.h"

#include <QPainter>

namespace {
constexpr int kFramesPerSecond = 30;
}

BusyAnimation::BusyAnimation(QWidget* parent) : QWidget(parent)
{
    // qOverload picks update() without arguments from among QWidget's overloads.
    connect(&renderer_, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

bool BusyAnimation::Open(const QString& path)
{
    if (!renderer_.load(path))
        return false;
    renderer_.setFramesPerSecond(0); // still until started
    running_ = false;
    // The widget takes the SVG's default size and cannot be resized by a layout.
    setFixedSize(renderer_.defaultSize());
    update();
    return true;
}

void BusyAnimation::Start()
{
    if (!renderer_.isValid())
        return;
    renderer_.setFramesPerSecond(kFramesPerSecond);
    running_ = true;
}

void BusyAnimation::Stop()
{
    if (!renderer_.isValid())
        return;
    renderer_.setFramesPerSecond(0);
    running_ = false;
}

void BusyAnimation::paintEvent(QPaintEvent*)
{
    if (!renderer_.isValid())
        return;
    QPainter painter(this);
    renderer_.render(&painter, rect());
}
