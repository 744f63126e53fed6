/*
 * A row of controls for one instrument's capture history: back, on, play, live, a state label and
 * a menu with CSV export, the count of captures kept and, for the scope, the line decoder. The
 * buttons call cls_CaptureHistory directly; the bar links itself as that instrument's HistoryView
 * and HistoryChanged redraws it from the history each time it is told. Exports take their CSV from
 * the history, so they carry the shown capture's settings and source. The link is dropped in the
 * destructor.
 */
#include "HistoryBar.h"

#include "InstrumentHost.h"
#include "UiService.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

using bw::capture::Instrument;
using bw::capture::ScopeRange;

namespace {

// Light on the instrument windows' dark body; the history state lit amber. The
// bar's own children only: its menu keeps the desktop's look.
const char* const kBarStyle = "#HistoryBar > QToolButton { color: rgb(236,236,240); background: rgb(64,68,80);"
                              " border: 1px solid rgb(24,24,28); border-radius: 3px; padding: 1px 4px; }"
                              "#HistoryBar > QToolButton:hover { background: rgb(84,90,106); }"
                              "#HistoryBar > QToolButton:checked { background: rgb(120,200,255); color: black; }"
                              "#HistoryBar > QToolButton:disabled { color: rgb(120,122,130); }"
                              "#HistoryBar > QToolButton::menu-indicator { image: none; }"
                              "#HistoryBar > QLabel { color: rgb(220,220,226); padding: 0px 4px; }"
                              "#HistoryBar > QLabel[history=\"true\"] { color: black; background: rgb(255,190,0);"
                              " border-radius: 3px; font-weight: bold; }";

} // namespace

HistoryBar::HistoryBar(bw::capture::cls_CaptureHistory& history, Instrument instrument, bw::InstrumentHost& host,
                       QWidget* parent)
    : QWidget(parent), history_(history), instrument_(instrument), host_(host)
{
    setObjectName(QStringLiteral("HistoryBar"));
    setStyleSheet(QString::fromLatin1(kBarStyle));
    // An 8-point font for the whole bar and its children.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    const auto button = [this](const QString& name, const QString& caption, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(tip);
        // No focus, so clicking a button leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    older_ = button(QStringLiteral("HistoryOlder"), QStringLiteral("\u25C0"), QStringLiteral("One capture back"));
    newer_ = button(QStringLiteral("HistoryNewer"), QStringLiteral("\u25B6"), QStringLiteral("One capture on"));
    play_ = button(QStringLiteral("HistoryPlay"), QStringLiteral("Play"),
                   QStringLiteral("Play the kept captures at their own pace"));
    play_->setCheckable(true);
    live_ = button(QStringLiteral("HistoryLive"), QStringLiteral("Live"),
                   QStringLiteral("Leave the history and show live captures again"));
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("HistoryState"));
    state_->setTextFormat(Qt::PlainText);
    // Wide enough for "History 100/100" plus padding; the full text also goes into the tooltip in
    // HistoryChanged.
    state_->setMinimumWidth(QFontMetrics(small).horizontalAdvance(QStringLiteral("History 100/100")) + 8);

    menu_ = new QMenu(this);
    if (instrument_ == Instrument::Scope) {
        menu_->addAction(QStringLiteral("Save Displayed View as CSV..."), this, [this] { SaveCsv(ScopeRange::View); });
        menu_->addAction(QStringLiteral("Save Whole Capture as CSV..."), this,
                         [this] { SaveCsv(ScopeRange::WholeCapture); });
        menu_->addAction(QStringLiteral("Copy Displayed View as CSV"), this, [this] { CopyCsv(ScopeRange::View); });
        menu_->addAction(QStringLiteral("Copy Whole Capture as CSV"), this,
                         [this] { CopyCsv(ScopeRange::WholeCapture); });
        menu_->addSeparator();
        menu_->addAction(QStringLiteral("Line Decoder"), this, [this] { host_.ShowLineDecoder(); });
    } else {
        // The spectrum passes View, which Csv ignores for it.
        menu_->addAction(QStringLiteral("Save Spectrum as CSV..."), this, [this] { SaveCsv(ScopeRange::View); });
        menu_->addAction(QStringLiteral("Copy Spectrum as CSV"), this, [this] { CopyCsv(ScopeRange::View); });
    }
    menu_->addSeparator();
    // How many captures each instrument keeps (the same preference for both).
    auto* keptBox = new QWidget(menu_);
    auto* keptLayout = new QHBoxLayout(keptBox);
    keptLayout->setContentsMargins(8, 2, 8, 2);
    keptLayout->addWidget(new QLabel(QStringLiteral("Captures kept:"), keptBox));
    kept_ = new QSpinBox(keptBox);
    kept_->setObjectName(QStringLiteral("CapturesKept"));
    // The same range SetCount clamps to.
    kept_->setRange(1, bw::capture::cls_CaptureHistory::kMaxCount);
    // valueChanged fires only when an entry is finished, so typing 500 does not first set 5 and
    // drop all but five captures at once.
    kept_->setKeyboardTracking(false);
    kept_->setValue(history_.Count());
    keptLayout->addWidget(kept_);
    auto* keptAction = new QWidgetAction(menu_);
    keptAction->setDefaultWidget(keptBox);
    menu_->addAction(keptAction);
    // One preference for both instruments, so a change here also trims the other ring.
    connect(kept_, &QSpinBox::valueChanged, this, [this](int count) { history_.SetCount(count); });
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        // Refreshed on each opening because the other bar may have changed the count; the blocker
        // keeps the refresh from calling SetCount again.
        const QSignalBlocker quiet(kept_);
        kept_->setValue(history_.Count());
    });

    more_ = button(QStringLiteral("HistoryMenu"), QStringLiteral("More \u25BE"),
                   instrument_ == Instrument::Scope
                       ? QStringLiteral("CSV export of the trace, captures kept, the line decoder")
                       : QStringLiteral("CSV export of the spectrum, captures kept"));
    more_->setMenu(menu_);
    // A click opens the menu at once instead of needing the arrow.
    more_->setPopupMode(QToolButton::InstantPopup);

    connect(older_, &QToolButton::clicked, this, [this] { history_.StepOlder(instrument_); });
    connect(newer_, &QToolButton::clicked, this, [this] { history_.StepNewer(instrument_); });
    // The checked state after the click says whether to start or stop.
    connect(play_, &QToolButton::clicked, this, [this](bool on) { history_.SetPlaying(instrument_, on); });
    connect(live_, &QToolButton::clicked, this, [this] { history_.Live(instrument_); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QWidget* w : std::initializer_list<QWidget*>{older_, newer_, play_, live_})
        layout->addWidget(w);
    layout->addWidget(state_, 1);
    layout->addWidget(more_);

    // Linking replaces any view linked before for this instrument; the first HistoryChanged sets
    // the buttons and label.
    history_.LinkView(instrument_, this);
    HistoryChanged();
}

