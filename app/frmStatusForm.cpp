/*
 * Builds a frameless tool window shaped by a rounded nkShapeOutline panel that holds a bold status
 * label and a BusyAnimation. The constructor loads the animation from a data file and hides it if
 * it cannot be opened. Set_StatusCaption logs the text, sizes the label to fit and centres it.
 * ShowStatus, the KelmStatusView entry point, also repaints at once, so the text appears while the
 * caller keeps working.
 */
#include "frmStatusForm.h"

#include "BusyAnimation.h"
#include "DataFolder.h"
#include "StepLog.h"
#include "UiService.h"
#include "nkShapeOutline.h"

#include <QFileInfo>

namespace {
constexpr int kWidth = 360;
constexpr int kHeight = 120;
} // namespace

frmStatusForm::frmStatusForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      panel_(new nkShapeOutline(this)),
      status_(new QLabel(panel_)),
      animation_(new BusyAnimation(panel_))
{
    setWindowTitle(QStringLiteral("Searching for NK-4630"));
    panel_->setCaptionStyle(2); // no caption plate
    panel_->setBGColour(QColor(212, 208, 200));
    panel_->setCornerRadius(200);
    panel_->setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    // The window shape is taken from the panel after the panel has its final geometry.
    lTransparent_SetWindowShape(this, panel_);

    QFont font = status_->font();
    font.setBold(true);
    status_->setFont(font);

    const QString file = GetDataFilePath(3);
    if (!animation_->Open(file))
        bw::ui::message(QStringLiteral("Unable to locate animation ") + QFileInfo(file).fileName(), bw::ui::Buttons::Ok,
                        QStringLiteral("File not found"), bw::ui::Icon::Exclamation);
    // Centres the animation horizontally; for example, an animation 40 px wide lands at x 160.
    animation_->move((kWidth - animation_->width()) / 2, 58);
    // If the file failed to open, the animation stays hidden and the window shows only text.
    animation_->setVisible(animation_->IsOpen());
    status_->move(0, 22);
}

void frmStatusForm::Set_StatusCaption(const QString& text)
{
    bw::app::recordStep(QStringLiteral("Status: ") + text);
    status_->setText(text);
    // The label is sized to its text before centring, so the width used below is the text's own.
    // For example, a 200 px caption sits at x 80.
    status_->adjustSize();
    status_->move((width() - status_->width()) / 2, status_->y());
}

void frmStatusForm::StartAnimation()
{
    animation_->Start();
}

void frmStatusForm::StopAnimation()
{
    animation_->Stop();
}

void frmStatusForm::ShowStatus(const QString& text)
{
    Set_StatusCaption(text);
    // A synchronous repaint, so the new text is drawn before the call returns.
    repaint();
}
