#pragma once
// The UI service of the windowed program: message boxes as QMessageBox with the
// given text, title, icon, buttons and default button; the tick counter, event
// processing and idling of the headless service.

#include "UiService.h"

namespace bw::app {

class WidgetUi : public bw::ui::HeadlessUi {
public:
    bw::ui::Answer showMessage(const bw::ui::Message& message) override;
};

} // namespace bw::app
