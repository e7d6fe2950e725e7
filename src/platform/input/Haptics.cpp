/*
 * Drops requests that do not start with a buzz, counts the others and passes them to the output,
 * if any.
 */
#include "platform/input/Haptics.h"

namespace platform {

void Haptics::Pulse(int milliseconds) {
    if (milliseconds <= 0) return;
    ++_pulses;
    if (_output) _output->Pulse(milliseconds);
}

void Haptics::Pattern(const std::vector<int>& onOff) {
    if (onOff.empty() || onOff.front() <= 0) return;
    ++_patterns;
    if (_output) _output->Pattern(onOff);
}

}  // namespace platform
