#pragma once

#include "platform/core/Component.h"

namespace platform {

// The root of screen UI: objects under it are laid out in reference pixels, scaled to the screen.
class Canvas : public Component {
public:
    int ReferenceWidth() const { return _referenceWidth; }
    int ReferenceHeight() const { return _referenceHeight; }

    void Fields(FieldVisitor& v) override;  // "_referenceWidth", "_referenceHeight"

private:
    int _referenceWidth = 720;
    int _referenceHeight = 1280;
};

}  // namespace platform
