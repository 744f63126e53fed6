/*
 * Keeps a missing or mismatched NKDsp1 library from ending the program without a word. The
 * start-up check turns the loader's recorded failures into one message box. Event delivery catches
 * a bind error thrown by a routine call, reports it, and lets the program run on. Both messages go
 * through bw::ui::message with only an OK button and the critical icon.
 */
#include "BenchwareApplication.h"

#include "AppInfo.h"
#include "UiService.h"
#include "nkdsp_bind.h"

bool BenchwareApplication::notify(QObject* receiver, QEvent* event)
{
    // Only nkdsp::BindError is caught here; any other exception leaves notify exactly as it would
    // without this override.
    try {
        return QApplication::notify(receiver, event);
    } catch (const nkdsp::BindError& error) {
        ReportBindError(error);
        // False tells Qt the event was not handled; the receiver's work for this event stopped at
        // the throw.
        return false;
    }
}

bool CheckNKDsp1Library()
{
    if (nkdsp::available())
        return true;
    QString places;
    QString reasons;
    // Each failed attempt adds one indented line to each list, so the places and reasons line up
    // by position in the message.
    for (const nkdsp::LoadAttempt& attempt : nkdsp::loadFailures()) {
        places += QStringLiteral("\r\n    ") + QString::fromStdString(attempt.place);
        reasons += QStringLiteral("\r\n    ") + QString::fromStdString(attempt.reason);
    }
    bw::ui::message(bw::app_info::productName()
                        + QStringLiteral(" cannot start: its library NKDsp1 (%1) could not be loaded.\r\n\r\n")
                              .arg(QString::fromLatin1(nkdsp::libraryFileName()))
                        + QStringLiteral("Looked for it in:") + places + QStringLiteral("\r\n\r\nThe loader said:")
                        + reasons + QStringLiteral("\r\n\r\nPlease install the program again."),
                    bw::ui::Buttons::Ok, QString(), bw::ui::Icon::Critical);
    return false;
}

void ReportBindError(const nkdsp::BindError& error)
{
    bw::ui::message(QString::fromStdString(error.what())
                        + QStringLiteral("\r\n\r\nThe operation was stopped. The installed NKDsp1 library does not "
                                         "match this program; please install the program again."),
                    bw::ui::Buttons::Ok, QString(), bw::ui::Icon::Critical);
}
