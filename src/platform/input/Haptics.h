#pragma once

#include <cstdint>

namespace platform {

// What can buzz in the player's hand: a phone's vibration, where the browser lets the page use
// it. Attached by a host that has one.
class HapticOutput {
public:
    virtual ~HapticOutput() = default;
    virtual void Pulse(int milliseconds) = 0;
};

// The engine's touch feedback: a short pulse for the attached output. With none attached (a
// headless run, a desktop window) a pulse is only counted.
class Haptics {
public:
    void Pulse(int milliseconds);
    void SetOutput(HapticOutput* output) { _output = output; }  // kept, not owned; null: none
    int64_t PulsesGiven() const { return _pulses; }

private:
    HapticOutput* _output = nullptr;
    int64_t _pulses = 0;
};

// The engine's touch feedback, as the game sees it.
class Vibration {
public:
    static void Pulse(int milliseconds);
};

}  // namespace platform
