#pragma once
// frmLineDecode: the line decoding panel, a tool window opened from the
// Instrument menu and from the oscilloscope window. It shows what the line
// decoding model found in the scope's captures (caller-ID messages, DTMF digits,
// call-progress tones, ringing) with their time stamps, the cadences measured so
// far and what the last capture was too slow for; the list can be copied, saved
// as text or cleared, and a recording file can be decoded as a whole. Decoding
// runs while the panel is shown.

#include "cls_LineDecode.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace bw {
class InstrumentHost;
}

class frmLineDecode : public QWidget, public bw::decode::LineDecodeView {
    Q_OBJECT
public:
    frmLineDecode(bw::decode::cls_LineDecode& model, bw::InstrumentHost& host, QWidget* parent = nullptr);
    ~frmLineDecode() override;

    // ---- the model's view ----
    void EntriesAdded(int first) override;
    void EntriesCleared() override;
    void StatusChanged() override;

    // ---- actions of the buttons ----
    void CopyToClipboard();
    void SaveAs();
    void DecodeRecordingFile();

    QTreeWidget* List() const { return list_; }
    QString StatusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void optionsChanged();
    void loadOptions();

    bw::decode::cls_LineDecode& model_;
    bw::InstrumentHost& host_;
    QCheckBox* callerId_ = nullptr;
    QCheckBox* dtmf_ = nullptr;
    QCheckBox* tones_ = nullptr;
    QCheckBox* ringing_ = nullptr;
    QComboBox* standard_ = nullptr;
    QCheckBox* longRecords_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* cadence_ = nullptr;
    QTreeWidget* list_ = nullptr;
    bool loading_ = false;
};
