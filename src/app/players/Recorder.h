#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace platform {
class Engine;
}

namespace app {

// Passes the run's pointer input on and keeps what the game saw of it, frame by frame, as an
// input script that --input replays to the same race: each change of the pointer as an event
// keyed by its frame, the frame times (when they were not all 1/60 s, or a person played), the
// screen and the seed.
class Recorder : public platform::InputSource {
public:
    Recorder(std::unique_ptr<platform::InputSource> source, const platform::Engine& engine,
             std::optional<uint64_t> seed, bool byPerson);

    void Sample(int64_t frame, double time, platform::PointerState& state) override;
    int ScreenWidth() const override { return _source->ScreenWidth(); }
    int ScreenHeight() const override { return _source->ScreenHeight(); }
    std::string ScriptText() const;  // the race so far

private:
    void Add(int64_t frame, const char* type, const platform::Vector2& position);

    std::unique_ptr<platform::InputSource> _source;
    const platform::Engine& _engine;
    std::optional<uint64_t> _seed;
    bool _byPerson;
    int _screenWidth = 0;
    int _screenHeight = 0;
    platform::PointerState _last;
    std::vector<float> _frameTimes;
    bool _variableFrames = false;
    std::string _events;  // the script's events, each a JSON object, comma-separated
};

}  // namespace app
