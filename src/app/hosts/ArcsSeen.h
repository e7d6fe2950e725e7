#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
struct Matrix4;
}  // namespace platform

namespace app {

// Whether the player saw the arcs light: for each arc that lit, the share of its arch that the
// frame of its lighting showed on screen and no racer's body hid, and how many showed half.
class ArcsSeen {
public:
    static constexpr float SeenShare = 0.5f;   // of the arch, on screen and unhidden
    static constexpr float OpaqueBody = 0.5f;  // the least alpha of a racer's body that hides

    // The arch of an arc sprite at this world transform, as drawn through the view from the
    // eye: the share of points along its band inside the screen with no racer's body between.
    static float ShownShare(const platform::GameObject& arc,
                            const platform::Matrix4& viewProjection, const platform::Vector3& eye,
                            const std::vector<const platform::GameObject*>& racers);
    void Add(float share) { _shares.push_back(share); }  // one lit arc's, at its lighting
    std::string Report() const;  // "arcs seen: S (N of M lit; ...)", or "" when none lit

private:
    std::vector<float> _shares;
};

}  // namespace app
