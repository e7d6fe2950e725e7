#pragma once

#include <memory>
#include <string>

#include "app/DrawOptions.h"
#include "app/FrameStats.h"
#include "app/RunOptions.h"

namespace platform {
class AudioOutput;
class GameWindow;
class Renderer;
}  // namespace platform

namespace app {

class WindowGame;

// Plays the game in a window: the player's finger is the mouse (or a touch), frames take the
// time they really took (at most a third of a second), and the end screens' buttons take taps.
// A scripted input file or the built-in finger can play instead of the player.
class WindowRunner {
public:
    static constexpr int NoWindow = -1;  // Run's result when no window could be opened

    WindowRunner(RunOptions options, DrawOptions draw);
    ~WindowRunner();
    int Run();  // the exit code, or NoWindow

private:
    bool SetUp();
    bool Frame();  // one frame: events, game, drawing; false when the game should end
    void TakeScreenshots();

    RunOptions _options;
    DrawOptions _draw;
    std::unique_ptr<platform::GameWindow> _window;
    std::unique_ptr<WindowGame> _game;
    std::unique_ptr<platform::Renderer> _renderer;
    std::unique_ptr<platform::AudioOutput> _speakers;  // outlives the game's engine
    int _startFailure = 0;  // the game's exit code when it could not start
    FrameStats _stats;
    FrameStats _lastSecond;
    double _lastTime = 0;
    double _secondStart = 0;
    bool _screenshotFailed = false;
};

}  // namespace app
