#pragma once
// A UI service for tests: records every message box, answers from a script, and
// runs the tick counter from an offset that tests can place just before the wrap.

#include "UiService.h"

#include <deque>
#include <vector>

namespace bw::ui {

class ScriptedUi : public UiService {
public:
    // Answers given to the next message boxes, in order; when the script is empty
    // a message box gets fallbackAnswer (or its default button when that is unset).
    void queueAnswer(Answer answer) { answers_.push_back(answer); }
    void setFallbackAnswer(Answer answer) { fallback_ = answer; hasFallback_ = true; }

    const std::vector<Message>& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }

    // The tick counter reads real milliseconds plus this offset (mod 2^32).
    void setTickOffset(std::uint32_t offset) { tickOffset_ = offset; }
    // Number of processEvents() calls made so far.
    int eventPasses() const { return eventPasses_; }

    Answer showMessage(const Message& message) override;
    std::uint32_t tickCount() override;
    void processEvents() override;
    void idle() override;

private:
    std::deque<Answer> answers_;
    std::vector<Message> messages_;
    Answer fallback_ = Answer::Ok;
    bool hasFallback_ = false;
    std::uint32_t tickOffset_ = 0;
    int eventPasses_ = 0;
    HeadlessUi real_;
};

} // namespace bw::ui
