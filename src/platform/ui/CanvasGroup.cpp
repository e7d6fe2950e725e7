#include "platform/ui/CanvasGroup.h"

namespace platform {

// A scene file may hold any number; reading clamps so the renderer always gets an opacity.
float CanvasGroup::Alpha() const {
    return Clamp01(_alpha);
}

void CanvasGroup::SetAlpha(float alpha) {
    _alpha = Clamp01(alpha);
}

void CanvasGroup::Fields(FieldVisitor& v) {
    Field(v, "_alpha", _alpha);
}

}  // namespace platform
