#pragma once
// The load choice for a configuration file: settings and data (0), settings only
// (1) or cancel (-1). Shown modal; a button (or the "x") stores the choice,
// lights for 150 ms and hides the window, which ends the modal display.

#include "nkToolWindow.h"

class nkGlowButton;

class frmLoadConfig : public nkToolWindow {
    Q_OBJECT
public:
    enum Choice { SettingsAndData = 0, SettingsOnly = 1, Cancel = -1 };

    explicit frmLoadConfig(QWidget* parent = nullptr);

    // Shows the window modal, centred over `over`, until a choice is made.
    int ShowModal(QWidget* over);
    int ButtonPressed() const { return buttonPressed_; }

    // The three choice buttons, in the order 0, 1, -1.
    nkGlowButton* ChoiceButton(int index) const { return buttons_[index]; }

signals:
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void choose(nkGlowButton* button, int choice);

    nkGlowButton* buttons_[3];
    int buttonPressed_ = Cancel;
};