HistoryBar::~HistoryBar()
{
    // Unlinked so the history never calls into a destroyed bar.
    history_.UnlinkView(instrument_);
}

void HistoryBar::HistoryChanged()
{
    const bool inHistory = history_.InHistory(instrument_);
    const int size = history_.Size(instrument_);
    const int position = history_.Position(instrument_);
    // Back works from live with any capture kept, or in history above position 0; on needs a newer
    // one: with five kept at position 0, back is off and on is on.
    older_->setEnabled(size > 0 && (!inHistory || position > 0));
    newer_->setEnabled(inHistory && position + 1 < size);
    // Two captures at least, since playing one has no step.
    play_->setEnabled(size > 1); // from the live state it starts at the oldest
    play_->setChecked(history_.Playing(instrument_));
    live_->setEnabled(inHistory);
    state_->setText(history_.StateText(instrument_));
    state_->setToolTip(state_->text());
    // The "history" property drives the amber style-sheet rule; Qt does not restyle on a dynamic
    // property change, so the widget is unpolished and polished again, and only when the flag
    // changed.
    if (state_->property("history").toBool() != inHistory) {
        state_->setProperty("history", inHistory);
        state_->style()->unpolish(state_);
        state_->style()->polish(state_);
    }
}

void HistoryBar::SaveCsv(ScopeRange range)
{
    const QString path = host_.ChooseFile(true, QStringLiteral("Export as CSV"),
                                          QStringLiteral("Comma-Separated Values (*.csv)"), QStringLiteral("csv"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!bw::capture::WriteCsvFile(path, history_.Csv(instrument_, range), error))
        bw::ui::message(QStringLiteral("Error saving ") + path + QStringLiteral(": ") + error, bw::ui::Buttons::Ok,
                        QStringLiteral("Error Saving File"), bw::ui::Icon::Exclamation);
}

void HistoryBar::CopyCsv(ScopeRange range)
{
    // The UTF-8 CSV goes to the clipboard as text; there is no failure path here.
    QApplication::clipboard()->setText(QString::fromUtf8(history_.Csv(instrument_, range)));
}
