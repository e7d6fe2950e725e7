/*
 * Keeps running totals and maxima of frame times and draw calls, so no per-frame history is
 * stored, and turns them into one line of text.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace app {

void FrameStats::Add(double frameSeconds, int drawCalls) {
    ++_frames;
    _totalSeconds += frameSeconds;
    _worstSeconds = std::max(_worstSeconds, frameSeconds);
    _totalDrawCalls += drawCalls;
    _mostDrawCalls = std::max(_mostDrawCalls, drawCalls);
}

std::string FrameStats::Report() const {
    // With no frames the divisor becomes 1, so both means come out as 0 instead of dividing by
    // zero.
    const double n = _frames > 0 ? static_cast<double>(_frames) : 1.0;
    const double mean = _totalSeconds / n;
    char line[256];
    std::snprintf(line, sizeof line,
                  "stats: %lld frames, frame time %.2f ms mean (%.1f fps), %.2f ms worst, "
                  "draw calls %.1f per frame, %d at most",
                  static_cast<long long>(_frames), mean * 1000, mean > 0 ? 1 / mean : 0.0,
                  _worstSeconds * 1000, static_cast<double>(_totalDrawCalls) / n, _mostDrawCalls);
    return line;
}

}  // namespace app
