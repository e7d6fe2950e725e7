#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class MeshRenderer;
}

namespace game {

class CameraController;

// Draws the player's racer see-through while its body stands between the camera and food ahead,
// so that a big racer does not hide what it is about to eat; opaque again once nothing is behind
// it.
class AheadSightController : public platform::Component {
public:
    bool CoversFoodAhead() const;  // some food item ahead is partly behind the racer's body

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;

private:
    struct MaterialSlot {
        platform::Ref<platform::MeshRenderer> renderer;
        size_t index;
    };

    float _seeThroughAlpha = 0.35f;  // the body's alpha while it covers food
    float _fadeSpeed = 4;            // alpha per second
    std::vector<MaterialSlot> _materials;
    platform::Ref<CameraController> _camera;
};

}  // namespace game
