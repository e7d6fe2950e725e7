#pragma once

#include <memory>

#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"

namespace platform {
class ManualInput;
class UiTaps;
}  // namespace platform

namespace app {

// The game as the window plays it, without the window itself: a person's finger (unless a
// script or the built-in finger plays), frames as long as the clock says (at most a third of a
// second), level after level until the window closes, the shown buttons taking taps.
// WindowRunner draws it; tests drive it with no display.
class WindowGame {
public:
    WindowGame(RunOptions options, int screenWidth, int screenHeight);
    ~WindowGame();
    bool Start(int& exitCode);   // false when the run cannot start, with the exit code
    bool Frame(double seconds);  // one frame of the time measured; false once the run is over
    int Finish() { return _runner->Finish(); }
    platform::ManualInput* Pointer() const { return _pointer; }  // null unless a person plays
    platform::Engine& GetEngine() { return _runner->GetEngine(); }
    HeadlessRunner& Runner() { return *_runner; }

private:
    std::unique_ptr<HeadlessRunner> _runner;
    std::unique_ptr<platform::UiTaps> _taps;
    platform::ManualInput* _pointer = nullptr;
};

}  // namespace app
