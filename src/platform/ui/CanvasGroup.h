#pragma once

#include "platform/core/Component.h"

namespace platform {

// An opacity applied over all of the object's UI children.
class CanvasGroup : public Component {
public:
    float Alpha() const;  // 0..1
    void SetAlpha(float alpha);

    void Fields(FieldVisitor& v) override;  // "_alpha"

private:
    float _alpha = 1;
};

}  // namespace platform
