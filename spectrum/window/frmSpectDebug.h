#pragma once
// frmSpectDebug: the spectrum analyzer's debug window ("Spectrum Analyzer
// Debug"). Every 500 ms it shows twenty values of the model under the heading
// "Spectrum Analyzer" and the four packet counters under "XFer".

#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;
class cls_SpectAna;

class frmSpectDebug : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 500;

    // Loads the window; its refresh timer starts here.
    explicit frmSpectDebug(cls_SpectAna& model, QWidget* parent = nullptr);

    // The value shown beside a caption ("CenterFreq", "Packets RX'd", ...); empty for an unknown caption.
    QString ValueOf(const QString& caption) const;
    // Reads the model into the labels (the timer's work).
    void Refresh();

private:
    struct Row {
        QString caption;
        QLabel* value;
    };

    cls_SpectAna& model_;
    std::vector<Row> rows_;
    QTimer timer_;
};
