#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class TextLabel;
}

namespace game {

class CameraController;

// Fades a 3D text label out while the camera is near it, and back in as it moves away.
class NearInvisibleTextObjectController : public platform::Component {
public:
    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;

private:
    float _visibleMinDistance = 0;  // at 0 the label never fades
    platform::Ref<platform::TextLabel> _text;
    platform::Ref<CameraController> _camera;
};

}  // namespace game
