#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

// What a run is asked to draw: screenshots of given frames, frame statistics, the frame size.
struct DrawOptions {
    std::vector<std::pair<int64_t, std::string>> screenshots;  // frame number and PNG file
    bool stats = false;
    int width = 720;
    int height = 1280;

    bool DrawsHeadless() const { return stats || !screenshots.empty(); }
};

extern const char* const DrawUsageText;

// Takes the drawing options out of the arguments, leaving the rest for the run options; on a
// bad value returns false with a message naming the problem.
bool TakeDrawOptions(std::vector<std::string>& args, DrawOptions& options, std::string& error);

}  // namespace app
