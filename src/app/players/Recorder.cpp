#include "app/players/Recorder.h"

#include <cstdio>

#include "platform/Engine.h"

namespace app {

using namespace platform;

namespace {

// Enough digits that a float reads back as the same float.
std::string Exact(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

Recorder::Recorder(std::unique_ptr<InputSource> source, const Engine& engine,
                   std::optional<uint64_t> seed, bool byPerson)
    : _source(std::move(source)), _engine(engine), _seed(seed), _byPerson(byPerson) {}

void Recorder::Sample(int64_t frame, double time, PointerState& state) {
    _source->Sample(frame, time, state);
    if (_frameTimes.empty()) {
        _screenWidth = _source->ScreenWidth();
        _screenHeight = _source->ScreenHeight();
    }
    const float dt = _engine.FrameTime();
    _frameTimes.push_back(dt);
    if (dt != Engine::DefaultFrameTime) _variableFrames = true;

    // The events that give this frame's state once the script's player has taken them in
    // order: a press and a release in one frame come in the order that leaves the pointer
    // as it is now.
    if (state.down && state.up) {
        Add(frame, state.held ? "up" : "down", state.position);
        Add(frame, state.held ? "down" : "up", state.position);
    } else if (state.down) {
        Add(frame, "down", state.position);
    } else if (state.up) {
        Add(frame, "up", state.position);
    } else if (!(state.position == _last.position)) {
        Add(frame, "move", state.position);
    }
    _last = state;
}

void Recorder::Add(int64_t frame, const char* type, const Vector2& position) {
    if (!_events.empty()) _events += ",\n  ";
    _events += "{\"frame\": " + std::to_string(frame) + ", \"type\": \"" + type +
               "\", \"x\": " + Exact(position.x) + ", \"y\": " + Exact(position.y) + "}";
}

std::string Recorder::ScriptText() const {
    std::string text = "{\"screen\": [" +
                       std::to_string(_screenWidth ? _screenWidth : ScreenWidth()) + ", " +
                       std::to_string(_screenHeight ? _screenHeight : ScreenHeight()) + "]";
    if (_seed) text += ", \"seed\": " + std::to_string(*_seed);
    if (_byPerson) text += ", \"person\": true";
    // A person's race ends where they stopped, and its frame times say where that was.
    if (_variableFrames || _byPerson) {
        text += ",\n \"frameTimes\": [";
        for (size_t i = 0; i < _frameTimes.size(); ++i)
            text += (i ? (i % 10 ? ", " : ",\n  ") : "") + Exact(_frameTimes[i]);
        text += "]";
    }
    text += ",\n \"events\": [" + (_events.empty() ? "" : "\n  " + _events + "\n ") + "]}";
    return text;
}

}  // namespace app
