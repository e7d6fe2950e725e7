/*
 * Passes single pulses and on-off patterns to navigator.vibrate, counting each request on window
 * even where the browser has no vibration.
 */
#ifdef __EMSCRIPTEN__

#include "platform/web/WebHaptics.h"

#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(void, VibrateOnPage, (int milliseconds), {
    window.snackSprintPulses = (window.snackSprintPulses || 0) + 1;
    if (typeof navigator.vibrate === "function") navigator.vibrate(milliseconds);
});

// Shifting by 2 turns a byte address into a 32-bit index: 4096 becomes 1024. The list {100, 50,
// 100} vibrates 100 ms, rests 50, then vibrates 100.
EM_JS(void, VibratePatternOnPage, (const int* onOff, int count), {
    window.snackSprintPatterns = (window.snackSprintPatterns || 0) + 1;
    const pattern = Array.from(HEAP32.subarray(onOff >> 2, (onOff >> 2) + count));
    if (typeof navigator.vibrate === "function") navigator.vibrate(pattern);
});
// clang-format on

}  // namespace

void WebHaptics::Pulse(int milliseconds) {
    VibrateOnPage(milliseconds);
}

void WebHaptics::Pattern(const std::vector<int>& onOff) {
    VibratePatternOnPage(onOff.data(), static_cast<int>(onOff.size()));
}

}  // namespace platform

#endif
