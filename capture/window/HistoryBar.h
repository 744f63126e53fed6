#pragma once
// HistoryBar: the strip an instrument window carries along its top for the
// capture history: one capture back or on, playback, back to live, the state
// ("Live, 20 kept" or, lit amber, "History 3/20  12:01:02.345"), and a menu with
// the CSV export of the trace on display (to a file or the clipboard), the number
// of captures kept and, on the oscilloscope, the line decoding panel. The rules are the history model's;
// the bar forwards clicks and shows what the model says. The program around it
// is reached through the window's InstrumentHost.

#include "cls_CaptureHistory.h"

#include <QWidget>

class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;

namespace bw {
class InstrumentHost;
}

class HistoryBar : public QWidget, public bw::capture::HistoryView {
    Q_OBJECT
public:
    HistoryBar(bw::capture::cls_CaptureHistory& history, bw::capture::Instrument instrument, bw::InstrumentHost& host,
               QWidget* parent = nullptr);
    ~HistoryBar() override;

    void HistoryChanged() override;

    // ---- the menu's actions ----
    // Asks for a file and writes the CSV there (a failure is reported).
    void SaveCsv(bw::capture::ScopeRange range);
    void CopyCsv(bw::capture::ScopeRange range);

    QLabel* State() const { return state_; }
    QToolButton* Older() const { return older_; }
    QToolButton* Newer() const { return newer_; }
    QToolButton* Play() const { return play_; }
    QToolButton* Live() const { return live_; }
    QMenu* Menu() const { return menu_; }
    QSpinBox* Kept() const { return kept_; }

private:
    bw::capture::cls_CaptureHistory& history_;
    bw::capture::Instrument instrument_;
    bw::InstrumentHost& host_;
    QToolButton* older_ = nullptr;
    QToolButton* newer_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* live_ = nullptr;
    QToolButton* more_ = nullptr;
    QLabel* state_ = nullptr;
    QMenu* menu_ = nullptr;
    QSpinBox* kept_ = nullptr;
};
