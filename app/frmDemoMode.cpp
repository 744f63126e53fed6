/*
 * Builds the demonstration-data window. It lists the *.dmd files of a folder and makes one glow
 * button for each, stacked below a hidden template button. The panel grows as each button is
 * added. Clicking a button lights it, runs the loader under a wait cursor, shows any error text
 * and then unlights the button. All layout sizes are in twips and are turned into pixels through
 * px.
 */
#include "frmDemoMode.h"

#include "ControlProperties.h"
#include "UiService.h"
#include "WaitCursor.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <cmath>

namespace {

constexpr int kPanelWidthTw = 4400;
constexpr int kButtonLeftTw = 600;
constexpr int kButtonWidthTw = 3200;
constexpr int kButtonHeightTw = 420;
constexpr int kButtonGapTw = 100;
constexpr int kBelowLastButtonTw = 200;

// Rounds to the nearest pixel for this widget; with 15 twips per pixel, 420 twips gives 28 px.
int px(const QWidget* w, int twips)
{
    return static_cast<int>(std::lround(twips / bw::controls::twipsPerPixel(w)));
}

void styleSignalButton(nkGlowButton* button, const QColor& background)
{
    button->setOffFaceColour(QColor(0, 64, 128));
    button->setOnFaceColour(QColor(90, 255, 140));
    button->setOffCaptionColour(QColor(255, 255, 255));
    button->setOnCaptionColour(QColor(0, 0, 0));
    button->setBorderColour(QColor(0, 0, 0));
    button->setBGColour(background);
}

} // namespace

// Sets ok to false when the folder is missing or unreadable. Files come sorted by name, and each
// name is cut at the first dot, so "Dial Tone.dmd" gives "Dial Tone" and "a.b.dmd" gives "a".
QList<frmDemoMode::Entry> frmDemoMode::ListDemoFiles(const QString& folder, bool& ok)
{
    QList<Entry> entries;
    const QDir dir(folder);
    ok = dir.exists() && dir.isReadable();
    if (!ok)
        return entries;
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.dmd")}, QDir::Files, QDir::Name)) {
        const QString fileName = file.fileName();
        const qsizetype dot = fileName.indexOf(u'.');
        entries.append({dot < 0 ? fileName : fileName.left(dot), file.absoluteFilePath()});
    }
    return entries;
}

frmDemoMode::frmDemoMode(const QString& folder, Loader loader, QWidget* parent)
    : nkToolWindow(QStringLiteral("Demo Data Selector"), parent), loader_(std::move(loader))
{
    Outline()->setCaption(QStringLiteral("Demonstration Mode"));
    setWindowMargin(0); // the window is exactly its panel

    text_ = new QLabel(Outline());
    text_->setWordWrap(true);
    text_->setText(QStringLiteral("Demonstration mode allows the user to see and use all of the instrument controls "
                                  "with some pre-defined signals. Please select from one of the following signals:"));
    text_->setGeometry(px(this, 240), px(this, 480), px(this, kPanelWidthTw - 480), px(this, 900));

    template_ = new nkGlowButton(Outline());
    template_->setGeometry(px(this, kButtonLeftTw), px(this, 1500), px(this, kButtonWidthTw), px(this, kButtonHeightTw));
    template_->hide();
    // The panel is first sized to end just below the template's slot, so the window keeps its text
    // and size even when no button follows.
    setPanelSize(QSize(px(this, kPanelWidthTw), template_->geometry().bottom() + 1 + px(this, kBelowLastButtonTw)));

    bool ok = false;
    entries_ = ListDemoFiles(folder, ok);
    // On this path the window keeps only the text and the hidden template, and entries_ stays as
    // listed.
    if (!ok || entries_.isEmpty()) {
        bw::ui::message(QStringLiteral("Unable to read demonstration data. Demonstration data is unavailable"));
        return;
    }
    for (const Entry& entry : entries_)
        addButton(entry);
}

void frmDemoMode::addButton(const Entry& entry)
{
    // bottom()+1 is the row after the widget. With 15 twips per pixel, the template sits at y 100
    // with height 28, so the first button goes at 128 + 7 = 135.
    const QWidget* previous = buttons_.isEmpty() ? template_ : buttons_.back();
    auto* button = new nkGlowButton(Outline());
    styleSignalButton(button, Outline()->BGColour());
    button->setCaption(entry.name);
    button->setToolTip(entry.name);
    button->setProperty("path", entry.path);
    button->setGeometry(template_->x(), previous->geometry().bottom() + 1 + px(this, kButtonGapTw),
                        template_->width(), template_->height());
    button->show();
    connect(button, &nkGlowButton::QueryClick, this, [this, button](bool& cancel) {
        // Cancelling the click keeps the button from toggling itself; loadSignal sets its value to
        // 1 and back to 0.
        cancel = true; // the handler lights the button itself
        loadSignal(button);
    });
    buttons_.append(button);
    // The panel height follows the newest button, which is always the lowest.
    setPanelSize(QSize(Outline()->width(), button->geometry().bottom() + 1 + px(this, kBelowLastButtonTw)));
}

void frmDemoMode::loadSignal(nkGlowButton* button)
{
    button->setValue(1);
    // The lit face is painted before the loader blocks the event loop.
    button->repaint();
    QString error;
    bool loaded = false;
    {
        // The inner block limits the wait cursor object to the load, so the error message comes
        // after it is destroyed.
        bw::app::WaitCursor wait;
        // A missing loader counts as a failure with an empty error text.
        loaded = loader_ && loader_(button->property("path").toString(), error);
    }
    if (!loaded)
        bw::ui::message(error);
    button->setValue(0);
}
