#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

namespace platform {

// Pointer input driven by code, for tests. Each call queues an event that takes effect at the
// next sampled frame; several events queued for one frame are all reported in that frame.
class ManualInput : public InputSource {
public:
    void Press(float x, float y);
    void Move(float x, float y);
    void Release();
    void SetScreen(int width, int height);

    void Sample(int64_t frame, double time, PointerState& state) override;
    int ScreenWidth() const override { return _screenWidth; }
    int ScreenHeight() const override { return _screenHeight; }

private:
    enum class Kind { Press, Move, Release };
    struct Pending {
        Kind kind;
        Vector2 position;
    };

    std::vector<Pending> _pending;
    int _screenWidth = DefaultScreenWidth;
    int _screenHeight = DefaultScreenHeight;
};

}  // namespace platform
