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

// Fades an object's materials out while the camera is near it, and back in as it moves away.
class NearInvisibleObjectController : public platform::Component {
public:
    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;

private:
    // One material instance of a renderer, reached through the renderer so that nothing dangles.
    struct MaterialSlot {
        platform::Ref<platform::MeshRenderer> renderer;
        size_t index;
    };

    float _visibleMinDistance = 225;
    std::vector<MaterialSlot> _materials;
    platform::Ref<CameraController> _camera;
};

}  // namespace game
