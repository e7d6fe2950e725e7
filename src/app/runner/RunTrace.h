#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class Engine;
}  // namespace platform

namespace game {
class FoodController;
class FrameFacts;
}  // namespace game

namespace app {

// The runner's trace: a line for the run, then for each frame a line of the racers and a line
// for each of the frame's facts (a contact, a new item, an arrival, an arc lit, an end screen,
// a report), in that order; the lines go to whatever the runner writes them to.
class RunTrace {
public:
    using Sink = std::function<void(const std::string& line)>;
    explicit RunTrace(Sink sink) : _sink(std::move(sink)) {}

    void Run(uint64_t seed, const std::string& scene);
    void Frame(const platform::Engine& engine, const game::FrameFacts& facts);
    void Finish();  // the pieces still in flight, with whatever size they have

private:
    void Racers(const platform::Engine& engine);
    void Contacts(int64_t frame, const game::FrameFacts& facts);
    void NewItems(int64_t frame, const game::FrameFacts& facts);
    void SizedItems(bool all);  // items whose size is known now (all: whatever they are)
    void Arrivals(int64_t frame, const game::FrameFacts& facts);
    void Arcs(int64_t frame, const game::FrameFacts& facts);
    void Reports(int64_t frame, const game::FrameFacts& facts);

    Sink _sink;
    struct UnsizedItem {
        platform::Ref<game::FoodController> food;
        int64_t frame;
        platform::Vector3 position;
        bool piece;
    };
    std::vector<UnsizedItem> _unsized;  // made this frame, or pieces not yet thrown
};

}  // namespace app
