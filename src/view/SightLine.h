#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace platform {
class GameObject;
}

namespace game {

// An upright capsule standing on its bottom point: a racer's body as the eye meets it.
struct SightBlocker {
    platform::Vector3 bottom;
    float radius = 0;
    float height = 0;  // from the bottom point to the top, both round ends included
};

// What a look from an eye meets on its way to a food item: the racers' bodies in between.
class SightLine {
public:
    static constexpr float AheadDistance = 30;  // units along the track: the food that matters

    static SightBlocker BodyOf(const platform::GameObject& racer);  // its capsule at its size
    // True when the segment from the eye to the point passes through the capsule.
    static bool Blocks(const SightBlocker& body, const platform::Vector3& eye,
                       const platform::Vector3& point);
    static bool Hidden(const std::vector<SightBlocker>& blockers, const platform::Vector3& eye,
                       const platform::Vector3& point);  // by any of them
    // Points spread over the disc of the item's bounding sphere that faces the eye.
    static std::vector<platform::Vector3> FacingPoints(const platform::Vector3& eye,
                                                       const platform::Vector3& center,
                                                       float radius);
    static float ItemRadius(const platform::GameObject& food);  // of its bounding sphere
    // False when no look from the eye at any point of the sphere can pass through the body: a
    // cheap bound, ahead of the facing points, that never says false of a sphere they find
    // partly hidden.
    static bool MayHide(const SightBlocker& body, const platform::Vector3& eye,
                        const platform::Vector3& center, float radius);
    // The share of the item's facing points that no blocker hides from the eye.
    static float UnhiddenShare(const platform::Vector3& eye, const platform::Vector3& center,
                               float radius, const std::vector<SightBlocker>& blockers);
};

}  // namespace game
