/*
 * Builds the filter-settings tool window: three check buttons for the 60 Hz notch, the 50 Hz notch
 * and the bandwidth filter, a list of twelve filter types, and two frequency rows whose captions
 * and visibility depend on the type. User actions write into cls_GeneralSettings and then display
 * what the settings hold afterwards. The settings object is linked to this dialog while it exists.
 * The Filt_* methods put given values on the controls and do nothing until the controls are made,
 * so the dialog re-reads everything when built, shown or activated.
 */
#include "frmFilterOptions.h"

#include "DialogParts.h"
#include "InstrumentHost.h"
#include "cls_GeneralSettings.h"
#include "lMath.h"
#include "lMisc.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <charconv>
#include <cmath>

using namespace bw::dialogs;

// List position p is filter type p + 1; typeChosen and Filt_BW_Type convert between the two.
const std::array<const char*, 12> frmFilterOptions::kFilterNames{
    "Butterworth LPF (N=4)", "Butterworth HPF (N=4)",       "Butterworth HPF+LPF (N=4)",
    "Butterworth LPF (N=2)", "Butterworth HPF (N=2)",       "Butterworth HPF + LPF (N=2)",
    "Bandpass Filter",       "Single Notch Filter",         "Dual Notch Filter",
    "DTMF Low Pass",         "DTMF High Pass",              "C-Message Filter",
};

namespace {

// The captions of the two frequency rows by filter type; an empty caption hides its row.
struct Rows {
    const char* first;  // box 0, Filt_BW_LowF
    const char* second; // box 1, Filt_BW_HighF
};

// Types 10 to 12, 0 and any other unlisted value reach the default, which hides both rows.
Rows rowsOf(int type)
{
    switch (type) {
    case 1:
    case 4:
        return {"Corner Frequency:", ""};
    case 2:
    case 5:
        return {"", "Corner Frequency:"};
    case 3:
    case 6:
        return {"High Corner Frequency:", "Low Corner Frequency:"};
    case 7:
    case 8:
        return {"Center Frequency:", ""};
    case 9:
        return {"Notch Frequency 1:", "Notch Frequency 2:"};
    default:
        return {"", ""};
    }
}

// A typed frequency, read in the regional format as a single-precision number, with
// the digits that number holds (1234.6 stays 1234.6 rather than 1234.5999755859375).
double typedFrequency(const QString& text)
{
    // to_chars without a precision writes the shortest digits that read back as the same float,
    // and from_chars then parses those digits as a double.
    const float hz = lMath_ValSingle(text);
    char digits[32];
    const char* end = std::to_chars(digits, digits + sizeof digits, hz).ptr;
    double value = hz;
    std::from_chars(digits, end, value);
    return value;
}

// Shown in the first row's caption for types 10 to 12, where showRows widens the caption to span
// the row.
constexpr const char* kNoCorners = "No adjustable corner frequencies";
constexpr int kFirstRowTop = 2805; // twips; the second row is 450 lower

} // namespace

frmFilterOptions::frmFilterOptions(cls_GeneralSettings& settings, bw::InstrumentHost* host, QWidget* parent,
                                   Build when)
    : nkToolWindow(QStringLiteral("Filter Settings"), parent), settings_(settings), host_(host)
{
    // The lambda runs when makeControls builds the controls; the type and the frequencies are
    // shown later by showSettings.
    makeControls(when, [this] {
        buildControls();
        // On load: the three check buttons from the settings; the list is filled above.
        Filt_60_Enabled(settings_.Filt_60_Enabled());
        Filt_50_Enabled(settings_.Filt_50_Enabled());
        Filt_BW_Enabled(settings_.Filt_BW_Enabled());
    });
    // host_ is checked on each move, so a null host just skips the restacking.
    connect(this, &nkToolWindow::Moved, this, [this] {
        if (host_)
            host_->MoveDockedWindows(this);
    });
    // The destructor clears this link again.
    settings_.LinkFilterDialog(this);
    // The window starts hidden, and ShowAndFocus shows it.
    hide();
}

frmFilterOptions::~frmFilterOptions()
{
    settings_.LinkFilterDialog(nullptr);
}

