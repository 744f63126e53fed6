#pragma once
// The demonstration-data window: one signal button per demonstration file
// (*.dmd in the data folder's DemoData folder). A button loads its file with
// settings and data, as a configuration file; the window stays open so that
// another signal can be chosen. The "x" button only hides it.

#include "nkToolWindow.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class nkGlowButton;

class frmDemoMode : public nkToolWindow {
    Q_OBJECT
public:
    struct Entry {
        QString name; // the file name up to its first "."
        QString path;
    };
    // Loads a file with settings and data; false with an error text.
    using Loader = std::function<bool(const QString& path, QString& errString)>;

    // Lists the demonstration files of `folder` and makes their buttons; with
    // none, says that demonstration data is unavailable.
    frmDemoMode(const QString& folder, Loader loader, QWidget* parent = nullptr);

    const QList<Entry>& Entries() const { return entries_; }
    QList<nkGlowButton*> SignalButtons() const { return buttons_; }

    // The demonstration files of a folder, by name.
    static QList<Entry> ListDemoFiles(const QString& folder, bool& ok);

private:
    void addButton(const Entry& entry);
    void loadSignal(nkGlowButton* button);

    Loader loader_;
    QLabel* text_;
    nkGlowButton* template_; // the hidden first button: the others line up below it
    QList<Entry> entries_;
    QList<nkGlowButton*> buttons_;
};
