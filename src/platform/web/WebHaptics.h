#pragma once

#include <vector>

#include "platform/input/Haptics.h"

namespace platform {

// The phone's vibration through the page, where the browser offers it and lets the page use it
// (most want a touch on the page first); elsewhere a pulse is felt by no one. Browser build only.
class WebHaptics : public HapticOutput {
public:
    void Pulse(int milliseconds) override;
    void Pattern(const std::vector<int>& onOff) override;  // navigator.vibrate's list
};

}  // namespace platform
