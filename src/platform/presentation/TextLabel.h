#pragma once

#include <string>

#include "platform/core/Component.h"

namespace platform {

// Text drawn in the world (a racer's name over its head, say).
class TextLabel : public Component {
public:
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    float Size() const { return _size; }

    void Fields(FieldVisitor& v) override;  // "_text", "_color", "_size"

private:
    std::string _text;
    Color _color;
    float _size = 1;
};

}  // namespace platform
