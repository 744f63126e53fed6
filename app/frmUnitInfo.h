#pragma once
// The unit-information window: what the connected NK-4630 says about itself, in
// a read-only text box.

#include "nkToolWindow.h"

class QPlainTextEdit;

class frmUnitInfo : public nkToolWindow {
    Q_OBJECT
public:
    struct UnitInfo {
        QString name, serial, uid, vrsSoft, vrsHard, mode;
    };

    explicit frmUnitInfo(QWidget* parent = nullptr);

    // "No NK-4630 Connected", or the unit's name, serial number, firmware and
    // hardware versions, unit ID and operating mode, one per line (CR LF between).
    static QString InfoText(bool connected, const UnitInfo& info);
    void ShowInfo(const QString& text);
    QString Text() const;

private:
    QPlainTextEdit* text_;
};
