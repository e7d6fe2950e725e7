/*
 * Static game calls reach the current engine's haptics, or do nothing without one; only positive
 * lengths count as pulses.
 */
#include "platform/input/Haptics.h"

#include "platform/Engine.h"

namespace platform {

void Haptics::Pulse(int milliseconds) {
    if (milliseconds <= 0) return;
    ++_pulses;
    if (_output) _output->Pulse(milliseconds);
}

void Vibration::Pulse(int milliseconds) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->GetHaptics().Pulse(milliseconds);
}

}  // namespace platform
