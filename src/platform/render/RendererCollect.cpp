// What the scene holds, into the frame's batches: meshes, shadows, sprites, particles and
// the screen UI, each culled to the view and faded as it should be.
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIText.h"

namespace platform {

namespace {

// Flattens the scene's components into float records, one per instance, in arrays that are drawn
// instanced. A mesh record is a matrix and a colour (20 floats), a sprite adds an atlas region
// (24), a billboard takes 16 and a UI quad 12. World matrices come from a shared cache. The view
// and the see-through factors must be up to date before meshes and shadows are collected, and the
// layout before the UI. CollectMeshes empties its own lists first; the sprite, billboard and UI
// batches are just appended to, so they must start the frame empty.
constexpr float Invisible = 0.003f;  // alpha below which nothing is drawn
constexpr float OpaqueRival = 0.5f;  // a rival at this alpha or more hides what is behind it

// The order of the Append calls is the record's layout, so a field added or moved here must match
// the vertex arrays. DrawMask, for one, divides a mesh list's length by MeshInstanceFloats to
// count instances.
void Append(std::vector<float>& out, const Matrix4& m) {
    out.insert(out.end(), m.m, m.m + 16);
}

void Append(std::vector<float>& out, const Color& c) {
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

void Append(std::vector<float>& out, const AtlasRegion& r) {
    out.insert(out.end(), {r.u0, r.v0, r.u1, r.v1});
}

// The longest axis stands for the whole scale, so a sphere sized by it still covers an unevenly
// stretched mesh: axes of 1, 1 and 40 give 40.
float MaxScale(const Matrix4& m) {
    return std::max({m.Column(0).Length(), m.Column(1).Length(), m.Column(2).Length()});
}

}  // namespace

// Builds the matrix from the parents down and keeps it. A hit returns the stored matrix unchanged,
// so the cache must be emptied when objects move or _alpha changes. The returned reference
// survives later insertions, as unordered_map never moves its elements, but not a clear.
const Matrix4& Renderer::WorldMatrix(const GameObject& object) {
    const auto it = _worldCache.find(&object);
    if (it != _worldCache.end()) return it->second;
    Matrix4 m = Matrix4::TRS(object.LocalPosition(), object.LocalRotation(), object.LocalScale());
    if (const GameObject* parent = object.Parent()) m = WorldMatrix(*parent) * m;
    const Vector3 offset = _interpolation.Offset(object, _alpha);
    // Multiplied on the left, the offset is in world units, untouched by the object's rotation and
    // scale. Children get it too, through their parent's matrix.
    if (offset.LengthSqr() > 0) m = Matrix4::Translate(offset) * m;
    return _worldCache.emplace(&object, m).first->second;
}

// Tests a sphere round the matrix's origin against the six planes of the view, so the radius has
// to be measured from that origin, not from the shape's middle. It may keep something just outside
// a corner of the view.
bool Renderer::Visible(const Matrix4& world, float radius) const {
    const Vector3 c = world.Translation();
    const float r = radius * MaxScale(world);
    const float* m = _viewProjection.m;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // The fourth row of the view-projection plus or minus one of the first three gives a
            // plane whose inside is positive.
            const float a = m[3] + sign * m[axis], b = m[7] + sign * m[4 + axis];
            const float cc = m[11] + sign * m[8 + axis], d = m[15] + sign * m[12 + axis];
            const float length = std::sqrt(a * a + b * b + cc * cc);
            // The plane is not normalized, so the radius is multiplied by its length instead. With
            // length 2 and r 3, a value of -5 is kept and -7 is culled.
            if (a * c.x + b * c.y + cc * c.z + d < -r * length) return false;
        }
    return true;
}

void Renderer::CollectMeshes(const Scene& scene) {
    // Just the inner lists are emptied: the outer ones keep an entry per slot, which the loop
    // below indexes, and the memory is reused.
    for (auto& [name, kind] : _kinds) {
        for (auto& v : kind.opaque) v.clear();
        for (auto& v : kind.translucent) v.clear();
        for (auto& v : kind.focus) v.clear();
        for (auto& v : kind.rivals) v.clear();
    }
    _seeThroughBodies.clear();
    const GameObject* focus = ViewFocus();
    for (MeshRenderer* renderer : scene.FindAll<MeshRenderer>()) {
        if (!renderer->Enabled()) continue;
        const auto it = _kinds.find(renderer->Mesh());
        if (it == _kinds.end()) continue;
        MeshKind& kind = it->second;
        const GameObject& object = renderer->Owner();
        // A copy, since the box and the pose change it below. The cached matrix stays unposed for
        // the shadow, the labels and any children.
        Matrix4 world = WorldMatrix(object);
        // A cube takes the size of its object's box collider: the borders are long boxes.
        if (renderer->Mesh() == MeshLibrary::Cube)
            if (const BoxCollider* box = object.GetComponent<BoxCollider>())
                world = world * Matrix4::Translate(box->Center()) * Matrix4::Scale(box->Size());
        const Animator* animator = object.GetComponentInParent<Animator>();
        if (animator) {
            // body.Inverse() * world is the part as seen from its racer. Posing it there and going
            // back makes body, face and stars stretch as one about the racer's origin.
            const Matrix4& body = WorldMatrix(animator->Owner());
            world = body * _effects.PoseMatrix(*animator, animator->Owner(), _time) *
                    body.Inverse() * world;
        }
        const bool ofFocus = animator && focus && &animator->Owner() == focus;
        const float seeThrough = animator ? SeeThrough(&animator->Owner()) : 1.0f;
        // Tested after the box and the pose are in, so that what is culled is the shape as drawn.
        if (!Visible(world, kind.mesh->boundingRadius)) continue;
        for (size_t slot = 0; slot < kind.mesh->slots.size(); ++slot) {
            // Slots beyond the last material share it: with two materials, slots 0, 1, 2 take 0,
            // 1, 1. With none, the unsigned subtraction wraps to the largest value, and the next
            // line takes the default colour without using the index.
            const size_t materialIndex = std::min(slot, renderer->MaterialCount() - 1);
            Color color =
                renderer->MaterialCount() ? renderer->MaterialAt(materialIndex).color : Color();
            color.a *= seeThrough;
            if (color.a < Invisible) continue;
            // Three ways to be drawn: see-through off the ground goes to its owner's group to be
            // sorted, see-through on the ground to translucent, the rest to opaque. A solid rival
            // with a factor of 0.3 thus leaves the opaque list for this frame.
            if (color.a < 0.999f && !kind.mesh->liesOnGround) {
                AddSeeThrough(animator ? animator->Owner() : object, kind, slot, world, color);
            } else {
                std::vector<float>& out =
                    color.a < 0.999f ? kind.translucent[slot] : kind.opaque[slot];
                Append(out, world);
                Append(out, color);
            }
            // The mask's copies come on top of the drawn ones. The focus enters at any alpha
            // drawn, a rival from 0.5 up: a solid one at a factor of 0.65 counts as hiding the
            // focus, at 0.3 it does not. Meshes without an animator never enter.
            if (ofFocus || (animator && focus && color.a >= OpaqueRival)) {
                std::vector<float>& mask = ofFocus ? kind.focus[slot] : kind.rivals[slot];
                Append(mask, world);
                Append(mask, color);
            }
        }
    }
    // Blending needs the farther body drawn first. The stable sort keeps bodies at equal distance
    // in the order they were found.
    std::stable_sort(
        _seeThroughBodies.begin(), _seeThroughBodies.end(),
        [](const SeeThroughBody& a, const SeeThroughBody& b) { return a.distance > b.distance; });
}

// Groups by owner, then by mesh kind and slot, so that equal parts of one body share an instance
// list. The distance is the owner's, so a body's parts are sorted as one. The kind's address may
// be kept because map entries stay in place.
void Renderer::AddSeeThrough(const GameObject& owner, MeshKind& kind, size_t slot,
                             const Matrix4& world, const Color& color) {
    auto body = std::find_if(_seeThroughBodies.begin(), _seeThroughBodies.end(),
                             [&](const SeeThroughBody& b) { return b.owner == &owner; });
    if (body == _seeThroughBodies.end()) {
        const float distance = (WorldMatrix(owner).Translation() - _cameraPosition).Length();
        // The insertion may move the whole vector, so body is taken anew from its result; it is
        // taken anew for parts below.
        body = _seeThroughBodies.insert(_seeThroughBodies.end(), {&owner, distance, {}, {}});
    }
    const std::pair<MeshKind*, size_t> part(&kind, slot);
    auto it = std::find(body->parts.begin(), body->parts.end(), part);
    if (it == body->parts.end()) {
        body->parts.push_back(part);
        body->instances.emplace_back();
        it = body->parts.end() - 1;
    }
    // parts and instances run in parallel: the same index names a part and its records, so both
    // must grow together.
    std::vector<float>& out = body->instances[static_cast<size_t>(it - body->parts.begin())];
    Append(out, world);
    Append(out, color);
}

void Renderer::CollectShadows(const Scene& scene) {
    // A soft dark disc under every racer keeps it on the ground.
    const AtlasRegion* dot = _atlas.Sprite("Dot");
    for (const Animator* animator : scene.FindAll<Animator>()) {
        const Matrix4& world = WorldMatrix(animator->Owner());
        const Vector3 p = world.Translation();
        // The disc follows the racer's width: at scale 2 it is 3 units across, and around x = 10
        // its corner lies at 8.5.
        const float size = 1.5f * world.Column(0).Length();
        Matrix4 m;  // the quad's x along the world's x, its y along the world's z
        m.m[0] = size;
        m.m[5] = 0;
        m.m[6] = size;
        m.m[9] = 1;
        m.m[10] = 0;
        m.m[12] = p.x - size / 2;
        // A fixed height rather than the racer's own, so the shadow stays down when the racer
        // leaves the ground.
        m.m[13] = 0.03f;
        m.m[14] = p.z - size / 2;
        // The shadow fades with its body: a see-through rival casts a see-through shadow.
        const float alpha = RacerAlpha(animator->Owner());
        if (alpha < Invisible) continue;
        Append(_groundSprites.data, m);
        Append(_groundSprites.data, Color(0.1f, 0.15f, 0.1f, 0.28f * alpha));
        Append(_groundSprites.data, *dot);
    }
}

void Renderer::CollectSprites(const Scene& scene) {
    for (SpriteRenderer* sprite : scene.FindAll<SpriteRenderer>()) {
        if (!sprite->Enabled() || sprite->GetColor().a < Invisible) continue;
        const AtlasRegion* region = _atlas.Sprite(sprite->Sprite());
        // A name the atlas lacks gives a plain rectangle in the sprite's colour rather than
        // nothing.
        if (!region) region = &_atlas.Solid();
        const SpriteShape shape = Looks::ShapeOf(sprite->Sprite());
        const Matrix4& world = WorldMatrix(sprite->Owner());
        // The pivot is taken off before scaling, so it is a fraction of the size: width 4 with
        // pivot 0.5 runs from -2 to 2.
        const Matrix4 m = world * Matrix4::Scale({shape.width, shape.height, 1}) *
                          Matrix4::Translate({-shape.pivotX, -shape.pivotY, 0});
        // world rather than m, since m already holds the shape's size and would count it twice.
        if (!Visible(world, std::max(shape.width, shape.height))) continue;
        // Sprites lying flat at ground level are drawn with the ground, under everything.
        const Vector3 normal = world.Column(2).Normalized();
        // Facing up or down within about 26 degrees of the vertical, and less than half a unit
        // high. A flat sprite higher up stays among the world sprites.
        const bool flat = std::fabs(normal.y) > 0.9f && world.Translation().y < 0.5f;
        Batch& batch = flat ? _groundSprites : _worldSprites;
        Append(batch.data, m);
        Append(batch.data, sprite->GetColor());
        Append(batch.data, *region);
    }
    // Called last so that the glows follow the sprites in the shared batch.
    CollectGlows();
}

void Renderer::CollectGlows() {
    std::vector<EffectLooks::Glow> glows;
    _effects.Glows(_time, glows);
    for (const EffectLooks::Glow& glow : glows) {
        const SpriteRenderer* sprite = glow.object->GetComponent<SpriteRenderer>();
        if (!sprite) continue;
        const AtlasRegion* region = _atlas.Sprite(sprite->Sprite());
        if (!region) region = &_atlas.Solid();
        const SpriteShape shape = Looks::ShapeOf(sprite->Sprite());
        const Matrix4& world = WorldMatrix(*glow.object);
        // Culled by the enlarged size, as a glow may reach into view when its sprite does not.
        if (!Visible(world, std::max(shape.width, shape.height) * glow.scale)) continue;
        // A hair nearer the eye than the sprite itself, so that it is drawn over it.
        const Vector3 nearer = (_cameraPosition - world.Translation()).Normalized() * 0.05f;
        const Matrix4 m = Matrix4::Translate(nearer) * world *
                          Matrix4::Scale({shape.width * glow.scale, shape.height * glow.scale, 1}) *
                          Matrix4::Translate({-shape.pivotX, -shape.pivotY, 0});
        Append(_worldSprites.data, m);
        Append(_worldSprites.data, glow.color);
        Append(_worldSprites.data, *region);
    }
}

void Renderer::CollectParticles(const Scene& scene) {
    const AtlasRegion& dot = *_atlas.Sprite("Dot");
    const AtlasRegion& square = _atlas.Solid();
    std::vector<Particle> particles;
    for (ParticleSystem* system : scene.FindAll<ParticleSystem>()) {
        if (!system->Enabled() || !system->IsPlaying()) continue;
        // One vector serves all the systems; emptying it keeps one system's particles from being
        // added again with the next's.
        particles.clear();
        EffectLooks::Particles(*system, WorldMatrix(system->Owner()), particles);
        for (const Particle& p : particles)
            AddBillboard(_billboards, p.center, p.x, p.y, p.w, p.h, p.color,
                         p.shape == Particle::Shape::Square ? square : dot);
    }
}

void Renderer::CollectBites() {
    const AtlasRegion& dot = *_atlas.Sprite("Dot");
    std::vector<Particle> crumbs;
    _effects.Crumbs(_time, crumbs);
    // Over the racer that ate: the pop is the point, not what stands in front of it.
    for (const Particle& p : crumbs)
        AddBillboard(_topBillboards, p.center, p.x, p.y, p.w, p.h, p.color, dot);
}

void Renderer::CollectUi(const Engine& engine, int width, int height) {
    // The finger in frame pixels, for the pressed look of the button under it.
    const InputSource* source = engine.GetInputSource();
    // The checks on the source also guard the divisions below; without a usable source no button
    // looks pressed.
    const bool held = engine.Pointer().held && source && source->ScreenWidth() > 0;
    Vector2 finger;
    // From the input's screen size to the frame's: x = 100 on a 400 wide screen is 200 in a frame
    // 800 wide.
    if (held)
        finger = {engine.Pointer().position.x * width / source->ScreenWidth(),
                  engine.Pointer().position.y * height / std::max(source->ScreenHeight(), 1)};
    for (const UiLayout::Element& e : _layout.Elements()) {
        if (e.alpha < Invisible) continue;
        // The image goes in before the text of the same element, so the text lies over it. Records
        // are painted in the order they are added.
        if (const Image* image = e.object->GetComponent<Image>()) {
            if (image->Enabled()) {
                const AtlasRegion* region =
                    image->Sprite().empty() ? nullptr : _atlas.Sprite(image->Sprite());
                Color c = image->GetColor();
                // The button must sit on the image's own object; a finger over a child image does
                // not darken its parent.
                if (held && e.rect.Contains(finger) && e.object->GetComponent<Button>())
                    c = {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
                AddUiQuad(e.rect, c.WithAlpha(c.a * e.alpha), region ? *region : _atlas.Solid());
            }
        }
        if (const UIText* text = e.object->GetComponent<UIText>()) {
            const Color c = text->GetColor();
            if (text->Enabled() && !text->Text().empty())
                AddUiText(text->Text(), e.rect, text->FontSize() * e.scale,
                          c.WithAlpha(c.a * e.alpha));
        }
    }
    // After the elements, so that the callout is painted over them.
    CollectCallout(width, height);
}

void Renderer::CollectCallout(int width, int height) {
    // Big, in the sky below the top of the screen's UI and above the track, where the picture
    // holds nothing else.
    EffectLooks::ShownCallout shown;
    if (!_effects.CalloutAt(_time, shown)) return;
    // The smaller limit wins: 1080 by 1920 gives min(172.8, 237.6) = 172.8 at scale 1. The
    // rectangle below then runs from y = 288 to 633.6, around 0.24 of the height, and keeps that
    // middle as the scale changes.
    const float pixels = std::min(0.09f * height, 0.22f * width) * shown.scale;
    const ScreenRect rect{0, 0.24f * height - pixels, static_cast<float>(width), 2 * pixels};
    AddUiText(shown.text, rect, pixels, shown.color);
}

void Renderer::CollectNotice(int width, int height) {
    if (_notice.empty()) return;
    // Dark red behind light text, a line each, sized for the screen's width.
    const float pixels = std::clamp(static_cast<float>(width) / 36, 12.0f, 22.0f);
    const float lineHeight = pixels * 1.35f;
    const float margin = pixels * 0.6f;
    const float bandHeight =
        std::min(static_cast<float>(height), 2 * margin + lineHeight * _notice.size());
    AddUiQuad({0, 0, static_cast<float>(width), bandHeight}, Color(0.35f, 0.02f, 0.05f, 0.88f),
              _atlas.Solid());
    for (size_t i = 0; i < _notice.size(); ++i) {
        const float y = margin + lineHeight * i;
        // When the frame's height cuts the band, lines that no longer fit whole are left out. In a
        // band of 30 the first line ends at 23.4 and is drawn, the second would end at 39.6.
        if (y + lineHeight > bandHeight) break;
        const float textWidth = _atlas.TextWidth(_notice[i], pixels);
        // A line wider than the room is not wrapped: AddUiText shrinks it to fit.
        const float room = static_cast<float>(width) - 2 * margin;
        // Left-aligned: AddUiText centres the text in its rectangle, so the rectangle is cut to it.
        AddUiText(_notice[i], {margin, y, std::min(textWidth, room), lineHeight}, pixels,
                  Color(1, 0.93f, 0.9f, 1));
    }
}

// Keeps the centre and the rectangle's offsets from it apart, rather than world corners, so the
// quad can be turned to the camera when drawn. The 0 fills the centre up to four floats.
void Renderer::AddBillboard(Batch& batch, const Vector3& center, float x, float y, float w, float h,
                            const Color& c, const AtlasRegion& region) {
    batch.data.insert(batch.data.end(), {center.x, center.y, center.z, 0, x, y, w, h});
    Append(batch.data, c);
    Append(batch.data, region);
}

// Spans the rectangle along the camera's own right and up, as a billboard lies, and takes the box
// round its corners. When ClipBox gives false, CollectLabels drops the label.
bool Renderer::ScreenRectOf(const Vector3& center, float halfWidth, float halfHeight,
                            float rect[4]) const {
    Vector3 corners[4];
    int n = 0;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f})
            corners[n++] = center + _cameraRight * (sx * halfWidth) + _cameraUp * (sy * halfHeight);
    return _viewProjection.ClipBox(corners, n, rect);
}

