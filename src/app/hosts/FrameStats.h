#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/hosts/AheadVisibility.h"
#include "app/hosts/ArcsSeen.h"

namespace app {

// Frame times and draw calls of a run, summed for a report on stderr.
class FrameStats {
public:
    void Add(double frameSeconds, int drawCalls);
    void AddPlayerVisible(float share);  // one race frame's share of the player's racer in view
    int64_t Frames() const { return _frames; }
    std::string Report() const;  // one line: frames, mean and worst frame time, draw calls
    std::string PlayerVisibleReport() const;     // "player visible: min M p10 P mean A", or ""
    AheadVisibility& Ahead() { return _ahead; }  // the food ahead of the player's racer in view
    void Reset() { *this = FrameStats(); }
    ArcsSeen& Arcs() { return _arcs; }  // the arcs that lit, as their frames showed them
    const ArcsSeen& Arcs() const { return _arcs; }

private:
    int64_t _frames = 0;
    double _totalSeconds = 0;
    double _worstSeconds = 0;
    int64_t _totalDrawCalls = 0;
    int _mostDrawCalls = 0;
    std::vector<float> _playerVisible;
    ArcsSeen _arcs;
    AheadVisibility _ahead;
};

}  // namespace app
