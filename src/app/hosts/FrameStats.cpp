/*
 * Keeps running totals of time and draw calls, and each visibility share, until a report is asked
 * for. The shares are kept whole because a percentile needs them sorted.
 */
#include "app/hosts/FrameStats.h"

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

void FrameStats::AddPlayerVisible(float share) {
    _playerVisible.push_back(share);
}

std::string FrameStats::PlayerVisibleReport() const {
    if (_playerVisible.empty()) return "";
    std::vector<float> sorted = _playerVisible;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (const float v : sorted) sum += v;
    // The tenth percentile: a tenth of the frames show the racer this little or less.
    const float p10 = sorted[(sorted.size() - 1) / 10];
    char line[128];
    std::snprintf(line, sizeof line, "player visible: min %.3f p10 %.3f mean %.3f", sorted.front(),
                  p10, sum / static_cast<double>(sorted.size()));
    return line;
}

std::string FrameStats::Report() const {
    // Dividing by 1 when there are no frames gives zeros. The rate comes from the mean time:
    // frames of 10 and 30 ms report 20 ms and 50.0 fps.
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
