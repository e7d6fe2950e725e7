#pragma once

#include "platform/core/Component.h"

namespace platform {

// A UI rectangle placed relative to an anchor point inside its parent rectangle.
class RectTransform : public Component {
public:
    Vector2 Anchor() const { return _anchor; }  // 0..1 of the parent, from its bottom left, y up
    Vector2 AnchoredPosition() const { return _anchoredPosition; }  // pixels from the anchor
    void SetAnchoredPosition(const Vector2& position) { _anchoredPosition = position; }
    float Width() const { return _width; }
    float Height() const { return _height; }
    void SetWidth(float width) { _width = width; }
    void SetHeight(float height) { _height = height; }
    Vector2 Pivot() const { return _pivot; }  // 0..1 of its own size

    void Fields(FieldVisitor& v) override;  // "_anchor", "_anchoredPosition", "_width", ...

private:
    Vector2 _anchor{0.5f, 0.5f};
    Vector2 _anchoredPosition;
    float _width = 100;
    float _height = 100;
    Vector2 _pivot{0.5f, 0.5f};
};

}  // namespace platform
