#pragma once
// The program's Qt application object, and what it does when the NKDsp1 library or
// one of its routines is missing: the program never ends on it without a word.
//
// At start-up CheckNKDsp1Library loads the library; when it cannot, a message box
// names the library and every place it was looked for, and the program ends
// cleanly. A routine that cannot be bound later (a library of the wrong version)
// throws nkdsp::BindError from the call; the event being handled stops there, the
// message box shows the error and the program runs on.

#include <QApplication>

namespace nkdsp {
class BindError;
}

class BenchwareApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Delivers every event of the program; a bind error ends only this event.
    bool notify(QObject* receiver, QEvent* event) override;
};

// True when NKDsp1 is loaded. Otherwise shows why and where it was looked for, and
// returns false.
bool CheckNKDsp1Library();

// Shows a bind error that ended an operation.
void ReportBindError(const nkdsp::BindError& error);
