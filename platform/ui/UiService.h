#pragma once
// The user-interface service: the one door through which code below the windows
// shows message boxes, reads the millisecond tick counter and lets the user
// interface process its events while it waits.
//
// The program installs the windowed implementation at start-up; with none
// installed a headless one answers (messages go to standard error and take the
// default button). Tests install ScriptedUi and answer the questions themselves.

#include <QString>
#include <cstdint>

namespace bw::ui {

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// Values as the classic message-box results, so they can be stored and compared as numbers.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    QString text;
    QString title;          // empty: the program's own name is shown
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 1;  // 1, 2 or 3: which of the buttons is the default
};

class UiService {
public:
    virtual ~UiService() = default;
    // Shows a modal message box and returns the button chosen.
    virtual Answer showMessage(const Message& message) = 0;
    // Milliseconds since the system started, 32 bits, wrapping after about 49.7 days.
    virtual std::uint32_t tickCount() = 0;
    // Lets the user interface handle what is pending (repaints, clicks, timers).
    virtual void processEvents() = 0;
    // Gives the processor away for a moment inside a wait loop.
    virtual void idle() = 0;
};

// The installed service (the headless one while none is installed).
UiService& service();
// Installs a service; nullptr goes back to the headless one. The caller keeps ownership.
void install(UiService* service);

// The first button's answer for a set of buttons, and the answer of button n (1-based).
Answer buttonAnswer(Buttons buttons, int n);

// Shorthand for the common message box.
Answer message(const QString& text, Buttons buttons = Buttons::Ok, const QString& title = {},
               Icon icon = Icon::None, int defaultButton = 1);

// The headless service: real tick counter and events, messages written to standard
// error and answered with the default button.
class HeadlessUi : public UiService {
public:
    Answer showMessage(const Message& message) override;
    std::uint32_t tickCount() override;
    void processEvents() override;
    void idle() override;
};

// Installs a service for the lifetime of this object and restores the previous one.
class ScopedService {
public:
    explicit ScopedService(UiService& service);
    ~ScopedService();
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    UiService* previous_;
};

} // namespace bw::ui
