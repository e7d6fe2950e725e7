#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace platform {

// A pointer script that cannot be used; the message names the file, the line, the event and
// the field ("input.json: line 7: event 3: field 'x': expected a number").
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pointer input read from a JSON file of timed events, for tests and headless runs:
// {"screen": [1080, 1920], "events": [{"frame": 10, "type": "down", "x": 540, "y": 1500}, ...]}.
// Each event is keyed by "frame" (as Engine::FrameCount) or "time" (seconds of game time) and is
// seen in the first frame that reaches its key, never before the event ahead of it.
// A recorded race adds what its replay needs: "seed" (the seed the run used), "frameTimes"
// (seconds of frames 1, 2, ... when they were not all 1/60 s; a replay clamps them to 1/3 s as
// a window does) and "person": true when a person's finger played, so that the end screens'
// buttons take its taps as they did; a person's script has its frame times, for it ends there.
class ScriptedInput : public InputSource {
public:
    static std::unique_ptr<ScriptedInput> FromFile(const std::string& path);
    static std::unique_ptr<ScriptedInput> FromText(const std::string& text,
                                                   const std::string& fileName);

    void Sample(int64_t frame, double time, PointerState& state) override;
    int ScreenWidth() const override { return _screenWidth; }
    int ScreenHeight() const override { return _screenHeight; }
    size_t EventCount() const { return _events.size(); }
    bool Finished() const { return _next == _events.size(); }  // every event has been seen
    std::optional<uint64_t> Seed() const { return _seed; }
    float FrameTime(int64_t frame, float otherwise) const;  // the recorded one, if there is
    int64_t RecordedFrames() const { return static_cast<int64_t>(_frameTimes.size()); }
    bool ByPerson() const { return _byPerson; }

private:
    enum class Kind { Down, Move, Up };
    struct ScriptEvent {
        Kind kind;
        bool byTime;
        int64_t frame;
        double time;
        bool hasPosition;
        Vector2 position;
    };

    ScriptedInput() = default;
    bool IsDue(const ScriptEvent& e, int64_t frame, double time) const;

    std::vector<ScriptEvent> _events;
    size_t _next = 0;
    int _screenWidth = DefaultScreenWidth;
    int _screenHeight = DefaultScreenHeight;
    std::optional<uint64_t> _seed;
    std::vector<float> _frameTimes;
    bool _byPerson = false;
};

}  // namespace platform
