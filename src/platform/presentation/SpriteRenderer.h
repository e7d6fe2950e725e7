#pragma once

#include <string>

#include "platform/core/Component.h"

namespace platform {

// A flat sprite drawn in the world, tinted by its colour.
class SpriteRenderer : public Component {
public:
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    Color GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }

    void Fields(FieldVisitor& v) override;  // "_sprite", "_color"

private:
    std::string _sprite;
    Color _color;
};

}  // namespace platform
