#include "platform/Camera.h"

namespace platform {

void Camera::Fields(FieldVisitor& v) {
    Field(v, "_fieldOfView", _fieldOfView);
    Field(v, "_near", _near);
    Field(v, "_far", _far);
    Field(v, "_background", _background);
}

}  // namespace platform
