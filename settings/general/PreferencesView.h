#pragma once
// The preferences dialog as the general settings see it: each call shows a value
// the settings object now holds.

#include <QString>

namespace bw {

class PreferencesView {
public:
    virtual ~PreferencesView() = default;
    virtual void BMPExportMode(int mode) = 0;
    virtual void BMPCustomWidth(int pixels) = 0;
    virtual void BMPCustomHeight(int pixels) = 0;
    virtual void ConnectToSerial(bool on) = 0;
    virtual void ConnectSerial(const QString& serial) = 0;
    virtual void AlwaysLaunchDSO(bool on) = 0;
    virtual void AlwaysLaunchAna(bool on) = 0;
    virtual void AutoPreviewImage(bool on) = 0;
};

} // namespace bw
