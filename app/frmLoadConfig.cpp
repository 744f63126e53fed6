/*
 * Shows a modal three-way choice for loading a configuration file: settings and data, settings
 * only, or cancel. ShowModal resets the choice to Cancel, centres the window and runs a local
 * event loop. A button records its choice, flashes for 150 ms and hides the window. The hide emits
 * hidden, which ends the loop, and ShowModal returns the recorded choice.
 */
#include "frmLoadConfig.h"

#include "ControlProperties.h"
#include "lMisc.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QEventLoop>
#include <QLabel>

#include <cmath>

namespace {

int px(const QWidget* w, int twips)
{
    return static_cast<int>(std::lround(twips / bw::controls::twipsPerPixel(w)));
}

} // namespace

frmLoadConfig::frmLoadConfig(QWidget* parent) : nkToolWindow(QStringLiteral("Load Configuration File"), parent)
{
    setPanelSize(QSize(px(this, 5400), px(this, 3500)));
    auto* text = new QLabel(Outline());
    text->setWordWrap(true);
    text->setText(QStringLiteral("The instrument suite software can load some or all of the data in the configuration "
                                 "file. Please choose one of the following options:"));
    text->setGeometry(px(this, 240), px(this, 480), px(this, 4920), px(this, 800));

    const struct {
        const char* caption;
        int choice;
    } choices[] = {{"Load Instrument Settings And Data", SettingsAndData},
                   {"Load Instrument Settings Only", SettingsOnly},
                   {"Cancel With No Changes", Cancel}};
    // The buttons are 420 twips tall and 540 apart, which leaves a 120-twip gap between them.
    int top = px(this, 1450);
    for (int i = 0; i < 3; ++i) {
        auto* button = new nkGlowButton(Outline());
        button->setCaption(QString::fromLatin1(choices[i].caption));
        button->setOffFaceColour(QColor(0, 64, 128));
        button->setOnFaceColour(QColor(90, 255, 140));
        button->setOffCaptionColour(QColor(255, 255, 255));
        button->setBorderColour(QColor(0, 0, 0));
        button->setBGColour(Outline()->BGColour());
        button->setGeometry(px(this, 900), top, px(this, 3600), px(this, 420));
        top += px(this, 540);
        const int choice = choices[i].choice;
        connect(button, &nkGlowButton::QueryClick, this, [this, button, choice](bool& cancel) {
            // Cancelling the click stops the button toggling itself; choose lights it and clears
            // it.
            cancel = true;
            choose(button, choice);
        });
        buttons_[i] = button;
    }
}

void frmLoadConfig::choose(nkGlowButton* button, int choice)
{
    buttonPressed_ = choice;
    button->setValue(1);
    button->repaint();
    // Waiting with events lets the lit face paint and stay visible before the window goes.
    lMisc_WaitWithEvents(150);
    button->setValue(0);
    hide();
}

int frmLoadConfig::ShowModal(QWidget* over)
{
    buttonPressed_ = Cancel; // what the "x" leaves
    setWindowModality(Qt::ApplicationModal);
    if (over)
        move(over->geometry().center() - rect().center());
    QEventLoop loop;
    connect(this, &frmLoadConfig::hidden, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    // If show left the window hidden, no hide would follow to quit the loop, so exec is skipped.
    if (isVisible())
        loop.exec();
    return buttonPressed_;
}

void frmLoadConfig::hideEvent(QHideEvent* event)
{
    // hidden is emitted on every hide, including the "x", which leaves the Cancel that ShowModal
    // set.
    nkToolWindow::hideEvent(event);
    emit hidden();
}