void frmFilterOptions::buildControls()
{
    QWidget* panel = Outline();
    setPanelSize(twipsSize(this, 6600, 3960));

    placeTwips(heading(QStringLiteral("Notch Filters"), panel), 240, 420, 4000, 270);
    placeTwips(heading(QStringLiteral("Bandwidth Limiting Filters"), panel), 240, 1500, 4000, 270);
    static const char* const checkCaptions[] = {"Place a 60 Hz notch filter before all instruments",
                                                "Place a 50 Hz notch filter before all instruments",
                                                "Place a bandwidth limiting filter before all instruments"};
    // Tops are in twips; each caption sits 15 twips lower to line up with its 255-twip button.
    static const int checkTops[] = {750, 1080, 1830};
    for (int i = 0; i < 3; ++i) {
        nkGlowButton* b = checkButton(panel);
        b->setObjectName(QStringLiteral("chkFilter%1").arg(i));
        placeTwips(b, 360, checkTops[i], 315, 255);
        placeTwips(label(QString::fromLatin1(checkCaptions[i]), panel), 780, checkTops[i] + 15, 5600, 240);
        // Each button passes its index, so one handler serves all three.
        connect(b, &nkGlowButton::Click, this, [this, i] { checkClicked(i); });
        chkFilter_[i] = b;
    }

    placeTwips(label(QStringLiteral("Filter Type:"), panel), 360, 2325, 1100, 240);
    cmbFilterType_ = new QComboBox(panel);
    cmbFilterType_->setObjectName(QStringLiteral("cmbFilterType"));
    cmbFilterType_->setFont(bodyFont());
    for (const char* name : kFilterNames)
        cmbFilterType_->addItem(QString::fromLatin1(name));
    placeTwips(cmbFilterType_, 1500, 2265, 3600, 330);
    // activated is emitted only for user choices, so setCurrentIndex in Filt_BW_Type does not come
    // back through typeChosen.
    connect(cmbFilterType_, &QComboBox::activated, this, &frmFilterOptions::typeChosen);

    static const char* const designCaptions[] = {"Low Frequency Corner:", "High Frequency Corner:"};
    for (int row = 0; row < 2; ++row) {
        // Row 0 sits at 2805 twips and row 1 at 3255.
        const int top = kFirstRowTop + row * 450;
        lblFreqCaption_[row] = label(QString::fromLatin1(designCaptions[row]), Outline());
        lblFreqCaption_[row]->setObjectName(QStringLiteral("lblFreqCaption%1").arg(row));
        lblFreqCaption_[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(lblFreqCaption_[row], 360, top, 2900, 300);
        // These captions and the text "1000" remain only until showRows and the frequency display
        // methods replace them.
        txtFreq_[row] = textBox(QStringLiteral("1000"), Outline());
        txtFreq_[row]->setObjectName(QStringLiteral("txtFreq%1").arg(row));
        placeTwips(txtFreq_[row], 3360, top, 1100, 300);
        lblHz_[row] = label(QStringLiteral("Hz"), Outline());
        lblHz_[row]->setObjectName(QStringLiteral("lblHz%1").arg(row));
        placeTwips(lblHz_[row], 4560, top, 400, 300);
        // Only Return commits a frequency; editing without it changes no setting.
        connect(txtFreq_[row], &QLineEdit::returnPressed, this, [this, row] { frequencyEntered(row); });
    }
}

void frmFilterOptions::ShowAndFocus()
{
    show();
    raise();
    activateWindow();
    // Reading the settings after showing brings the dialog up to date even when it was already
    // active and receives no new activation.
    showSettings();
}

bool frmFilterOptions::event(QEvent* event)
{
    // Each activation re-reads the settings, so changes made elsewhere while the window was open
    // show up.
    if (event->type() == QEvent::WindowActivate)
        showSettings();
    return nkToolWindow::event(event);
}

void frmFilterOptions::showSettings()
{
    Filt_60_Enabled(settings_.Filt_60_Enabled());
    Filt_50_Enabled(settings_.Filt_50_Enabled());
    Filt_BW_Enabled(settings_.Filt_BW_Enabled());
    settings_.Filt_BWType(); // reading the type shows it here, with both frequencies
}

// ---- user actions ------------------------------------------------------------------

void frmFilterOptions::checkClicked(int index)
{
    // The new state is taken from the button and written to the settings, then the button is set
    // from what the settings report.
    const bool on = chkFilter_[index]->Value() != 0;
    switch (index) {
    case 0:
        settings_.SetFilt_60_Enabled(on);
        Filt_60_Enabled(settings_.Filt_60_Enabled());
        break;
    case 1:
        settings_.SetFilt_50_Enabled(on);
        Filt_50_Enabled(settings_.Filt_50_Enabled());
        break;
    // Index 2, and any other index, is the bandwidth filter.
    default:
        settings_.SetFilt_BW_Enabled(on);
        Filt_BW_Enabled(settings_.Filt_BW_Enabled());
        break;
    }
}

void frmFilterOptions::typeChosen(int position)
{
    // List position 0 is type 1.
    settings_.SetFilt_BWType(position + 1);
    settings_.Filt_BWType(); // a type the unit refused shows the old one again
}

void frmFilterOptions::frequencyEntered(int box)
{
    // Box 0 carries the low frequency and box 1 the high one; each box is redisplayed from the
    // settings after the write, so it shows the stored value rather than the typed text.
    const double hz = typedFrequency(txtFreq_[box]->text());
    if (box == 0) {
        settings_.SetFilt_BW_LowF(hz);
        Filt_BW_LowFreq(settings_.Filt_BW_LowF());
    } else {
        settings_.SetFilt_BW_HighF(hz);
        Filt_BW_HighFreq(settings_.Filt_BW_HighF());
    }
}

// ---- what the settings show ----------------------------------------------------------
// Before the controls are made there is nothing to show: they show the settings when made
// and every time the window is shown or activated.

void frmFilterOptions::Filt_60_Enabled(bool on)
{
    if (!controlsMade())
        return;
    chkFilter_[0]->setValue(on ? 1 : 0);
}

void frmFilterOptions::Filt_50_Enabled(bool on)
{
    if (!controlsMade())
        return;
    chkFilter_[1]->setValue(on ? 1 : 0);
}

void frmFilterOptions::Filt_BW_Enabled(bool on)
{
    if (!controlsMade())
        return;
    chkFilter_[2]->setValue(on ? 1 : 0);
}

void frmFilterOptions::Filt_BW_Type(int type)
{
    if (!controlsMade())
        return;
    // Types 1 to 12 select list position type - 1; anything else, such as 0, clears the selection
    // with index -1.
    cmbFilterType_->setCurrentIndex(type >= 1 && type <= cmbFilterType_->count() ? type - 1 : -1);
    // Both frequencies are re-read here, so a type change also refreshes the boxes before showRows
    // decides which ones are visible.
    Filt_BW_LowFreq(settings_.Filt_BW_LowF());
    Filt_BW_HighFreq(settings_.Filt_BW_HighF());
    showRows(type);
}

void frmFilterOptions::Filt_BW_HighFreq(double hz)
{
    if (!controlsMade())
        return;
    txtFreq_[1]->setText(lMisc_FormatInvariant(hz, QStringLiteral("0")));
}

void frmFilterOptions::Filt_BW_LowFreq(double hz)
{
    if (!controlsMade())
        return;
    txtFreq_[0]->setText(lMisc_FormatInvariant(hz, QStringLiteral("0")));
}

void frmFilterOptions::showRows(int type)
{
    const Rows rows = rowsOf(type);
    const char* captions[] = {rows.first, rows.second};
    for (int row = 0; row < 2; ++row) {
        // An empty caption hides the caption, the box and the Hz label of its row; for example,
        // type 1 shows row 0 only.
        const bool shown = *captions[row] != '\0';
        lblFreqCaption_[row]->setText(QString::fromLatin1(captions[row]));
        lblFreqCaption_[row]->setVisible(shown);
        txtFreq_[row]->setVisible(shown);
        lblHz_[row]->setVisible(shown);
    }
    // Types without corner frequencies: the first row's caption alone says so.
    const bool noCorners = type >= 10 && type <= 12;
    // Only the caption comes back; the boxes and Hz labels stay hidden, because rowsOf gives no
    // rows for these types.
    if (noCorners) {
        lblFreqCaption_[0]->setText(QString::fromLatin1(kNoCorners));
        lblFreqCaption_[0]->setVisible(true);
    }
    // Alignment and width are set for every type because the same label is reused: 5600 twips and
    // left-aligned for the long message, otherwise 2900 twips and right-aligned against the box.
    lblFreqCaption_[0]->setAlignment((noCorners ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    placeTwips(lblFreqCaption_[0], 360, kFirstRowTop, noCorners ? 5600 : 2900, 300);
}
