/*
 * Queues pointer calls and replays them, in call order, into the caller's state at the next
 * sample.
 */
#include "platform/input/ManualInput.h"

namespace platform {

void ManualInput::Press(float x, float y) {
    _pending.push_back({Kind::Press, {x, y}});
}

void ManualInput::Move(float x, float y) {
    _pending.push_back({Kind::Move, {x, y}});
}

void ManualInput::Release() {
    _pending.push_back({Kind::Release, {}});
}

void ManualInput::SetScreen(int width, int height) {
    _screenWidth = width;
    _screenHeight = height;
}

void ManualInput::Sample(int64_t /*frame*/, double /*time*/, PointerState& state) {
    // Only the edges are cleared: held and position stay as the caller passed them. A press and a
    // release queued for one frame leave down and up true and held false.
    state.down = state.up = false;
    for (const Pending& e : _pending) {
        switch (e.kind) {
            case Kind::Press:
                state.down = state.held = true;
                state.position = e.position;
                break;
            case Kind::Move:
                state.position = e.position;
                break;
            case Kind::Release:
                state.up = true;
                state.held = false;
                break;
        }
    }
    _pending.clear();
}

}  // namespace platform