// Pixels with y down from the top edge, unlike the label boxes, which are laid out with y up.
void Renderer::AddUiQuad(const ScreenRect& rect, const Color& c, const AtlasRegion& region) {
    _ui.data.insert(_ui.data.end(), {rect.x, rect.y, rect.width, rect.height});
    Append(_ui.data, c);
    Append(_ui.data, region);
}

void Renderer::AddUiText(const std::string& text, const ScreenRect& rect, float pixels,
                         const Color& c) {
    // Text wider than its rectangle is made smaller rather than cut.
    const float width = _atlas.TextWidth(text, pixels);
    // Text 300 wide at 40 pixels in a rectangle 200 wide comes down to about 26.7. The height is
    // not checked, so a low rectangle can be overrun.
    if (width > rect.width && width > 0) pixels *= rect.width / width;
    const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    const std::vector<GlyphQuad> quads = _atlas.LayOut(text, pixels);
    const float shift = std::max(1.0f, pixels * 0.04f);
    for (const Color& color : {Color(0, 0, 0, 0.3f * c.a), c}) {
        const float d = (&color == &c) ? 0 : shift;
        // Glyph quads have y up and the screen has y down, so a glyph's top edge y1 is taken from
        // cy to give the quad's upper side.
        for (const GlyphQuad& q : quads)
            AddUiQuad({cx + q.x0 + d, cy - q.y1 + d, q.x1 - q.x0, q.y1 - q.y0}, color, q.region);
    }
}

}  // namespace platform
