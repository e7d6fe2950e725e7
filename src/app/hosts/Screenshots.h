#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/runner/AppError.h"

namespace platform {
class Renderer;
}

namespace app {

// The screenshots a run is asked for, written from the renderer as each one's frame is drawn;
// what went wrong with them is kept as errors for the end of the run.
class Screenshots {
public:
    using Asked = std::vector<std::pair<int64_t, std::string>>;  // frame number and PNG file

    explicit Screenshots(Asked asked) : _asked(std::move(asked)), _taken(_asked.size()) {}
    bool AskedOf(int64_t frame) const;
    // Writes those asked of this frame from what the renderer has just drawn.
    void Take(const platform::Renderer& renderer, int64_t frame, int width, int height);
    AppErrors Errors() const;  // those not written, then those whose frame never came

private:
    Asked _asked;
    std::vector<bool> _taken;
    AppErrors _notWritten;
};

}  // namespace app
