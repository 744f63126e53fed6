/*
 * Keeps the process-wide service pointer: service() returns the installed one or a file-level
 * HeadlessUi, and install or ScopedService changes it. Headless and scripted answers come from
 * buttonAnswer's table.
 */
#include "UiService.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>

namespace bw::ui {

namespace {
HeadlessUi headless;
UiService* installed = nullptr;
} // namespace

UiService& service()
{
    return installed ? *installed : headless;
}

void install(UiService* s)
{
    installed = s;
}

Answer buttonAnswer(Buttons buttons, int n)
{
    // Rows follow the Buttons enum order and columns the button position. Missing positions repeat
    // a real answer; e.g. YesNo with n 3 gives No, and YesNoCancel with n 2 gives No.
    static constexpr Answer table[][3] = {
        {Answer::Ok, Answer::Ok, Answer::Ok},
        {Answer::Ok, Answer::Cancel, Answer::Cancel},
        {Answer::Abort, Answer::Retry, Answer::Ignore},
        {Answer::Yes, Answer::No, Answer::Cancel},
        {Answer::Yes, Answer::No, Answer::No},
        {Answer::Retry, Answer::Cancel, Answer::Cancel},
    };
    // An out-of-range n falls back to the first button.
    if (n < 1 || n > 3)
        n = 1;
    return table[static_cast<int>(buttons)][n - 1];
}

Answer message(const QString& text, Buttons buttons, const QString& title, Icon icon, int defaultButton)
{
    return service().showMessage(Message{text, title, buttons, icon, defaultButton});
}

Answer HeadlessUi::showMessage(const Message& m)
{
    std::fprintf(stderr, "%s\n%s\n", qPrintable(m.title), qPrintable(m.text));
    return buttonAnswer(m.buttons, m.defaultButton);
}

std::uint32_t HeadlessUi::tickCount()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Truncated to the low 32 bits, so the count wraps mod 2^32.
    return static_cast<std::uint32_t>(ms);
}

void HeadlessUi::processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void HeadlessUi::idle()
{
    QThread::usleep(200);
}

// Nested scopes must end in reverse order, because each one restores the pointer it saw.
ScopedService::ScopedService(UiService& s) : previous_(installed)
{
    installed = &s;
}

ScopedService::~ScopedService()
{
    installed = previous_;
}

} // namespace bw::ui
