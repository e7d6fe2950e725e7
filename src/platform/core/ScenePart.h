#pragma once

namespace platform {

// A part of a scene that another layer of the engine keeps in it (the physics world is one): it
// lasts as long as the scene, outlives the scene's objects, and is told when each frame begins.
class ScenePart {
public:
    virtual ~ScenePart() = default;
    virtual void FrameBegins() = 0;
};

}  // namespace platform
