/*
 * Panel window for the line decoder: it edits the model's decode options, shows its status, its
 * cadence summary and the event list, and offers copy, save, clear and recording decoding. It is
 * the model's LineDecodeView: the model calls EntriesAdded, EntriesCleared and StatusChanged, and
 * the window reads entries back through Count and Entry. Showing the window switches decoding on,
 * and hiding or destroying it switches decoding off. loading_ guards each programmatic change of
 * the controls, so refilling them never writes back into the model.
 */
#include "frmLineDecode.h"

#include "InstrumentHost.h"
#include "UiService.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using bw::decode::DecodedEntry;
using bw::decode::FskStandard;

namespace {

// Text colour for every column of an entry whose message failed.
const QColor kBad(200, 30, 30);

QString clockText(qint64 ms)
{
    // A shorter placeholder than the model's text export, for entries with no arrival time.
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss.zzz")) : QStringLiteral("--");
}

} // namespace

// Qt::Window makes the panel a top-level window even with a parent.
frmLineDecode::frmLineDecode(bw::decode::cls_LineDecode& model, bw::InstrumentHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), host_(host)
{
    setObjectName(QStringLiteral("frmLineDecode"));
    setWindowTitle(QStringLiteral("Line Decoder"));
    resize(760, 520);

    callerId_ = new QCheckBox(QStringLiteral("Caller ID"), this);
    dtmf_ = new QCheckBox(QStringLiteral("DTMF"), this);
    tones_ = new QCheckBox(QStringLiteral("Call progress"), this);
    ringing_ = new QCheckBox(QStringLiteral("Ringing"), this);
    standard_ = new QComboBox(this);
    // The item order (0 automatic, 1 Bell 202, 2 V.23) must match loadOptions and optionsChanged.
    standard_->addItems({QStringLiteral("FSK: automatic"), QStringLiteral("FSK: Bell 202"), QStringLiteral("FSK: V.23")});
    standard_->setToolTip(QStringLiteral("The caller-ID modulation: found from the tones, or one standard only"));
    longRecords_ = new QCheckBox(QStringLiteral("Long records (8192 points)"), this);
    longRecords_->setToolTip(QStringLiteral("Lets a capture of a second keep enough samples for caller ID "
                                            "(100 ms/div and shorter)"));
    // Any box, and the standard combo below, rebuilds the whole option set from the controls.
    for (QCheckBox* box : {callerId_, dtmf_, tones_, ringing_})
        connect(box, &QCheckBox::toggled, this, &frmLineDecode::optionsChanged);
    connect(standard_, &QComboBox::currentIndexChanged, this, &frmLineDecode::optionsChanged);
    // Long records change the scope's point count directly, not the decode options; the guard
    // keeps the refresh in showEvent from writing the value back.
    connect(longRecords_, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            model_.SetLongRecords(on);
    });

    auto* options = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{callerId_, dtmf_, tones_, ringing_, standard_, longRecords_})
        options->addWidget(w);
    options->addStretch(1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    cadence_ = new QLabel(this);
    cadence_->setObjectName(QStringLiteral("Cadence"));
    cadence_->setWordWrap(true);
    cadence_->setTextFormat(Qt::PlainText);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("Events"));
    list_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Offset"), QStringLiteral("Event"),
                            QStringLiteral("Source")});
    list_->setRootIsDecorated(true);
    list_->setUniformRowHeights(true);
    // Only the event column stretches; the time and offset columns are sized to their widest text.
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    list_->header()->setStretchLastSection(false);
    const QFontMetrics metrics(list_->font());
    list_->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 40); // room for the branch
    list_->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("+0.000 s")) + 12);

    // Makes a button with a tooltip, wired to a member function or a lambda of this window.
    const auto button = [this](const QString& caption, const QString& tip, auto action) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(QStringLiteral("Copy"), QStringLiteral("Copy the list as text"),
                              &frmLineDecode::CopyToClipboard));
    buttons->addWidget(button(QStringLiteral("Save..."), QStringLiteral("Save the list as a text file"),
                              &frmLineDecode::SaveAs));
    // Clear goes through the model, which calls EntriesCleared and StatusChanged back.
    buttons->addWidget(button(QStringLiteral("Clear"), QStringLiteral("Empty the list"), [this] { model_.Clear(); }));
    buttons->addStretch(1);
    buttons->addWidget(button(QStringLiteral("Decode Recording..."),
                              QStringLiteral("Decode every oscilloscope capture of a recording file"),
                              &frmLineDecode::DecodeRecordingFile));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(status_);
    layout->addWidget(cadence_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // The controls take the model's options before the view link; then the list is filled with
    // entries decoded before the window existed.
    loadOptions();
    model_.LinkView(this);
    EntriesAdded(0);
    StatusChanged();
}

frmLineDecode::~frmLineDecode()
{
    // Unlinking first keeps the model from calling into a window that is being destroyed.
    model_.UnlinkView();
    model_.SetActive(false);
}

