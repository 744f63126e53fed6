/*
 * Builds and runs the Preferences window's controls: option and check buttons whose clicks are
 * cancelled and turned into calls on the general settings, a serial-number box that keeps its
 * prefix and is stored only when it matches its validator, two size boxes for custom image export,
 * and the restore-defaults button. The settings are linked to the window for its lifetime and show
 * stored values back through the PreferencesView methods, which do nothing until the controls
 * exist. showSettings pulls every value at once, after the controls are built and on each
 * ShowAndFocus.
 */
#include "frmPreferences.h"

#include "DataFolder.h"
#include "DialogParts.h"
#include "InstrumentHost.h"
#include "UiService.h"
#include "cls_GeneralSettings.h"
#include "lMath.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace bw::dialogs;

namespace {

// The keys the number boxes take: digits, backspace, form feed and the point.
bool isNumberBoxKey(QChar c)
{
    return c.isDigit() || c == u'\b' || c == QChar(12) || c == u'.';
}

} // namespace

// The settings reference must outlive the window, since the destructor calls back into it; host
// and restartProgram may be empty, and both are checked before use.
frmPreferences::frmPreferences(cls_GeneralSettings& settings, bw::InstrumentHost* host,
                               std::function<void()> restartProgram, QWidget* parent, Build when)
    : nkToolWindow(QStringLiteral("Preferences"), parent), settings_(settings), host_(host),
      restartProgram_(std::move(restartProgram))
{
    // The controls are filled from the settings as soon as they are made, whether now or later as
    // `when` decides, because view calls that came before that were dropped.
    makeControls(when, [this] {
        buildControls();
        showSettings();
    });
    connect(this, &nkToolWindow::Moved, this, [this] {
        if (host_)
            host_->MoveDockedWindows(this);
    });
    // From here on the settings may call the PreferencesView methods; the window starts hidden.
    settings_.LinkPreferences(this);
    hide();
}

frmPreferences::~frmPreferences()
{
    // Unlinking keeps the settings from calling a window that is being destroyed.
    settings_.LinkPreferences(nullptr);
}

nkGlowButton* frmPreferences::option(const char* name, const QString& caption, int left, int top, int labelWidth,
                                     std::function<void()> action)
{
    // Each option is a check button 315 by 255 twips with its caption 420 twips to the right and
    // 15 lower, so a row at top 750 has its label at 765.
    nkGlowButton* b = checkButton(Outline());
    b->setObjectName(QString::fromLatin1(name));
    placeTwips(b, left, top, 315, 255);
    placeTwips(label(caption, Outline()), left + 420, top + 15, labelWidth, 240);
    // The button never toggles itself: the settings show the stored state back.
    connect(b, &nkGlowButton::QueryClick, this, [action = std::move(action)](bool& cancel) {
        // Cancelled before the action runs, so whatever value the action's setter shows back
        // through the view calls is the one left on the button.
        cancel = true;
        action();
    });
    return b;
}

