/*
 * Modal tabbed dialog for a PageSetupRecord. Fill copies a record into the widgets and picks a
 * tab, and CopyTo reads the widgets back into a record and reports the tab that was showing.
 * Margin boxes are indexed top, bottom, left, right in the constructor, Fill and CopyTo alike. The
 * output options are indexed 0 to 2, matching PageSetupRecord::Output. Text lengths come from the
 * PageSetupRecord limits, with notes trimmed as they are typed.
 */
#include "frmPrintPageSetup.h"

#include "lMath.h"
#include "lMisc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

frmPrintPageSetup::frmPrintPageSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintPageSetup"));
    setWindowTitle(QStringLiteral("Page Setup"));
    setModal(true);
    tabs_ = new QTabWidget(this);

    // Margins & Format
    auto* marginsTab = new QWidget;
    auto* margins = new QGroupBox(QStringLiteral("Page Margins"), marginsTab);
    auto* marginForm = new QFormLayout(margins);
    // These two arrays must stay in the same top, bottom, left, right order as the margin arrays
    // in Fill and CopyTo.
    const char* const marginLabels[] = {"Top Margin:", "Bottom Margin:", "Left Margin:", "Right Margin:"};
    const char* const marginNames[] = {"txtMarginTop", "txtMarginBottom", "txtMarginLeft", "txtMarginRight"};
    // One validator, owned by the dialog, is shared by all four boxes; it admits only digits, dots
    // and commas, so no sign can be typed, and both decimal separators pass because Fill writes
    // margins in the user's regional form.
    auto* marginKeys = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this);
    for (int i = 0; i < 4; ++i) {
        txtMargin_[i] = new QLineEdit;
        txtMargin_[i]->setObjectName(QString::fromLatin1(marginNames[i]));
        txtMargin_[i]->setMaxLength(8);
        txtMargin_[i]->setValidator(marginKeys);
        // The width fits eight zeros, the box's maximum length, plus 12 pixels of padding.
        txtMargin_[i]->setFixedWidth(txtMargin_[i]->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
        auto* row = new QHBoxLayout;
        row->addWidget(txtMargin_[i]);
        row->addWidget(new QLabel(QStringLiteral("cm")));
        row->addStretch(1);
        marginForm->addRow(QString::fromLatin1(marginLabels[i]), row);
    }
    auto* format = new QGroupBox(QStringLiteral("Format"), marginsTab);
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(new QLabel(QStringLiteral("Output Document to:")));
    const char* const outputLabels[] = {"Printer", "HTML file", ".RTF file"};
    auto* outputGroup = new QButtonGroup(this);
    auto* outputRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        optOutput_[i] = new QRadioButton(QString::fromLatin1(outputLabels[i]));
        optOutput_[i]->setObjectName(QStringLiteral("optOutput%1").arg(i));
        // Button ids 0 to 2 equal the OutputTo values that Fill and CopyTo compare against.
        outputGroup->addButton(optOutput_[i], i);
        outputRow->addWidget(optOutput_[i]);
    }
    outputRow->addStretch(1);
    formatLayout->addLayout(outputRow);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("File Name:")));
    txtFile_ = new QLineEdit;
    txtFile_->setObjectName(QStringLiteral("txtFile"));
    txtFile_->setMaxLength(PageSetupRecord::kOutputFileLength);
    // A double quote cannot be typed into the file name.
    txtFile_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"]*")), this));
    fileRow->addWidget(txtFile_, 1);
    formatLayout->addLayout(fileRow);
    auto* marginsLayout = new QVBoxLayout(marginsTab);
    marginsLayout->addWidget(margins);
    marginsLayout->addWidget(format);
    marginsLayout->addStretch(1);
    // "&&" shows one ampersand on a tab, whereas a single "&" would be taken as a mnemonic marker.
    tabs_->addTab(marginsTab, QStringLiteral("Margins && Format"));

    // Notes
    auto* notesTab = new QWidget;
    auto* notesLayout = new QVBoxLayout(notesTab);
    // A label without a buddy shows its text as it stands: one ampersand.
    notesLayout->addWidget(new QLabel(QStringLiteral("Notes & Comments")));
    txtNotes_ = new QPlainTextEdit;
    txtNotes_->setObjectName(QStringLiteral("txtNotes"));
    txtNotes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit has no maximum length, so every change is checked by limitNotes.
    connect(txtNotes_, &QPlainTextEdit::textChanged, this, &frmPrintPageSetup::limitNotes);
    notesLayout->addWidget(txtNotes_, 1);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(new QLabel(QStringLiteral("Position:")));
    optStart_ = new QRadioButton(QStringLiteral("Start of Document"));
    optStart_->setObjectName(QStringLiteral("optStart"));
    optEnd_ = new QRadioButton(QStringLiteral("End of Document"));
    optEnd_->setObjectName(QStringLiteral("optEnd"));
    positionRow->addWidget(optStart_);
    positionRow->addWidget(optEnd_);
    positionRow->addStretch(1);
    notesLayout->addLayout(positionRow);
    tabs_->addTab(notesTab, QStringLiteral("Notes"));

    // Headers & Footers
    auto* hfTab = new QWidget;
    auto* header = new QGroupBox(QStringLiteral("Page Header"), hfTab);
    auto* headerLayout = new QVBoxLayout(header);
    chkHeader_ = new QCheckBox(QStringLiteral("Include a line of header text on each page"));
    chkHeader_->setObjectName(QStringLiteral("chkHeader"));
    txtHeader_ = new QLineEdit;
    txtHeader_->setObjectName(QStringLiteral("txtHeader"));
    txtHeader_->setMaxLength(PageSetupRecord::kHeaderLength);
    headerLayout->addWidget(chkHeader_);
    headerLayout->addWidget(txtHeader_);
    auto* footer = new QGroupBox(QStringLiteral("Page Footer"), hfTab);
    auto* footerLayout = new QVBoxLayout(footer);
    chkFooter_ = new QCheckBox(QStringLiteral("Include a line of footer text on each page"));
    chkFooter_->setObjectName(QStringLiteral("chkFooter"));
    txtFooter_ = new QLineEdit;
    txtFooter_->setObjectName(QStringLiteral("txtFooter"));
    txtFooter_->setMaxLength(PageSetupRecord::kFooterLength);
    chkDate_ = new QCheckBox(QStringLiteral("Include the date && time"));
    chkDate_->setObjectName(QStringLiteral("chkDate"));
    chkPageNum_ = new QCheckBox(QStringLiteral("Include page numbers"));
    chkPageNum_->setObjectName(QStringLiteral("chkPageNum"));
    footerLayout->addWidget(chkFooter_);
    footerLayout->addWidget(txtFooter_);
    footerLayout->addWidget(chkDate_);
    footerLayout->addWidget(chkPageNum_);
    auto* hfLayout = new QVBoxLayout(hfTab);
    hfLayout->addWidget(header);
    hfLayout->addWidget(footer);
    hfLayout->addStretch(1);
    tabs_->addTab(hfTab, QStringLiteral("Headers && Footers"));

    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Canc&el"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // The dialog is fixed at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Cuts the notes back to kNotesLength; a paste that brings them to 3500 characters keeps the first
