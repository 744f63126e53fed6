#pragma once
// frmScopeDebug: the "Scope Debug Form" of the hidden debug menu. Shows the scope
// model's settings and transfer counters, refreshed every 500 ms while it is shown,
// and sets the unit's packet size (DSO.NumPts) with a slider that always ends on
// the value the unit read back.

#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;
class cls_DSO;

class frmScopeDebug : public QWidget {
    Q_OBJECT

public:
    // The slider covers the packet sizes the unit takes, 32 to 8192 samples, and 0,
    // which a unit that is not connected reads back.
    static constexpr int kMaxPacketPoints = 8192;

    explicit frmScopeDebug(cls_DSO& dso, QWidget* parent = nullptr);

    QSlider* PacketSlider() const { return slider_; }
    // Value label i of the "Scope" panel (0..16) and counter i of "XFer" (0..3).
    QString ValueText(int index) const;
    QString CounterText(int index) const;
    // Writes the values and counters into their labels (the 500 ms timer's work).
    void RefreshValues();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void packetSizeChosen(int points);

    cls_DSO& dso_;
    std::array<QLabel*, 17> values_{};
    std::array<QLabel*, 4> counters_{};
    QSlider* slider_ = nullptr;
    QTimer timer_;
    bool settingSlider_ = false;
};
