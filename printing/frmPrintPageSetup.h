#pragma once
// The Page Setup dialog: margins and output on the first tab, notes on the
// second, header and footer lines, date and page numbers on the third.

#include "PageSetup.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

class frmPrintPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmPrintPageSetup(QWidget* parent = nullptr);

    // Fills the controls from the page setup and opens on tab `tab`.
    void Fill(const PageSetupRecord& setup, int tab);
    // Copies the controls into the page setup and the current tab into `tab`.
    void CopyTo(PageSetupRecord& setup, int& tab) const;

private:
    void limitNotes();

    QTabWidget* tabs_;
    QLineEdit* txtMargin_[4]; // top, bottom, left, right
    QRadioButton* optOutput_[3];
    QLineEdit* txtFile_;
    QPlainTextEdit* txtNotes_;
    QRadioButton* optStart_;
    QRadioButton* optEnd_;
    QCheckBox* chkHeader_;
    QLineEdit* txtHeader_;
    QCheckBox* chkFooter_;
    QLineEdit* txtFooter_;
    QCheckBox* chkDate_;
    QCheckBox* chkPageNum_;
};
