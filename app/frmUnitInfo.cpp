/*
 * Shows unit details in a read-only plain-text box on an nkToolWindow panel. The static InfoText
 * builds the CR LF text from a connection flag and a UnitInfo. ShowInfo puts such text into the
 * box with CR LF turned into LF, and Text reads it back.
 */
#include "frmUnitInfo.h"

#include "ControlProperties.h"
#include "nkShapeOutline.h"

#include <QPlainTextEdit>

#include <cmath>

namespace {
int px(const QWidget* w, int twips)
{
    return static_cast<int>(std::lround(twips / bw::controls::twipsPerPixel(w)));
}
} // namespace

frmUnitInfo::frmUnitInfo(QWidget* parent) : nkToolWindow(QStringLiteral("NK-4630 Unit Information"), parent)
{
    // Panel of 4800 × 2900 twips. The box starts at 240, 480 and is 4320 × 2180, leaving 240 twips
    // on the right (4800 - 4560) and at the bottom (2900 - 2660).
    setPanelSize(QSize(px(this, 4800), px(this, 2900)));
    text_ = new QPlainTextEdit(Outline());
    text_->setReadOnly(true);
    text_->setGeometry(px(this, 240), px(this, 480), px(this, 4320), px(this, 2180));
}

QString frmUnitInfo::InfoText(bool connected, const UnitInfo& info)
{
    // When no unit is connected, `info` is ignored.
    if (!connected)
        return QStringLiteral("No NK-4630 Connected");
    // Empty fields still produce their line, holding only the label. The UID line comes after the
    // hardware version, whatever the struct's order.
    return QStringList{info.name,
                       QStringLiteral("Serial: ") + info.serial,
                       QStringLiteral("Firmware Version: ") + info.vrsSoft,
                       QStringLiteral("Hardware Version: ") + info.vrsHard,
                       QStringLiteral("Unit ID: ") + info.uid,
                       QStringLiteral("Operating Mode: ") + info.mode}
        .join(QStringLiteral("\r\n"));
}

void frmUnitInfo::ShowInfo(const QString& text)
{
    // The text box shows lines; a CR before the LF would show as a stray character.
    text_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString frmUnitInfo::Text() const
{
    return text_->toPlainText();
}