void frmPreferences::buildControls()
{
    QWidget* panel = Outline();
    setPanelSize(twipsSize(this, 6300, 5460));

    placeTwips(heading(QStringLiteral("Connection Options"), panel), 240, 420, 4000, 270);
    // Both connection buttons set the same flag, false for any unit and true for the serial number
    // only; ConnectToSerial then lights exactly one of them.
    optConnect_[0] = option("optConnect0", QStringLiteral("Connect to the first unit found on USB"), 360, 750, 5000,
                            [this] { settings_.SetConnectToSerial(false); });
    optConnect_[1] = option("optConnect1", QStringLiteral("Only connect to a unit with serial #"), 360, 1080, 2900,
                            [this] { settings_.SetConnectToSerial(true); });
    txtSerial_ = textBox(QStringLiteral("SN110000"), panel);
    txtSerial_->setObjectName(QStringLiteral("txtSerial"));
    // The serial number names the unit (and its socket on the virtual bus): up to
    // eight letters, digits, "-" and "_". Longer text is refused, not cut.
    txtSerial_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9_-]{0,%1}").arg(kSerialLength)), txtSerial_));
    placeTwips(txtSerial_, 3720, 1050, 1300, 300);
    connect(txtSerial_, &QLineEdit::textEdited, this, &frmPreferences::serialEdited);
    // Each edit is checked for the prefix at once; the value reaches the settings only when
    // editing finishes.
    connect(txtSerial_, &QLineEdit::editingFinished, this, &frmPreferences::serialEntered);

    placeTwips(heading(QStringLiteral("Image Export Resolution"), panel), 240, 1500, 4000, 270);
    static const char* const exportNames[] = {"optExport0", "optExport1", "optExport2", "optExport3"};
    static const char* const exportCaptions[] = {"640 x 480 pixels", "800 x 600 pixels", "Custom ",
                                                 "Use the dimensions of the instrument window"};
    // Rows sit 330 twips apart from 1830, so mode 2 (Custom) is at 2490; its caption is only 800
    // twips wide, so the width and height boxes at 2460 fit on the same row.
    for (int mode = 0; mode < 4; ++mode)
        optExport_[mode] = option(exportNames[mode], QString::fromLatin1(exportCaptions[mode]), 360, 1830 + 330 * mode,
                                  mode == 2 ? 800 : 5000, [this, mode] { settings_.SetBMPExportMode(mode); });
    txtWidth_ = textBox(QStringLiteral("1024"), panel);
    txtWidth_->setObjectName(QStringLiteral("txtWidth"));
    placeTwips(txtWidth_, 1620, 2460, 700, 300);
    placeTwips(label(QStringLiteral("x"), panel), 2400, 2475, 200, 240);
    txtHeight_ = textBox(QStringLiteral("768"), panel);
    txtHeight_->setObjectName(QStringLiteral("txtHeight"));
    placeTwips(txtHeight_, 2580, 2460, 700, 300);
    placeTwips(label(QStringLiteral("pixels"), panel), 3360, 2475, 800, 240);
    const auto numberValidator = [](QObject* parent) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), parent);
    };
    // Six characters of digits and points; the key filter in eventFilter also swallows other
    // printable keys before the validator sees them.
    for (QLineEdit* box : {txtWidth_, txtHeight_}) {
        box->setMaxLength(6);
        box->setValidator(numberValidator(box));
    }
    // A size is sent only when editing finishes, converted by lMath_ValLong; the settings then
    // show their stored number back.
    connect(txtWidth_, &QLineEdit::editingFinished, this,
            [this] { settings_.SetBMPCustomWidth(lMath_ValLong(txtWidth_->text())); });
    connect(txtHeight_, &QLineEdit::editingFinished, this,
            [this] { settings_.SetBMPCustomHeight(lMath_ValLong(txtHeight_->text())); });
    // The key filter in eventFilter applies to these three boxes only, the serial box included.
    for (QLineEdit* box : {txtSerial_, txtWidth_, txtHeight_})
        box->installEventFilter(this);

    placeTwips(heading(QStringLiteral("Automation"), panel), 240, 3240, 4000, 270);
    chkAutoPreview_ = option("chkAutoPreview", QStringLiteral("Automatically open images in default viewer when saved"),
                             360, 3570, 5500, [this] { settings_.SetAutoPreviewImage(!settings_.AutoPreviewImage()); });
    chkLaunchDSO_ = option("chkLaunchDSO", QStringLiteral("Always launch Oscilloscope when connected"), 360, 3900,
                           5500, [this] { settings_.SetAlwaysLaunchDSO(!settings_.AlwaysLaunchDSO()); });
    chkLaunchAna_ = option("chkLaunchAna", QStringLiteral("Always launch Spectrum Analyzer when connected"), 360, 4230,
                           5500, [this] { settings_.SetAlwaysLaunchAna(!settings_.AlwaysLaunchAna()); });

    cmdRestoreDefaults_ = commandButton(QStringLiteral("Restore Program Defaults"), panel);
    cmdRestoreDefaults_->setObjectName(QStringLiteral("cmdRestoreDefaults"));
    placeTwips(cmdRestoreDefaults_, 1650, 4740, 3000, 375);
    // restoreDefaults receives the click's cancel flag directly.
    connect(cmdRestoreDefaults_, &nkGlowButton::QueryClick, this, &frmPreferences::restoreDefaults);
}

void frmPreferences::ShowAndFocus()
{
    show();
    raise();
    activateWindow();
    // Refreshing after show() brings in values that changed while the window was hidden or before
    // its controls existed, since the view calls drop those.
    showSettings();
}

void frmPreferences::showSettings()
{
    // Each stored value goes through the same view method the settings call, so the window shows
    // what those calls would show.
    BMPExportMode(settings_.BMPExportMode());
    BMPCustomWidth(settings_.BMPCustomWidth());
    BMPCustomHeight(settings_.BMPCustomHeight());
    ConnectToSerial(settings_.ConnectToSerial());
    ConnectSerial(settings_.ConnectSerial());
    AlwaysLaunchDSO(settings_.AlwaysLaunchDSO());
    AlwaysLaunchAna(settings_.AlwaysLaunchAna());
    AutoPreviewImage(settings_.AutoPreviewImage());
}

bool frmPreferences::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses whose text is one printable character are judged; keys with no text or a
    // control character, such as the arrows, go on to the base filter.
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Printable keys other than the number keys are swallowed; editing keys pass.
        if (text.size() == 1 && text[0].isPrint() && !isNumberBoxKey(text[0]))
            return true;
    }
    return nkToolWindow::eventFilter(watched, event);
}

// ---- serial number -------------------------------------------------------------------

