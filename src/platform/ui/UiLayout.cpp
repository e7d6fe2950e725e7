/*
 * Flattens the active objects under each canvas into a list of screen rectangles with their
 * opacity. Build sets the scale and walks the tree through Visit, working in reference pixels with
 * y up and storing screen pixels with y down. Parents come before their children in the list, and
 * ButtonAt searches it backwards so that later elements win. The list is a snapshot: changes to
 * the scene show only after the next Build.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace platform {

// All four edges count as inside, so a point on an edge shared by two rectangles is in both.
bool ScreenRect::Contains(const Vector2& p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
}

void UiLayout::Build(const Scene& scene, int screenWidth, int screenHeight) {
    _elements.clear();
    _screenHeight = static_cast<float>(screenHeight);
    for (GameObject* root : scene.Roots()) {
        if (!root->ActiveInHierarchy()) continue;
        const Canvas* canvas = root->GetComponent<Canvas>();
        if (!canvas) continue;
        const float refW = static_cast<float>(canvas->ReferenceWidth());
        const float refH = static_cast<float>(canvas->ReferenceHeight());
        // The smaller ratio makes the whole reference area fit. For a 720 by 1280 canvas on a 1440
        // by 1280 screen the scale is min(2, 1) = 1, and the screen box is 1440 by 1280.
        _scale = std::min(screenWidth / refW, screenHeight / refH);
        _referenceWidth = refW;
        _referenceHeight = refH;
        // The whole screen, in reference pixels: a wider screen gives the canvas more width.
        const Box screen{0, 0, screenWidth / _scale, screenHeight / _scale};
        for (GameObject* child : root->Children()) Visit(*child, screen, 1);
    }
}

void UiLayout::Visit(GameObject& object, const Box& parent, float alpha) {
    // Returning here skips the whole subtree. ActiveSelf is enough because every ancestor was
    // checked on the way down.
    if (!object.ActiveSelf()) return;
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25. alpha is a copy, so siblings are not
    // affected.
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>()) alpha *= group->Alpha();
    // An object without a RectTransform keeps its parent's box and passes it on to its children.
    Box box = parent;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    // A panel as large as the whole reference screen is a full-screen panel: it fills its
    // parent on any shape of window, so the end screens always cover the view.
    const bool fullScreen =
        rect && rect->Width() == _referenceWidth && rect->Height() == _referenceHeight;
    if (rect && !fullScreen) {
        float width = rect->Width();
        // A slider's fill grows with its value from the slider's left.
        if (const GameObject* up = object.Parent())
            if (const Slider* slider = up->GetComponent<Slider>())
                if (slider->FillRect() == rect) width *= slider->Value();
        const Vector2 anchor = rect->Anchor(), pivot = rect->Pivot();
        const Vector2 offset = rect->AnchoredPosition();
        // The anchor picks a point in the parent, the offset moves it, and the pivot decides which
        // point of the rectangle lands there. With parent 720 by 1280, anchor and pivot (0, 1),
        // offset (10, -10) and size 100 by 50, the point is (10, 1270) and the box starts at (10,
        // 1220).
        const float px = parent.x + anchor.x * parent.width + offset.x;
        const float py = parent.y + anchor.y * parent.height + offset.y;
        box = {px - pivot.x * width, py - pivot.y * rect->Height(), width, rect->Height()};
    }
    Element e;
    e.object = &object;
    e.rect.x = box.x * _scale;
    // Flips y by measuring from the box's top edge: at scale 1 on a screen 1280 high, a box at
    // 1220 with height 50 gets y = 10.
    e.rect.y = _screenHeight - (box.y + box.height) * _scale;
    e.rect.width = box.width * _scale;
    e.rect.height = box.height * _scale;
    e.alpha = alpha;
    e.scale = _scale;
    _elements.push_back(e);
    for (GameObject* child : object.Children()) Visit(*child, box, alpha);
}

// Gives null for objects the last Build did not reach, such as inactive ones. The pointer leads
// into _elements, so it must not be kept past the next Build.
const UiLayout::Element* UiLayout::Find(const GameObject& object) const {
    for (const Element& e : _elements)
        if (e.object == &object) return &e;
    return nullptr;
}

Button* UiLayout::ButtonAt(const Vector2& point) const {
    for (auto it = _elements.rbegin(); it != _elements.rend(); ++it) {
        // Elements that are too faint, have no button or have a disabled one do not block the
        // point; the search goes on to what lies beneath.
        if (it->alpha < VisibleAlpha || !it->rect.Contains(point)) continue;
        if (Button* button = it->object->GetComponent<Button>())
            if (button->Enabled()) return button;
    }
    return nullptr;
}

}  // namespace platform
