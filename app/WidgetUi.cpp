/*
 * Shows bw::ui messages as QMessageBox dialogs. The button-set and icon enums are mapped to Qt's,
 * the default and Escape buttons are chosen, and the box runs modally over the active window. The
 * clicked button then maps back to an Answer. Every message is also written, with its answer, as
 * one line to standard error.
 */
#include "WidgetUi.h"

#include "AppInfo.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace bw::app {

namespace {

using bw::ui::Answer;
using bw::ui::Buttons;
using bw::ui::Icon;

QList<QMessageBox::StandardButton> standardButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {QMessageBox::Ok};
    case Buttons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::AbortRetryIgnore:
        return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case Buttons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case Buttons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::RetryCancel:
        return {QMessageBox::Retry, QMessageBox::Cancel};
    }
    // Reached only for a Buttons value outside the listed cases; it falls back to a single OK.
    return {QMessageBox::Ok};
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    // Icon::None and any unlisted value give no icon.
    return QMessageBox::NoIcon;
}

Answer answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Ok, and any button not listed, map to Answer::Ok.
    default:
        return Answer::Ok;
    }
}

const char* answerName(Answer answer)
{
    static const char* const names[] = {"Ok", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    // The table is indexed from answer value 1, so 1 gives "Ok" and 7 gives "No"; any value
    // outside 1 to 7 gives "?".
    const int i = static_cast<int>(answer) - 1;
    return i >= 0 && i < 7 ? names[i] : "?";
}

// Every message shown also goes to standard error (the desktop's journal), with
// the answer given: what the user saw stays on record after the box has gone.
void logMessage(const QString& title, const QString& text, Answer answer)
{
    QString oneLine = text;
    // CRLF is replaced first so that it becomes one "\n" marker rather than two; bare newlines
    // follow. "A\r\nB" is logged as A\nB.
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n"));
    std::fprintf(stderr, "Benchware: message \"%s\" answered %s: %s\n", qPrintable(title), answerName(answer),
                 qPrintable(oneLine));
    // Flushed at once so the line is written even if the program ends soon after.
    std::fflush(stderr);
}

} // namespace

Answer WidgetUi::showMessage(const bw::ui::Message& message)
{
    const auto buttons = standardButtons(message.buttons);
    // An empty title falls back to the product name; the parent is whichever window is active,
    // possibly none.
    QMessageBox box(boxIcon(message.icon), message.title.isEmpty() ? bw::app_info::productName() : message.title,
                    message.text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto button : buttons)
        box.addButton(button);
    // defaultButton counts from 1 among the box's buttons, and an out-of-range value picks the
    // first. For YesNoCancel, 2 makes No the default and 5 makes Yes the default.
    const int chosen = message.defaultButton >= 1 && message.defaultButton <= buttons.size() ? message.defaultButton : 1;
    box.setDefaultButton(buttons[chosen - 1]);
    // Escape answers as the box's Cancel, or as its only button; Yes/No boxes need a choice.
    if (buttons.contains(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons.size() == 1)
        box.setEscapeButton(buttons.front());
    box.exec();
    // clickedButton is null when the box was closed without a button being clicked.
    const auto* clicked = box.clickedButton();
    // Closed without a button: the Escape answer, else the default.
    const Answer answer = clicked ? answerOf(box.standardButton(const_cast<QAbstractButton*>(clicked)))
                                  : bw::ui::buttonAnswer(message.buttons, chosen);
    // The box's window title is logged, so the line shows the title actually displayed, including
    // the product-name fallback.
    logMessage(box.windowTitle(), message.text, answer);
    return answer;
}

} // namespace bw::app
