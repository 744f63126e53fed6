/*
 * Records each message, then answers it from the queued script, else the fallback, else the
 * message's default button.
 */
#include "ScriptedUi.h"

namespace bw::ui {

Answer ScriptedUi::showMessage(const Message& message)
{
    messages_.push_back(message);
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    return hasFallback_ ? fallback_ : buttonAnswer(message.buttons, message.defaultButton);
}

std::uint32_t ScriptedUi::tickCount()
{
    // Unsigned sum, so it wraps mod 2^32.
    return real_.tickCount() + tickOffset_;
}

void ScriptedUi::processEvents()
{
    ++eventPasses_;
    real_.processEvents();
}

void ScriptedUi::idle()
{
    real_.idle();
}

} // namespace bw::ui
