#pragma once

#include <string>

#include "platform/core/Component.h"

namespace platform {

// Text on the screen UI.
class UIText : public Component {
public:
    const std::string& Text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    float FontSize() const { return _fontSize; }  // reference pixels

    void Fields(FieldVisitor& v) override;  // "_text", "_color", "_fontSize"

private:
    std::string _text;
    Color _color;
    float _fontSize = 36;
};

}  // namespace platform
