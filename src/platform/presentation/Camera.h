#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {

// The view the scene is drawn from: its object's position and rotation, and these settings.
class Camera : public Component {
public:
    float FieldOfView() const { return _fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    // Vertical, widened so that a screen of this shape still sees _frameHalfWidth either side
    // of the focus at the given depth along the view: a narrow screen shows what a wide one does.
    float FieldOfViewFor(float aspect, float focusDepth) const;
    GameObject* Focus() const;  // the object the view is about (the player's racer), or none
    void SetFocus(GameObject* object);
    float NearClip() const { return _near; }
    float FarClip() const { return _far; }
    Color Background() const { return _background; }

    void Fields(FieldVisitor& v) override;  // "_fieldOfView", "_frameHalfWidth",
                                            // "_near", "_far", "_background"

private:
    float _fieldOfView = 60;
    float _frameHalfWidth = 0;  // world units; 0 keeps the vertical field of view at any shape
    float _near = 0.3f;
    float _far = 1000;
    Color _background{0, 0, 0, 1};
    Ref<GameObject> _focus;
};

}  // namespace platform
