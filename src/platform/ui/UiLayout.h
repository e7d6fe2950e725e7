#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Button;
class GameObject;
class RectTransform;
class Scene;

// A rectangle on the screen in pixels, from the top left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;

    bool Contains(const Vector2& p) const;
};

// Where the scene's screen UI lands on a screen of a given size: every active object under a
// canvas with its rectangle and its opacity (its canvas groups multiplied), in drawing order,
// parents before children. The canvas's reference size is scaled to fit the screen, its
// anchors from the bottom left with y up, as the scene lays them out.
class UiLayout {
public:
    struct Element {
        GameObject* object;
        ScreenRect rect;
        float alpha;
        float scale;  // screen pixels per reference pixel
    };

    void Build(const Scene& scene, int screenWidth, int screenHeight);
    const std::vector<Element>& Elements() const { return _elements; }
    const Element* Find(const GameObject& object) const;
    Button* ButtonAt(const Vector2& point) const;  // the topmost visible button there, or null

    static constexpr float VisibleAlpha = 0.5f;  // a button fainter than this takes no taps

private:
    struct Box {
        float x, y, width, height;  // reference pixels, y up from the bottom left
    };

    void Visit(GameObject& object, const Box& parent, float alpha);

    std::vector<Element> _elements;
    float _scale = 1;
    float _screenHeight = 0;
    float _referenceWidth = 0, _referenceHeight = 0;
};

}  // namespace platform
