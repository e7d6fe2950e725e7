#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Scene;

// Where the moving physics bodies are drawn: between their positions after the previous and the
// latest physics step, by how far the frame has run into the next step. Physics moves bodies
// 50 times a second; frames come 60 times, so drawing the raw positions would judder.
class BodyInterpolation {
public:
    void Observe(const Scene& scene, int64_t physicsStep);        // after every frame
    Vector3 Offset(const GameObject& object, float alpha) const;  // drawn minus actual position

private:
    struct Track {
        int64_t step = 0;
        Vector3 previous;
        Vector3 current;
    };

    std::unordered_map<const GameObject*, Track> _tracks;
};

}  // namespace platform
