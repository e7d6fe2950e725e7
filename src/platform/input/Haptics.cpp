#include "platform/input/Haptics.h"

namespace platform {

void Haptics::Pulse(int milliseconds) {
    if (milliseconds <= 0) return;
    ++_pulses;
    if (_output) _output->Pulse(milliseconds);
}

}  // namespace platform
