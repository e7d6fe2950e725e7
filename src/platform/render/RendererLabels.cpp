// The frame's name labels: each over its owner and faded with its racer, laid out so that every
// label drawn lies whole inside the screen and apart from the others, from the screen's own
// texts and from the player's racer. Each rule fades a label over a margin as it nears what it
// must keep off rather than cutting it, and the fades are eased over the frames drawn one after
// another: a name comes and goes over several frames as the racers move.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/TextLabel.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UIText.h"

namespace platform {

namespace {

constexpr float Invisible = 0.003f;  // alpha below which nothing is drawn
constexpr float RoomHeights = 0.8f;  // the margin a label fades over, in its own heights
constexpr float NearerWins = 0.5f;   // units nearer the camera for a label to win a place outright
constexpr float Present = 0.1f;      // alpha from which a label keeps the others off its place
constexpr double FadeInRate = 4;     // the most a layout's fade grows, per second
constexpr double FadeOutRate = 8;    // and shrinks: a name makes way faster than it returns
constexpr double EaseGap = 0.2;      // seconds between drawings beyond which nothing is eased

// A rectangle on the screen in pixels, y up: x0, y0, x1, y1.
struct Box {
    float v[4];
};

struct Placed {
    const TextLabel* label;
    Vector3 position;  // where the letters are centred, moved in from the screen's edge
    float size, distance;
    bool focus;
    Box box;
    float unitsPerPixel;  // across the screen, where it stands
    float alpha;          // its own, with its racer's
    float room;           // the margin it fades over, in pixels
    float fade;           // what the layout leaves of it
};

// How far apart two boxes lie: positive with a gap between them, negative where they overlap.
float Separation(const Box& a, const Box& b) {
    return std::max({b.v[0] - a.v[2], a.v[0] - b.v[2], b.v[1] - a.v[3], a.v[1] - b.v[3]});
}

// Moves a placed label along one of the screen's axes, in pixels, and its letters with it.
void MoveAlong(Placed& p, int axis, float pixels, const Vector3& direction) {
    p.box.v[axis] += pixels;
    p.box.v[axis + 2] += pixels;
    p.position = p.position + direction * (pixels * p.unitsPerPixel);
}

void MoveAcross(Placed& p, float pixels, const Vector3& right) {
    MoveAlong(p, 0, pixels, right);
}

// A name by the screen's side is moved in, by up to half its width, to show whole with room to
// spare.
void MoveIn(Placed& p, float width, const Vector3& right) {
    const float half = (p.box.v[2] - p.box.v[0]) / 2;
    const float inward =
        std::max(0.0f, p.room - p.box.v[0]) - std::max(0.0f, p.box.v[2] - (width - p.room));
    MoveAcross(p, std::clamp(inward, -half, half), right);
}

Box Union(const Box& a, const Box& b) {
    return {{std::min(a.v[0], b.v[0]), std::min(a.v[1], b.v[1]), std::max(a.v[2], b.v[2]),
             std::max(a.v[3], b.v[3])}};
}

}  // namespace

void Renderer::CollectLabels(const Scene& scene) {
    _labels.clear();
    const float width = static_cast<float>(_width), height = static_cast<float>(_height);
    const auto toPixels = [&](const float* clip) {
        return Box{{(clip[0] + 1) / 2 * width, (clip[1] + 1) / 2 * height,
                    (clip[2] + 1) / 2 * width, (clip[3] + 1) / 2 * height}};
    };
    const GameObject* focus = ViewFocus();
    std::vector<Placed> placed;
    for (TextLabel* label : scene.FindAll<TextLabel>()) {
        if (!label->Enabled() || label->Text().empty()) continue;
        if (_effects.IsLit(label->Owner())) continue;  // its callout says it instead
        const Matrix4& world = WorldMatrix(label->Owner());
        // Labels grow more slowly than their racer: names stay names, not banners.
        const float grown = label->Size() * std::sqrt(world.Column(1).Length());
        // Nor banners up close: a label near the camera is kept to a name's height on screen.
        const float size =
            std::min(grown, 0.05f * (world.Translation() - _cameraPosition).Length());
        if (!Visible(world, size * 4)) continue;
        // A racer's name fades as its racer does; the player's own is not see-through with it.
        const Animator* racer = label->Owner().GetComponentInParent<Animator>();
        const bool ofFocus = racer && &racer->Owner() == focus;
        float alpha = label->GetColor().a;
        if (racer) alpha *= ofFocus ? BodyAlpha(racer->Owner()) : RacerAlpha(racer->Owner());
        Placed p{label, world.Translation(), size, 0, ofFocus, {}, 0, alpha, 0, 1};
        p.distance = (p.position - _cameraPosition).Length();
        const float halfWidth = _atlas.TextWidth(label->Text(), size) / 2;
        float clip[4];
        if (!ScreenRectOf(p.position + _cameraUp * (size * 0.35f), halfWidth, size * 0.6f, clip))
            continue;
        p.box = toPixels(clip);
        p.room = RoomHeights * (p.box.v[3] - p.box.v[1]);
        const float boxWidth = p.box.v[2] - p.box.v[0];
        p.unitsPerPixel = boxWidth > 0 ? 2 * halfWidth / boxWidth : 0;
        if (p.focus) MoveIn(p, width, _cameraRight);
        placed.push_back(p);
    }
    // The player's own name first, then the nearer before the farther.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.focus != b.focus ? a.focus : a.distance < b.distance;
    });
    // The screen's own texts ("leader" under the progress bar), with clear room round them.
    std::vector<Box> screenTexts;
    for (const UiLayout::Element& e : _layout.Elements()) {
        const UIText* text = e.object->GetComponent<UIText>();
        if (!text || !text->Enabled() || text->Text().empty() || e.alpha < Invisible) continue;
        const float pixels = text->FontSize() * e.scale;
        const float w = std::min(_atlas.TextWidth(text->Text(), pixels), e.rect.width);
        const float cx = e.rect.x + e.rect.width / 2, cy = height - (e.rect.y + e.rect.height / 2);
        const float halfWidth = w / 2 + pixels * 0.5f, halfHeight = pixels * 1.5f;
        screenTexts.push_back({{cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight}});
    }
    // The player's racer, up to its own name over the crown: no other name lies across it.
    bool haveFocus = _haveFocusBox;
    Box focusBox = toPixels(_focusBox);
    for (const Placed& p : placed) {
        if (!p.focus) continue;
        focusBox = haveFocus ? Union(focusBox, p.box) : p.box;
        haveFocus = true;
    }
    const auto apart = [](float separation, float room) {
        return room > 0 ? Clamp01(separation / room) : (separation > 0 ? 1.0f : 0.0f);
    };
    // A rival's name over the player's racer, or by its own name, is moved aside, by up to
    // half its width and never past its own racer's middle, to keep room from them.
    for (Placed& p : placed) {
        if (p.focus || !haveFocus) continue;
        const Box& b = p.box;
        const float across = (b.v[0] + b.v[2] - focusBox.v[0] - focusBox.v[2]) / 2;
        const float beside = std::max(focusBox.v[0] - b.v[2], b.v[0] - focusBox.v[2]);
        const float above = std::max(focusBox.v[1] - b.v[3], b.v[1] - focusBox.v[3]);
        const float level = p.room > 0 ? Clamp01(1 - above / p.room) : 0;
        const float wanted = std::max(0.0f, p.room - beside);
        const float most = std::min((b.v[2] - b.v[0]) / 2, std::fabs(across));
        MoveAcross(p, (across < 0 ? -1 : 1) * std::min(wanted, most) * level, _cameraRight);
    }
    for (Placed& p : placed)
        if (!p.focus) MoveIn(p, width, _cameraRight);
    for (Placed& p : placed) {
        const Box& b = p.box;
        p.fade = apart(std::min({b.v[0], width - b.v[2], b.v[1], height - b.v[3]}), p.room);
        for (const Box& t : screenTexts) p.fade = std::min(p.fade, apart(Separation(b, t), p.room));
        if (!p.focus && haveFocus)
            p.fade = std::min(p.fade, apart(Separation(b, focusBox), p.room));
    }
    // Two names near each other: the farther one gives way as they close in, and the nearer
    // too while their distances are alike, so that neither jumps when they change places; by
    // the time they would touch, the farther is gone. A name all but faded keeps no place.
    std::vector<float> present(placed.size());
    for (size_t i = 0; i < placed.size(); ++i)
        present[i] = Clamp01(placed[i].alpha * placed[i].fade / Present);
    std::vector<float> fades(placed.size());
    for (size_t i = 0; i < placed.size(); ++i) fades[i] = placed[i].fade;
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed &a = placed[i], &b = placed[j];
            const float gap = Separation(a.box, b.box) / std::max(a.room, b.room);
            // The player's own name always wins.
            const float lead = a.focus ? 0 : (b.distance - a.distance) / NearerWins;
            if (!a.focus)
                fades[i] = std::min(fades[i], std::max(Clamp01(gap + lead), 1 - present[j]));
            fades[j] = std::min(fades[j], std::max(Clamp01(gap), 1 - present[i]));
        }
    // The layout's fades are eased over time while frames are drawn one after another, so that
    // a name that crosses its margin in a frame or two still fades; a frame drawn on its own (a
    // screenshot, a second drawing of one moment) shows the layout as it is. Whatever the
    // easing, a name drawn lies whole inside the screen and off every name before it.
    const double since = _time - _labelsTime;
    const bool ease = &scene == _labelsScene && since > 0 && since <= EaseGap;
    std::unordered_map<const GameObject*, float> eased;
    for (size_t i = 0; i < placed.size(); ++i) {
        Placed& p = placed[i];
        const GameObject* owner = &p.label->Owner();
        float fade = fades[i];
        if (ease) {
            const auto before = _labelFades.find(owner);
            const float from = before == _labelFades.end() ? 0.0f : before->second;
            const double rate = fade < from ? FadeOutRate : FadeInRate;
            fade = MoveTowards(from, fade, static_cast<float>(rate * since));
        }
        // Still fading out as it runs into a name before it, a name is held beside that one;
        // as it reaches the screen's edge, inside the screen.
        for (size_t k = 0; k < i && fade > 0; ++k) {
            const Box& other = placed[k].box;
            if (_labels[k].alpha < Present || Separation(p.box, other) >= 0) continue;
            const bool right = p.box.v[0] + p.box.v[2] > other.v[0] + other.v[2];
            MoveAcross(p, right ? other.v[2] - p.box.v[0] : other.v[0] - p.box.v[2], _cameraRight);
        }
        if (fade > 0) {
            MoveAlong(p, 0, std::max(0.0f, -p.box.v[0]) - std::max(0.0f, p.box.v[2] - width),
                      _cameraRight);
            MoveAlong(p, 1, std::max(0.0f, -p.box.v[1]) - std::max(0.0f, p.box.v[3] - height),
                      _cameraUp);
        }
        const Box& b = p.box;
        if (b.v[0] < 0 || b.v[1] < 0 || b.v[2] > width || b.v[3] > height) fade = 0;
        for (size_t k = 0; k < i && fade > 0; ++k)
            if (_labels[k].alpha >= Present && Separation(b, placed[k].box) < 0) fade = 0;
        eased[owner] = fade;
        Color color = p.label->GetColor();
        color.a = p.alpha * fade;
        if (color.a < Invisible) color.a = 0;
        _labels.push_back({owner, b.v[0], height - b.v[3], b.v[2], height - b.v[1], color.a, fade});
        if (color.a == 0) continue;
        // The player's own name is never hidden behind a gate: it is drawn over everything.
        Batch& batch = p.focus ? _topBillboards : _billboards;
        const std::vector<GlyphQuad> quads = _atlas.LayOut(p.label->Text(), p.size);
        // A faint shadow under the letters keeps them readable over the bright track.
        const float shift = p.size * 0.05f;
        const Color shadow(0, 0, 0, 0.45f * color.a);
        for (const GlyphQuad& q : quads)
            AddBillboard(batch, p.position, q.x0 + shift, q.y0 - shift, q.x1 - q.x0, q.y1 - q.y0,
                         shadow, q.region);
        for (const GlyphQuad& q : quads)
            AddBillboard(batch, p.position, q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0, color, q.region);
    }
    _labelFades.swap(eased);
    _labelsScene = &scene;
    _labelsTime = _time;
}

}  // namespace platform
