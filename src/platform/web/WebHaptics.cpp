/*
 * Passes each pulse to the page, which counts it in window.snackSprintPulses even when the browser
 * has no navigator.vibrate to carry it out.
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
// clang-format on

}  // namespace

void WebHaptics::Pulse(int milliseconds) {
    VibrateOnPage(milliseconds);
}

}  // namespace platform

#endif
