#pragma once
// The main window as the general settings see it: the docking preference.

namespace bw {

class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // Instrument windows dock to the main window while this is on.
    virtual void UseDocking(bool docked) = 0;
};

} // namespace bw
