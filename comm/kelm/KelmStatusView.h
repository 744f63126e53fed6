#pragma once
// The status window as the communication object sees it while it connects.

#include <QString>

namespace bw {

class KelmStatusView {
public:
    virtual ~KelmStatusView() = default;
    // Shows a progress text such as "Changing Device Mode".
    virtual void ShowStatus(const QString& text) = 0;
};

} // namespace bw