void frmLineDecode::loadOptions()
{
    // setChecked and setCurrentIndex fire toggled and currentIndexChanged; with loading_ set,
    // optionsChanged ignores them, so a half-filled set is never stored.
    loading_ = true;
    const bw::decode::DecodeOptions& o = model_.Options();
    callerId_->setChecked(o.callerId);
    dtmf_->setChecked(o.dtmf);
    tones_->setChecked(o.tones);
    ringing_->setChecked(o.ringing);
    standard_->setCurrentIndex(o.standard == FskStandard::Bell202 ? 1 : o.standard == FskStandard::V23 ? 2 : 0);
    loading_ = false;
}

void frmLineDecode::optionsChanged()
{
    if (loading_)
        return;
    // Starts from the defaults and takes every field from the controls.
    bw::decode::DecodeOptions o;
    o.callerId = callerId_->isChecked();
    o.dtmf = dtmf_->isChecked();
    o.tones = tones_->isChecked();
    o.ringing = ringing_->isChecked();
    const int s = standard_->currentIndex();
    o.standard = s == 1 ? FskStandard::Bell202 : s == 2 ? FskStandard::V23 : FskStandard::Auto;
    model_.SetOptions(o);
}

void frmLineDecode::showEvent(QShowEvent* event)
{
    // Decoding starts when the window shows, and the long-records box is reread from the scope,
    // whose point count may have changed while the window was hidden.
    model_.SetActive(true);
    loading_ = true;
    longRecords_->setChecked(model_.LongRecords());
    loading_ = false;
    QWidget::showEvent(event);
}

void frmLineDecode::hideEvent(QHideEvent* event)
{
    model_.SetActive(false);
    QWidget::hideEvent(event);
}

// ---- the model's view ---------------------------------------------------------------------------------

void frmLineDecode::EntriesAdded(int first)
{
    QScrollBar* bar = list_->verticalScrollBar();
    // The list follows new entries only when the view was at the bottom or within 2 of it;
    // otherwise the scroll position stays.
    const bool atEnd = bar->value() >= bar->maximum() - 2;
    for (int i = first; i < model_.Count(); ++i) {
        const DecodedEntry& e = model_.Entry(i);
        // Each entry is a top-level row, and its details become child rows in the event column.
        auto* item = new QTreeWidgetItem(list_, {clockText(e.captureTimeMs),
                                                 QStringLiteral("+%1 s").arg(QString::number(e.offset, 'f', 3)),
                                                 e.title, e.source});
        item->setToolTip(2, e.title);
        for (const QString& d : e.details)
            new QTreeWidgetItem(item, {QString(), QString(), d});
        if (e.bad)
            for (int c = 0; c < 4; ++c)
                item->setForeground(c, kBad);
        // Caller-ID rows open to show their parameters; other rows stay collapsed.
        if (e.event.kind == bw::decode::LineEvent::CallerId)
            item->setExpanded(true);
    }
    if (atEnd)
        list_->scrollToBottom();
}

void frmLineDecode::EntriesCleared()
{
    list_->clear();
}

void frmLineDecode::StatusChanged()
{
    // Each note goes on its own line under the capture line.
    QString text = model_.CaptureStatus().isEmpty() ? QStringLiteral("No capture decoded yet: run the oscilloscope.")
                                                    : model_.CaptureStatus();
    for (const QString& note : model_.Notes())
        text += QStringLiteral("\n") + note;
    status_->setText(text);
    const QStringList cadences = model_.CadenceSummary();
    cadence_->setText(cadences.isEmpty() ? QString() : QStringLiteral("Cadence: ") + cadences.join(QStringLiteral("; ")));
    // The cadence label stays hidden until at least one cadence is known.
    cadence_->setVisible(!cadences.isEmpty());
}

QString frmLineDecode::StatusText() const
{
    // Returns the label text as shown, notes included.
    return status_->text();
}

// ---- buttons -----------------------------------------------------------------------------------------------

void frmLineDecode::CopyToClipboard()
{
    QApplication::clipboard()->setText(model_.Text());
}

void frmLineDecode::SaveAs()
{
    const QString path = host_.ChooseFile(true, QStringLiteral("Save the Decoded Events"),
                                          QStringLiteral("Text File (*.txt)"), QStringLiteral("txt"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!model_.SaveText(path, error))
        bw::ui::message(QStringLiteral("Error saving ") + path + QStringLiteral(": ") + error, bw::ui::Buttons::Ok,
                        QStringLiteral("Error Saving File"), bw::ui::Icon::Exclamation);
}

void frmLineDecode::DecodeRecordingFile()
{
    const QString path = host_.ChooseFile(false, QStringLiteral("Decode a Recording"),
                                          QStringLiteral("Recording (*.nkrec)"), QString());
    if (path.isEmpty())
        return;
    QString message;
    const bool decoded = model_.DecodeRecording(path, message);
    // A message can come with success (damage in a file that was still decoded) or with refusal,
    // and the title and icon follow which of the two.
    if (!message.isEmpty())
        bw::ui::message(message, bw::ui::Buttons::Ok,
                        decoded ? QStringLiteral("Damaged Recording") : QStringLiteral("Recording Not Opened"),
                        decoded ? bw::ui::Icon::Information : bw::ui::Icon::Exclamation);
}
