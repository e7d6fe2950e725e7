#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// What can buzz in the player's hand: a phone's vibration, where the browser lets the page use
// it. Attached by a host that has one.
class HapticOutput {
public:
    virtual ~HapticOutput() = default;
    virtual void Pulse(int milliseconds) = 0;
    // Milliseconds of buzz and of pause in turn, buzz first. One that can only pulse gives the
    // first buzz.
    virtual void Pattern(const std::vector<int>& onOff) {
        if (!onOff.empty()) Pulse(onOff.front());
    }
};

// The engine's touch feedback: a short pulse, or a pattern of them, for the attached output. With
// none attached (a headless run, a desktop window) each is only counted.
class Haptics {
public:
    void Pulse(int milliseconds);
    void Pattern(const std::vector<int>& onOff);  // buzz, pause, buzz ... in milliseconds
    void SetOutput(HapticOutput* output) { _output = output; }  // kept, not owned; null: none
    int64_t PulsesGiven() const { return _pulses; }
    int64_t PatternsGiven() const { return _patterns; }

private:
    HapticOutput* _output = nullptr;
    int64_t _pulses = 0;
    int64_t _patterns = 0;
};

// The engine's touch feedback, as the game sees it.
class Vibration {
public:
    static void Pulse(int milliseconds);
    static void Pattern(const std::vector<int>& onOff);  // buzz, pause, buzz ... in milliseconds
};

}  // namespace platform
