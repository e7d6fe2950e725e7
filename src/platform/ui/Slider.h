#pragma once

#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// A bar filled to its value (a progress bar, say); the fill rectangle is what grows.
class Slider : public Component {
public:
    float Value() const;  // 0..1
    void SetValue(float value);
    RectTransform* FillRect() const { return _fillRect.Get(); }

    void Fields(FieldVisitor& v) override;  // "_value", "_fillRect"

private:
    float _value = 0;
    Ref<RectTransform> _fillRect;
};

}  // namespace platform
