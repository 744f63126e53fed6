/*
 * Builds a debug window that mirrors seventeen settings and four transfer counters of a cls_DSO in
 * framed labels, and lets the user set the unit's packet size with a slider. The constructor lays
 * out the labels and the slider and fills the labels once. While the window is shown, a 500 ms
 * timer calls RefreshValues, which reads every value from the model again. Showing the window
 * loads the slider from the model with its signals blocked. Releasing the slider sends the size to
 * the model and then moves the slider to whatever the model reports.
 */
#include "frmScopeDebug.h"

#include "cls_DSO.h"
#include "lMisc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Every numeric label goes through lMisc_FormatInvariant here, so they all share one format.
QString number(double v)
{
    return lMisc_FormatInvariant(v);
}

// QVariant turns a bool into the text "true" or "false".
QString flag(bool v)
{
    return QVariant(v).toString();
}

} // namespace

frmScopeDebug::frmScopeDebug(cls_DSO& dso, QWidget* parent) : QWidget(parent, Qt::Window), dso_(dso)
{
    setObjectName(QStringLiteral("frmScopeDebug"));
    setWindowTitle(QStringLiteral("Scope Debug Form"));

    // Captions by row; their order must match the texts array in RefreshValues, which fills the
    // value label in the same row.
    const char* valueCaptions[17] = {"Trigger Level", "Trigger Mode", "Trigger Slope", "Trigger Source",
                                     "Trigger Position", "XPos", "YPos", "HSpanIndex", "VSpanIndex", "Run",
                                     "HSpan", "Precap Time", "ZoomWinStart", "ZoomWinWidth", "ZoomWinYPos",
                                     "ZoomWindowOn", "MainHSpanIdx"};
    const char* counterCaptions[4] = {"Total Bytes XFered", "Packets RX'd", "Last SeqNum", "Last Packet Size (Bytes)"};

    auto* scope = new QGroupBox(QStringLiteral("Scope"), this);
    auto* scopeGrid = new QGridLayout(scope);
    // Row i holds caption i and its value label, which is kept in values_[i] and named Value(i).
    for (int i = 0; i < 17; ++i) {
        scopeGrid->addWidget(new QLabel(QString::fromLatin1(valueCaptions[i]), scope), i, 0);
        auto* value = new QLabel(scope);
        value->setObjectName(QStringLiteral("Value(%1)").arg(i));
        value->setMinimumWidth(110);
        value->setFrameShape(QFrame::StyledPanel);
        scopeGrid->addWidget(value, i, 1);
        values_[static_cast<std::size_t>(i)] = value;
    }

    auto* xfer = new QGroupBox(QStringLiteral("XFer"), this);
    auto* xferGrid = new QGridLayout(xfer);
    for (int i = 0; i < 4; ++i) {
        xferGrid->addWidget(new QLabel(QString::fromLatin1(counterCaptions[i]), xfer), i, 0);
        auto* value = new QLabel(xfer);
        value->setObjectName(QStringLiteral("Counter(%1)").arg(i));
        value->setMinimumWidth(90);
        value->setFrameShape(QFrame::StyledPanel);
        xferGrid->addWidget(value, i, 1);
        counters_[static_cast<std::size_t>(i)] = value;
    }

    auto* packet = new QGroupBox(QStringLiteral("Packet Size (Samples)"), this);
    auto* packetRow = new QHBoxLayout(packet);
    slider_ = new QSlider(Qt::Horizontal, packet);
    slider_->setObjectName(QStringLiteral("PacketSize"));
    // Arrow keys move the slider by 32 samples and page keys by 512.
    slider_->setRange(0, kMaxPacketPoints);
    slider_->setSingleStep(32);
    slider_->setPageStep(512);
    slider_->setTracking(false); // one unit exchange when the slider is let go
    packetRow->addWidget(new QLabel(QStringLiteral("Smaller"), packet));
    packetRow->addWidget(slider_, 1);
    packetRow->addWidget(new QLabel(QStringLiteral("Larger"), packet));
    // Keyboard steps and programmatic setValue also emit valueChanged, which is why every setValue
    // from the model below blocks the slider's signals.
    connect(slider_, &QSlider::valueChanged, this, &frmScopeDebug::packetSizeChosen);

    auto* right = new QVBoxLayout;
    right->addWidget(xfer);
    right->addWidget(packet);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scope);
    layout->addLayout(right);

    // The timer is started only in showEvent, so a window that has never been shown does not poll
    // the model.
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &frmScopeDebug::RefreshValues);
    // Filling the labels before sizeHint lets the fixed size account for their text.
    RefreshValues();
    setFixedSize(sizeHint()); // a fixed border
}

QString frmScopeDebug::ValueText(int index) const
{
    // std::array::at throws std::out_of_range for an index outside 0..16; CounterText does the
    // same outside 0..3.
    return values_.at(static_cast<std::size_t>(index))->text();
}

QString frmScopeDebug::CounterText(int index) const
{
    return counters_.at(static_cast<std::size_t>(index))->text();
}

void frmScopeDebug::RefreshValues()
{
    // The order follows valueCaptions; the two flags show as true/false and the rest go through
    // number().
    const QString texts[17] = {
        number(dso_.TrigLevel()),       number(dso_.TrigMode()),        number(dso_.TrigSlope()),
        number(dso_.TrigSource()),      number(dso_.TrigPosition()),    number(dso_.XPos()),
        number(dso_.YPos()),            number(dso_.HSpanIndex()),      number(dso_.VSpanIndex()),
        flag(dso_.RunStop()),           number(dso_.HorizontalSpan()),  number(dso_.PreCapTime()),
        number(dso_.ZoomWindowStart()), number(dso_.ZoomWindowWidth()), number(dso_.ZoomWindowYPos()),
        flag(dso_.IsZoomWindowOn()),    number(dso_.BGHSpanIndex())};
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i]->setText(texts[i]);
    // Counters go in caption order: bytes, packets, last sequence number and last packet size.
    counters_[0]->setText(number(static_cast<double>(dso_.BytesXFered())));
    counters_[1]->setText(number(dso_.PacketsRX()));
    counters_[2]->setText(number(dso_.LastSeqNum()));
    counters_[3]->setText(number(dso_.LastPacketSize()));
}

// Opening the window reads the unit's packet size and starts the refresh.
void frmScopeDebug::showEvent(QShowEvent* event)
{
    {
        // Blocking signals keeps this load from being sent back to the unit as a chosen size.
        const QSignalBlocker block(slider_);
        slider_->setValue(dso_.NumPacketPoints());
    }
    // Refreshing at once keeps the labels from being up to 500 ms stale when the window appears.
    RefreshValues();
    timer_.start();
    QWidget::showEvent(event);
}

void frmScopeDebug::hideEvent(QHideEvent* event)
{
    // Stopping the timer halts polling while the window is hidden.
    timer_.stop();
    QWidget::hideEvent(event);
}

void frmScopeDebug::packetSizeChosen(int points)
{
    // Sends the released value, then shows what the model reports, so the slider ends on the
    // model's value even when it differs from the one chosen.
    dso_.SetNumPacketPoints(points);
    // Blocked so that this correction does not emit valueChanged and re-enter this slot.
    const QSignalBlocker block(slider_);
    slider_->setValue(dso_.NumPacketPoints());
}
