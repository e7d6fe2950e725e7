#pragma once

namespace app {

// A host's frame times, measured on its own clock, and its pauses while the player is away (the
// page hidden, the window minimised or out of focus). While paused no frame is played; the first
// frame after a pause, as the very first one, takes the default frame time instead of the time
// away, so that the game goes on where it stopped, with no jump.
class FrameClock {
public:
    void Start(double now);  // the first frame is measured from now, not given the default
    float Next(double now);  // the time of the frame played at now
    void Pause() { _paused = true; }
    void Resume();  // the next frame is a fresh one
    bool Paused() const { return _paused; }

private:
    double _last = 0;
    bool _measured = false;  // _last is the time of the last frame (or the start)
    bool _paused = false;
};

}  // namespace app