// 3000.
void frmPrintPageSetup::limitNotes()
{
    const QString text = txtNotes_->toPlainText();
    if (text.size() <= PageSetupRecord::kNotesLength)
        return;
    // Blocking signals stops setPlainText from firing textChanged and re-entering this slot.
    QSignalBlocker block(txtNotes_);
    txtNotes_->setPlainText(text.left(PageSetupRecord::kNotesLength));
    // setPlainText puts the cursor at the start, so it is moved to the end where typing was going
    // on.
    txtNotes_->moveCursor(QTextCursor::End);
}

void frmPrintPageSetup::Fill(const PageSetupRecord& s, int tab)
{
    txtNotes_->setPlainText(s.Notes);
    (s.IsNotesAtEnd ? optEnd_ : optStart_)->setChecked(true);
    chkHeader_->setChecked(s.IsHeaderAdded);
    txtHeader_->setText(s.Header);
    chkFooter_->setChecked(s.IsFooterAdded);
    txtFooter_->setText(s.Footer);
    chkDate_->setChecked(s.IsDateTimeAdded);
    chkPageNum_->setChecked(s.IsPageNumberAdded);
    const float margins[] = {s.MarginTop, s.MarginBottom, s.MarginLeft, s.MarginRight};
    // "0.0" in the user's regional form, so that the box reads back as typed.
    for (int i = 0; i < 4; ++i)
        txtMargin_[i]->setText(QLocale().toString(static_cast<double>(margins[i]), 'f', 1));
    // An output of no known kind shows no option: the group must let go of its choice.
    optOutput_[0]->group()->setExclusive(false);
    for (int i = 0; i < 3; ++i)
        optOutput_[i]->setChecked(s.OutputTo == i);
    // Exclusivity is restored afterwards, so clicks by the user still leave exactly one output
    // chosen.
    optOutput_[0]->group()->setExclusive(true);
    txtFile_->setText(s.OutputFile);
    // A tab index outside the tab range opens the first tab.
    tabs_->setCurrentIndex(tab >= 0 && tab < tabs_->count() ? tab : 0);
}

void frmPrintPageSetup::CopyTo(PageSetupRecord& s, int& tab) const
{
    // The notes are trimmed again in case the text holds more than the limit.
    s.Notes = txtNotes_->toPlainText().left(PageSetupRecord::kNotesLength);
    s.IsNotesAtEnd = optEnd_->isChecked();
    s.IsHeaderAdded = chkHeader_->isChecked();
    s.Header = txtHeader_->text();
    s.IsFooterAdded = chkFooter_->isChecked();
    s.Footer = txtFooter_->text();
    s.IsDateTimeAdded = chkDate_->isChecked();
    s.IsPageNumberAdded = chkPageNum_->isChecked();
    float* margins[] = {&s.MarginTop, &s.MarginBottom, &s.MarginLeft, &s.MarginRight};
    // Each margin is whatever lMath_ValSingle makes of the box's text, which may use a dot or a
    // comma.
    for (int i = 0; i < 4; ++i)
        *margins[i] = lMath_ValSingle(txtMargin_[i]->text());
    // If no option is checked, as after Fill with an unknown output, OutputTo keeps the value the
    // record already had.
    for (int i = 0; i < 3; ++i)
        if (optOutput_[i]->isChecked()) {
            s.OutputTo = i;
            break;
        }
    s.OutputFile = txtFile_->text();
    // The caller gets the open tab back and can pass it to Fill next time to reopen the same page.
    tab = tabs_->currentIndex();
}
