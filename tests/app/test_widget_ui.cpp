// The windowed message boxes: text, title, icon, buttons and default button as
// asked, and the answer of the button pressed (or of Escape).
#include "WidgetUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bw::ui::Answer;
using bw::ui::Buttons;
using bw::ui::Icon;

// One row of the table: the Message handed to showMessage, what the box must show for it, the
// button to press, and the Answer showMessage must then return. The expected buttons are compared
// after sorting, so their order in a row does not matter.
struct BoxCase {
    bw::ui::Message message;
    QString expectedTitle;
    QMessageBox::Icon expectedIcon;
    QList<QMessageBox::StandardButton> expectedButtons;
    QMessageBox::StandardButton expectedDefault;
    QMessageBox::StandardButton press; // NoButton: press Escape
    Answer expectedAnswer;
};

// A zero-delay timer is queued before each showMessage call. Its callback can only run once an
// event loop turns, which here is the modal loop of the box showMessage opened. So the callback
// sees the box, checks it, and then closes it with a click or Escape.
TEST(WidgetUi, MessageBoxes)
{
    // The last Message field picks the default button by position among the buttons. YesNo with 2
    // gives No, Ok with 1 gives Ok, YesNoCancel with 1 gives Yes, and AbortRetryIgnore with 3
    // gives Ignore. The second row has an empty title and expects the program's default title. The
    // rows pressing Escape expect Cancel where there is a Cancel button, and Ok on an Ok-only box.
    const BoxCase cases[] = {
        {{QStringLiteral("Are you sure?"), QStringLiteral("Confirm Close"), Buttons::YesNo, Icon::Question, 2},
         QStringLiteral("Confirm Close"), QMessageBox::Question, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No,
         QMessageBox::Yes, Answer::Yes},
        {{QStringLiteral("Path x doesn't exist"), {}, Buttons::Ok, Icon::None, 1},
         QStringLiteral("NK-4630 Instrument Suite"), QMessageBox::NoIcon, {QMessageBox::Ok}, QMessageBox::Ok,
         QMessageBox::NoButton, Answer::Ok},
        {{QStringLiteral("Save?"), QStringLiteral("T"), Buttons::YesNoCancel, Icon::Exclamation, 1},
         QStringLiteral("T"), QMessageBox::Warning, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::Yes, QMessageBox::NoButton, Answer::Cancel},
        {{QStringLiteral("Failed"), QStringLiteral("E"), Buttons::AbortRetryIgnore, Icon::Critical, 3},
         QStringLiteral("E"), QMessageBox::Critical, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
         QMessageBox::Ignore, QMessageBox::Retry, Answer::Retry},
    };
    bw::app::WidgetUi ui;
    for (const auto& c : cases) {
        // Tags any failure inside this iteration with the case's message text.
        SCOPED_TRACE(c.message.text.toStdString());
        // Set only after a QMessageBox was found, so the check after showMessage fails if the
        // callback never saw a modal box.
        bool seen = false;
        // Captures c and seen by reference; the callback runs inside the showMessage call below,
        // while both are still alive.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // ASSERT in a lambda only leaves the lambda, not the test.
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->text(), c.message.text);
            EXPECT_EQ(box->windowTitle(), c.expectedTitle);
            EXPECT_EQ(box->icon(), c.expectedIcon);
            QList<QMessageBox::StandardButton> buttons;
            // standardButton maps each button back to its enum. Sorting both lists makes the check
            // independent of the order the platform lays the buttons out in.
            for (QAbstractButton* b : box->buttons())
                buttons << box->standardButton(b);
            std::sort(buttons.begin(), buttons.end());
            auto expected = c.expectedButtons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(buttons, expected);
            EXPECT_EQ(box->standardButton(box->defaultButton()), c.expectedDefault);
            if (c.press != QMessageBox::NoButton) {
                // click goes through the box as a real press would, so showMessage returns the
                // Answer mapped from that button.
                box->button(c.press)->click();
            } else {
                // A synthetic Escape key press sent straight to the box leaves the box's own
                // escape handling to pick the button, which the expected answer then checks.
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            }
        });
        EXPECT_EQ(ui.showMessage(c.message), c.expectedAnswer);
        EXPECT_TRUE(seen);
    }
}

// The last line written (the platform may write notes of its own before it).
std::string lastLine(const std::string& text)
{
    // end is the index of the last character, normally the closing newline, and the search for the
    // previous newline starts just before it. For "a\nb\n", end is 3, rfind from 2 finds 1, and
    // the result is "b\n" with its newline kept. Text with no earlier newline, or empty text,
    // comes back whole.
    const std::size_t end = text.empty() ? 0 : text.size() - 1;
    const std::size_t start = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    return start == std::string::npos ? text : text.substr(start + 1);
}

// What was shown and answered stays on record on standard error, one line per box.
TEST(WidgetUi, EachMessageIsLoggedWithItsAnswer)
{
    bw::app::WidgetUi ui;
    // Queued before capturing starts, but it only fires inside showMessage, so the box is answered
    // while stderr is being captured.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    ::testing::internal::CaptureStderr();
    const Answer answer = ui.showMessage({QStringLiteral("Errors were found.\r\n\r\nTry again?"),
                                          QStringLiteral("Communication Errors"), Buttons::YesNo, Icon::Exclamation, 2});
    const std::string log = lastLine(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(answer, Answer::Yes);
    // Each CR LF pair in the text is logged as the two characters backslash and n, so a multi-line
    // message still takes one log line, with the quoted title and the answer word before it.
    EXPECT_EQ(log, "Benchware: message \"Communication Errors\" answered Yes: Errors were found.\\n\\nTry again?\n");

    // The second box has only Ok and is closed with Escape. Its log line carries the default
    // title, because the message's title is empty, and records the answer Ok.
    QTimer::singleShot(0, [] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::activeModalWidget(), &escape);
    });
    ::testing::internal::CaptureStderr();
    ui.showMessage({QStringLiteral("Path x doesn't exist"), {}, Buttons::Ok, Icon::None, 1});
    EXPECT_EQ(lastLine(::testing::internal::GetCapturedStderr()),
              "Benchware: message \"NK-4630 Instrument Suite\" answered Ok: Path x doesn't exist\n");
}

} // namespace
