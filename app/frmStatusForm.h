#pragma once
// The status window shown while the program looks for a unit: a status line
// over a busy animation. It also shows what the communication object reports
// while it connects ("Changing Device Mode").

#include "KelmStatusView.h"

#include <QLabel>
#include <QWidget>

class BusyAnimation;
class nkShapeOutline;

class frmStatusForm : public QWidget, public bw::KelmStatusView {
    Q_OBJECT
public:
    // Loads the animation file (Graphics/progress.svg of the data folder); when
    // it cannot be opened, says so and works without it.
    explicit frmStatusForm(QWidget* parent = nullptr);

    // Sets the status line and centres it horizontally in the window.
    void Set_StatusCaption(const QString& text);
    QString StatusCaption() const { return status_->text(); }
    void StartAnimation();
    void StopAnimation();
    BusyAnimation* Animation() const { return animation_; }

    void ShowStatus(const QString& text) override;

private:
    nkShapeOutline* panel_;
    QLabel* status_;
    BusyAnimation* animation_;
};
