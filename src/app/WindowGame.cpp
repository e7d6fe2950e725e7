/*
 * Wraps a HeadlessRunner for play without a level limit, and gives it finger input only when no
 * script, autoplay or player model is set. Start must succeed before the engine's taps are
 * watched.
 */
#include "app/WindowGame.h"

#include <algorithm>
#include <climits>

#include "platform/Engine.h"
#include "platform/input/ManualInput.h"
#include "platform/ui/UiTaps.h"

namespace app {

using namespace platform;

WindowGame::WindowGame(RunOptions options, int screenWidth, int screenHeight) {
    options.levels = INT_MAX;  // a window plays on until it is closed
    RunnerServices services;
    if (options.inputPath.empty() && !options.autoplay && !options.player) {
        auto pointer = std::make_unique<ManualInput>();
        pointer->SetScreen(screenWidth, screenHeight);
        // Kept before ownership moves into the services; a null _pointer later tells Start to
        // watch no taps.
        _pointer = pointer.get();
        services.personInput = std::move(pointer);
    }
    _runner = std::make_unique<HeadlessRunner>(std::move(options), std::move(services));
}

WindowGame::~WindowGame() {
    _taps.reset();  // before the engine it watches
}

bool WindowGame::Start(int& exitCode) {
    if (!_runner->Start(exitCode)) return false;
    if (_pointer) _taps = std::make_unique<UiTaps>(_runner->GetEngine());
    return true;
}

bool WindowGame::Frame(double seconds) {
    // A negative time counts as 0, and a long stall advances the game by MaxFrameTime at most.
    const float dt = std::clamp(static_cast<float>(seconds), 0.0f, Engine::MaxFrameTime);
    return _runner->Frame(dt);
}

}  // namespace app
