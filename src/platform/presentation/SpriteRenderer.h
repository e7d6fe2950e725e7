#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/presentation/LatePainter.h"

namespace platform {

// A flat sprite drawn in the world, tinted by its colour.
class SpriteRenderer : public Component {
public:
    const std::string& Sprite() const {
        Paint();
        return _sprite;
    }
    void SetSprite(std::string sprite) {
        Paint();
        _sprite = std::move(sprite);
    }
    Color GetColor() const {
        Paint();
        return _color;
    }
    void SetColor(const Color& color) {
        Paint();
        _color = color;
    }
    void PaintLater(LatePainter* painter) { _painter = painter; }  // null: painted as it goes

    void Fields(FieldVisitor& v) override;  // "_sprite", "_color"

private:
    void Paint() const;  // the late painter's steps taken

    std::string _sprite;
    Color _color;
    mutable LatePainter* _painter = nullptr;
};

}  // namespace platform
