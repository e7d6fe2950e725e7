#include "platform/ui/Slider.h"

#include "platform/core/GameObject.h"

namespace platform {

// A scene file may hold any number; reading clamps so the bar never overfills.
float Slider::Value() const {
    return Clamp01(_value);
}

void Slider::SetValue(float value) {
    _value = Clamp01(value);
}

void Slider::Fields(FieldVisitor& v) {
    Field(v, "_value", _value);
    Field(v, "_fillRect", _fillRect);
}

}  // namespace platform
