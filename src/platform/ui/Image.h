#pragma once

#include <string>

#include "platform/core/Component.h"

namespace platform {

// A UI picture, or a plain coloured rectangle when it has no sprite.
class Image : public Component {
public:
    const std::string& Sprite() const { return _sprite; }
    Color GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }

    void Fields(FieldVisitor& v) override;  // "_color", "_sprite"

private:
    Color _color;
    std::string _sprite;
};

}  // namespace platform
