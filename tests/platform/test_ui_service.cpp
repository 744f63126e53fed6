/*
 * Checks the scripted message service: queued answers are used first, then the default button
 * decides; every message is recorded with its title, text and icon; nested ScopedService objects
 * send messages to the innermost service and put the outer one back when they end; and button
 * positions map to answers.
 */
#include "ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

using namespace bw::ui;

TEST(UiService, ScriptedAnswersThenDefaultButton)
{
    ScriptedUi ui;
    ScopedService scope(ui);
    ui.queueAnswer(Answer::No);
    EXPECT_EQ(message("Overwrite ?", Buttons::YesNo, "File Exists", Icon::Question), Answer::No);
    // Script exhausted: the default button answers (second button of Yes/No is No).
    EXPECT_EQ(message("again", Buttons::YesNo, {}, Icon::None, 1), Answer::Yes);
    EXPECT_EQ(message("again", Buttons::YesNo, {}, Icon::None, 2), Answer::No);
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages()[0].title, "File Exists");
    EXPECT_EQ(ui.messages()[0].text, "Overwrite ?");
    EXPECT_EQ(ui.messages()[0].icon, Icon::Question);
}

TEST(UiService, ScopedServiceRestoresThePreviousOne)
{
    ScriptedUi outer;
    ScriptedUi inner;
    ScopedService a(outer);
    {
        ScopedService b(inner);
        message("inner");
    }
    message("outer");
    EXPECT_EQ(inner.messages().size(), 1u);
    EXPECT_EQ(outer.messages().size(), 1u);
}

TEST(UiService, ButtonAnswers)
{
    // Positions count from one: the third button of AbortRetryIgnore is Ignore, the first of
    // RetryCancel is Retry.
    EXPECT_EQ(buttonAnswer(Buttons::OkCancel, 2), Answer::Cancel);
    EXPECT_EQ(buttonAnswer(Buttons::AbortRetryIgnore, 3), Answer::Ignore);
    EXPECT_EQ(buttonAnswer(Buttons::RetryCancel, 1), Answer::Retry);
    EXPECT_EQ(buttonAnswer(Buttons::YesNoCancel, 3), Answer::Cancel);
}

} // namespace
