/*
 * Builds one label row per caption in two group boxes and reads the model into those labels every
 * 500 ms. Refresh pairs values with rows by position, so the caption lists and its value array
 * must stay in the same order and the same count. ValueOf finds a row's shown text by its caption.
 */
#include "frmSpectDebug.h"

#include "cls_SpectAna.h"
#include "lMisc.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Each caption's position must match its value's position in Refresh, because rows are filled by
// index and not by name.
const QStringList kAnalyzerCaptions = {
    QStringLiteral("AverageEn"),     QStringLiteral("AverageN"),     QStringLiteral("CenterFreq"),
    QStringLiteral("CursorAFreq"),   QStringLiteral("CursorALevel"), QStringLiteral("CursorBFreq"),
    QStringLiteral("CursorBLevel"),  QStringLiteral("CursorDiffPower"), QStringLiteral("CursorsOn"),
    QStringLiteral("CursorAValid"),  QStringLiteral("CursorBValid"), QStringLiteral("DecIndex"),
    QStringLiteral("DecRate"),       QStringLiteral("Run"),          QStringLiteral("FFTWindowType"),
    QStringLiteral("HSpan"),         QStringLiteral("PeakHoldOn"),   QStringLiteral("ScanRate"),
    QStringLiteral("VRef"),          QStringLiteral("VSpan")};
const QStringList kXferCaptions = {QStringLiteral("Total Bytes XFered"), QStringLiteral("Packets RX'd"),
                                   QStringLiteral("Last SeqNum"), QStringLiteral("Last Packet Size (Bytes)")};

// Numbers in the general number format, flags as True and False.
QString general(double v)
{
    return lMisc_FormatInvariant(v);
}

QString general(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

frmSpectDebug::frmSpectDebug(cls_SpectAna& model, QWidget* parent) : QWidget(parent, Qt::Window), model_(model)
{
    setWindowTitle(QStringLiteral("Spectrum Analyzer Debug"));
    auto* layout = new QHBoxLayout(this);
    // The analyzer box is built first, so rows_ holds its 20 rows (indices 0 to 19), then the 4
    // XFer rows (20 to 23).
    for (const auto& [heading, captions] : {std::pair{QStringLiteral("Spectrum Analyzer"), kAnalyzerCaptions},
                                            std::pair{QStringLiteral("XFer"), kXferCaptions}}) {
        auto* box = new QGroupBox(heading, this);
        auto* form = new QFormLayout(box);
        for (const QString& caption : captions) {
            auto* value = new QLabel(box);
            value->setMinimumWidth(90);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(caption, value);
            rows_.push_back({caption, value});
        }
        layout->addWidget(box, 0, Qt::AlignTop);
    }
    // The size is fixed while the labels are still empty, so the 90-pixel minimum width is what
    // keeps room for the values.
    setFixedSize(sizeHint());
    // The first read happens here, so values show at once instead of after the first 500 ms tick.
    Refresh();
    connect(&timer_, &QTimer::timeout, this, &frmSpectDebug::Refresh);
    timer_.start(kRefreshMs);
}

QString frmSpectDebug::ValueOf(const QString& caption) const
{
    // This is a linear scan where the first match wins; the captions in both lists are distinct,
    // so at most one row matches.
    for (const Row& row : rows_)
        if (row.caption == caption)
            return row.value->text();
    return {};
}

void frmSpectDebug::Refresh()
{
    cls_SpectAna& m = model_;
    // Integer counters are cast to double because a bare integer argument would be ambiguous
    // between the double and bool overloads of general.
    const QString values[] = {
        general(m.AverageEnable()), general(static_cast<double>(m.AverageN())), general(m.CenterFreq()),
        general(m.CursorAFreq()),   general(m.CursorALevel()),                  general(m.CursorBFreq()),
        general(m.CursorBLevel()),  general(m.CursorDiffPower()),               general(m.CursorsOn()),
        general(m.CursorValid(0)),  general(m.CursorValid(1)),                  general(static_cast<double>(m.DecIndex())),
        general(static_cast<double>(m.Decrate())), general(m.Enable()),         general(static_cast<double>(m.FFTWindowType())),
        general(m.HSpan()),         general(m.PeakHoldOn()),                    general(m.ScanRate()),
        general(m.Vref()),          general(m.VSpan()),
        general(static_cast<double>(m.BytesXFered())), general(static_cast<double>(m.PacketsRX())),
        general(static_cast<double>(m.LastSeqNum())),  general(static_cast<double>(m.LastPacketSize()))};
    // Only labels whose text changed are set; unchanged labels are left untouched.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].value->text() != values[i])
            rows_[i].value->setText(values[i]);
}