void frmPreferences::serialEdited()
{
    const QString prefix = QString::fromLatin1(kSerialPrefix);
    // The cursor is kept after the prefix: with prefix SN11 a cursor at 2 moves to 4, so typing
    // cannot land inside it.
    if (txtSerial_->cursorPosition() < prefix.size())
        txtSerial_->setCursorPosition(static_cast<int>(prefix.size()));
    const QString text = txtSerial_->text();
    if (!text.startsWith(prefix)) {
        // The prefix cannot be removed: it comes back before the text from the fourth character on.
        txtSerial_->setText((prefix + text.mid(3)).left(kSerialLength));
        txtSerial_->end(false);
    }
}

void frmPreferences::serialEntered()
{
    QString text = txtSerial_->text();
    int pos = 0;
    // The box is checked against its own validator once more; an empty box matches the {0,8}
    // pattern and is stored as empty.
    if (txtSerial_->validator()->validate(text, pos) == QValidator::Acceptable)
        settings_.SetConnectSerial(text);
    else
        ConnectSerial(settings_.ConnectSerial()); // refused: the stored number comes back
}

// ---- restore defaults ------------------------------------------------------------------

void frmPreferences::restoreDefaults(bool& cancel)
{
    // The click is cancelled so the button's value is driven here: 1 while the question is open,
    // back to 0 after; repaint shows the pressed state before the modal message blocks.
    cancel = true;
    cmdRestoreDefaults_->setValue(1);
    cmdRestoreDefaults_->repaint();
    const bw::ui::Answer answer = bw::ui::message(
        QStringLiteral("Restoring to system defaults will reboot the program and all settings will be lost. "
                       "Do you want to continue?"),
        bw::ui::Buttons::YesNo, QStringLiteral("Confirm Restore Default Settings"), bw::ui::Icon::Question);
    if (answer != bw::ui::Answer::Yes) {
        cmdRestoreDefaults_->setValue(0);
        return;
    }
    // Deleting the data file at GetDataFilePath(2) is what restores defaults; a file already gone
    // (ENOENT) counts as success, and any other failure is reported while the restart still runs.
    const QString path = GetDataFilePath(2);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        // errno is kept before the message is built, since the calls that follow may change it.
        const int error = errno;
        bw::ui::message("Unable to delete file " + path + " [" + QString::number(error) + "] "
                            + QString::fromLocal8Bit(std::strerror(error)),
                        bw::ui::Buttons::Ok, QStringLiteral("Error Saving File"), bw::ui::Icon::Exclamation);
    }
    // The guard notices when the restart has deleted this window, so the button is reset only on a
    // window that still exists.
    QPointer<frmPreferences> self(this);
    if (restartProgram_)
        restartProgram_(); // the restart may release this window
    if (self)
        cmdRestoreDefaults_->setValue(0);
}

// ---- what the settings show ---------------------------------------------------------------
// Before the controls are made there is nothing to show: they show the settings when made
// and every time the window is shown.

void frmPreferences::BMPExportMode(int mode)
{
    if (!controlsMade())
        return;
    // A mode outside 0 to 3 leaves the buttons as they are; only mode 2, Custom, enables the size
    // boxes.
    if (mode < 0 || mode > 3)
        return;
    for (int i = 0; i < 4; ++i)
        optExport_[i]->setValue(i == mode ? 1 : 0);
    txtWidth_->setEnabled(mode == 2);
    txtHeight_->setEnabled(mode == 2);
}

void frmPreferences::BMPCustomWidth(int pixels)
{
    if (!controlsMade())
        return;
    txtWidth_->setText(QString::number(pixels));
}

void frmPreferences::BMPCustomHeight(int pixels)
{
    if (!controlsMade())
        return;
    txtHeight_->setText(QString::number(pixels));
}

void frmPreferences::ConnectToSerial(bool on)
{
    if (!controlsMade())
        return;
    // The two connection buttons act as a pair: exactly one is on, the second only when connecting
    // by serial number.
    optConnect_[0]->setValue(on ? 0 : 1);
    optConnect_[1]->setValue(on ? 1 : 0);
}

void frmPreferences::ConnectSerial(const QString& serial)
{
    if (!controlsMade())
        return;
    // setText does not raise textEdited, so serialEdited's prefix repair does not run on stored
    // values.
    txtSerial_->setText(serial);
}

void frmPreferences::AlwaysLaunchDSO(bool on)
{
    if (!controlsMade())
        return;
    chkLaunchDSO_->setValue(on ? 1 : 0);
}

void frmPreferences::AlwaysLaunchAna(bool on)
{
    if (!controlsMade())
        return;
    chkLaunchAna_->setValue(on ? 1 : 0);
}

void frmPreferences::AutoPreviewImage(bool on)
{
    if (!controlsMade())
        return;
    chkAutoPreview_->setValue(on ? 1 : 0);
}
