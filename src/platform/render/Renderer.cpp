#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/render/Shaders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIText.h"

namespace platform {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Invisible = 0.003f;  // alpha below which nothing is drawn
constexpr float FogStart = 70, FogEnd = 260;
constexpr int MeshInstanceFloats = 20, SpriteInstanceFloats = 24;
constexpr int BillboardInstanceFloats = 16, UiInstanceFloats = 12;
constexpr float OpaqueRival = 0.5f;      // a rival at this alpha or more hides what is behind it
constexpr float SeeThroughAlpha = 0.3f;  // a rival in front of the player's racer
constexpr float BiteSeconds = 0.45f, SquashSeconds = 0.3f, ShakeSeconds = 0.4f;

void Append(std::vector<float>& out, const Matrix4& m) {
    out.insert(out.end(), m.m, m.m + 16);
}

void Append(std::vector<float>& out, const Color& c) {
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

void Append(std::vector<float>& out, const AtlasRegion& r) {
    out.insert(out.end(), {r.u0, r.v0, r.u1, r.v1});
}

float MaxScale(const Matrix4& m) {
    return std::max({m.Column(0).Length(), m.Column(1).Length(), m.Column(2).Length()});
}

// A repeatable number in [0, 1) for particle i of an effect.
float Hash(uint64_t seed, int i, int salt) {
    uint64_t x = seed ^ (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^
                 (static_cast<uint64_t>(salt) * 0xC2B2AE3D27D4EB4Full);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

float Range(uint64_t seed, int i, int salt, float lo, float hi) {
    return lo + (hi - lo) * Hash(seed, i, salt);
}

// A sprite's size in world units at scale 1, and the point of it that sits on its object.
struct SpriteShape {
    float width = 1, height = 1;
    float pivotX = 0.5f, pivotY = 0.5f;
};

SpriteShape ShapeOf(const std::string& sprite) {
    if (sprite == "Arc") return {16, 8.5f, 0.5f, 0};          // an arch over the whole track
    if (sprite == "Circle") return {1.7f, 1.7f, 0.5f, 0.5f};  // a ring round its food item
    if (sprite == "WarningCircle") return {1.7f, 1.7f, 0.5f, 0.5f};
    return {};
}

}  // namespace

Renderer::Renderer() {
    _meshProgram = MakeProgram(MeshVertexShader, MeshFragmentShader.c_str());
    _maskProgram = MakeProgram(MeshVertexShader, MaskFragmentShader);
    _spriteProgram = MakeProgram(SpriteVertexShader.c_str(), DistanceFragmentShader);
    _billboardProgram = MakeProgram(BillboardVertexShader.c_str(), DistanceFragmentShader);
    _uiProgram = MakeProgram(UiVertexShader, DistanceFragmentShader);
    _atlasTexture = _device.CreateAlphaTexture(Atlas::Size, Atlas::Size, _atlas.Pixels().data());
    for (const auto& [name, mesh] : _library.All()) {
        MeshKind kind{&mesh, _device.CreateMeshArrays(mesh, 5), {}, {}, {}, {}};
        kind.opaque.resize(mesh.slots.size());
        kind.translucent.resize(mesh.slots.size());
        kind.focus.resize(mesh.slots.size());
        kind.rivals.resize(mesh.slots.size());
        _kinds.emplace(name, std::move(kind));
    }
    _groundSprites.arrays = _device.CreateQuadArrays(6);
    _worldSprites.arrays = _device.CreateQuadArrays(6);
    _billboards.arrays = _device.CreateQuadArrays(4);
    _topBillboards.arrays = _device.CreateQuadArrays(4);
    _ui.arrays = _device.CreateQuadArrays(3);
}

void Renderer::Observe(const Engine& engine) {
    const Scene* scene = engine.ActiveScene();
    if (!scene) return;
    _interpolation.Observe(*scene, engine.PhysicsStepCount());
    _observedScene = scene;
    _observedTime = engine.Time();
    _bites.erase(
        std::remove_if(_bites.begin(), _bites.end(),
                       [&](const Bite& b) { return _observedTime - b.time > BiteSeconds; }),
        _bites.end());
}

void Renderer::SceneLoaded() {
    _biteTimes.clear();
    _bites.clear();
    _shakeTime = -1;
}

void Renderer::Burst(const Vector3& position, const Color& color, float size) {
    _bites.push_back({position, color, size, _observedTime, Random::PresentationBits()});
}

void Renderer::Squash(const GameObject& body) {
    _biteTimes[&body] = _observedTime;
}

void Renderer::Shake() {
    _shakeTime = _observedTime;
}

Vector3 Renderer::ShakeOffset(float scale) const {
    // A short shudder of the view when the player's racer bumps: drawing only, the camera's
    // own place is the game's.
    if (_shakeTime < 0) return Vector3::Zero();
    const float t = static_cast<float>(_time - _shakeTime);
    if (t < 0 || t > ShakeSeconds) return Vector3::Zero();
    const float amount = 0.16f * scale * (1 - t / ShakeSeconds) * (1 - t / ShakeSeconds);
    return _cameraRight * (amount * std::sin(t * 71)) +
           _cameraUp * (0.7f * amount * std::sin(t * 53 + 1.3f));
}

const Matrix4& Renderer::WorldMatrix(const GameObject& object) {
    const auto it = _worldCache.find(&object);
    if (it != _worldCache.end()) return it->second;
    Matrix4 m = Matrix4::TRS(object.LocalPosition(), object.LocalRotation(), object.LocalScale());
    if (const GameObject* parent = object.Parent()) m = WorldMatrix(*parent) * m;
    const Vector3 offset = _interpolation.Offset(object, _alpha);
    if (offset.LengthSqr() > 0) m = Matrix4::Translate(offset) * m;
    return _worldCache.emplace(&object, m).first->second;
}

Matrix4 Renderer::AnimationMatrix(const Animator& animator, const GameObject& body) const {
    const std::string& state = animator.CurrentState();
    const float t = static_cast<float>(_time - animator.StateTime());
    const float now = static_cast<float>(_time);
    if (state == "Jump") {
        // A hop with a squash on take-off and landing.
        const float u = Clamp01(t / 0.7f);
        const float height = 1.8f * 4 * u * (1 - u);
        const float squash = 1 - 0.18f * std::sin(u * Pi * 2) * (1 - u);
        return Matrix4::Translate({0, height, 0}) *
               Matrix4::Scale({1 / std::sqrt(squash), squash, 1 / std::sqrt(squash)});
    }
    if (state == "Roll") {
        // Tumbling forward about the middle of the body.
        const float angle = t * 540;
        return Matrix4::Translate({0, 1, 0}) * Matrix4::Rotate(Quaternion::Euler(angle, 0, 0)) *
               Matrix4::Translate({0, -1, 0});
    }
    Matrix4 squash;
    const auto bite = _biteTimes.find(&body);
    if (bite != _biteTimes.end() && _time - bite->second < SquashSeconds) {
        // Stretched up at once, then a squash that settles back.
        const float u = static_cast<float>((_time - bite->second) / SquashSeconds);
        const float y = 1 + 0.2f * std::sin(u * Pi * 2) * (1 - u);
        squash = Matrix4::Scale({1 / std::sqrt(y), y, 1 / std::sqrt(y)});
    }
    if (state == "Bump") {
        // Knocked back: a backward tilt that wobbles out.
        const float wobble = std::exp(-3 * t) * std::cos(t * 22);
        return Matrix4::Rotate(Quaternion::Euler(-22 * wobble, 0, 6 * std::sin(t * 31))) *
               Matrix4::Scale({1 + 0.08f * wobble, 1 - 0.1f * wobble, 1 + 0.08f * wobble}) * squash;
    }
    // Running: a bob and a waddle that grow with speed.
    float speed = 0;
    if (const RigidBody* rb = body.GetComponent<RigidBody>()) speed = rb->Velocity().Length();
    const float amount = Clamp01(speed / 4);
    const float bob = 0.1f * amount * std::fabs(std::sin(now * 11));
    return Matrix4::Translate({0, bob, 0}) *
           Matrix4::Rotate(Quaternion::Euler(0, 0, 5 * amount * std::sin(now * 11))) * squash;
}

bool Renderer::Visible(const Matrix4& world, float radius) const {
    const Vector3 c = world.Translation();
    const float r = radius * MaxScale(world);
    const float* m = _viewProjection.m;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const float a = m[3] + sign * m[axis], b = m[7] + sign * m[4 + axis];
            const float cc = m[11] + sign * m[8 + axis], d = m[15] + sign * m[12 + axis];
            const float length = std::sqrt(a * a + b * b + cc * cc);
            if (a * c.x + b * c.y + cc * c.z + d < -r * length) return false;
        }
    return true;
}

bool Renderer::ScreenBox(const GameObject& body, float box[4]) const {
    // The racer's upright capsule, one unit wide and two high at scale 1, on screen.
    const Vector3 base = body.Position();
    const float s = body.LocalScale().z;
    box[0] = box[1] = 1e9f;
    box[2] = box[3] = -1e9f;
    const float* m = _viewProjection.m;
    for (const float dx : {-0.5f, 0.5f})
        for (const float dy : {0.0f, 2.0f})
            for (const float dz : {-0.5f, 0.5f}) {
                const Vector3 p = base + Vector3(dx, dy, dz) * s;
                const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
                if (w <= 0.01f) return false;
                const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
                const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return true;
}

void Renderer::UpdateSeeThrough(const Scene& scene) {
    // A rival between the camera and the player's racer is drawn see-through, more so the more
    // of the player's racer (with a margin round it) it covers on screen: a pure function of
    // the frame, so every drawing of one frame looks the same.
    _seeThrough.clear();
    _haveFocusBox = false;
    const std::vector<Camera*> cameras = scene.FindAll<Camera>();
    const GameObject* focus = cameras.empty() ? nullptr : cameras.front()->Focus();
    if (!focus) return;
    float f[4];
    if (!ScreenBox(*focus, f)) return;
    std::copy(f, f + 4, _focusBox);
    _haveFocusBox = true;
    const float marginX = 0.35f * (f[2] - f[0]), marginY = 0.2f * (f[3] - f[1]);
    const float wide[4] = {f[0] - marginX, f[1] - marginY, f[2] + marginX, f[3] + marginY};
    const float area = (wide[2] - wide[0]) * (wide[3] - wide[1]);
    const float focusDistance = (focus->Position() - _cameraPosition).Length();
    for (const Animator* animator : scene.FindAll<Animator>()) {
        const GameObject& racer = animator->Owner();
        if (&racer == focus) continue;
        float r[4];
        if ((racer.Position() - _cameraPosition).Length() >= focusDistance || !ScreenBox(racer, r))
            continue;
        const float w = std::min(r[2], wide[2]) - std::max(r[0], wide[0]);
        const float h = std::min(r[3], wide[3]) - std::max(r[1], wide[1]);
        if (w <= 0 || h <= 0 || area <= 0) continue;
        const float covered = Clamp01(w * h / area / 0.12f);
        _seeThrough[&racer] = 1 - (1 - SeeThroughAlpha) * covered;
    }
}

float Renderer::SeeThrough(const GameObject* racer) const {
    const auto it = racer ? _seeThrough.find(racer) : _seeThrough.end();
    return it == _seeThrough.end() ? 1.0f : it->second;
}

void Renderer::CollectMeshes(const Scene& scene) {
    for (auto& [name, kind] : _kinds) {
        for (auto& v : kind.opaque) v.clear();
        for (auto& v : kind.translucent) v.clear();
        for (auto& v : kind.focus) v.clear();
        for (auto& v : kind.rivals) v.clear();
    }
    const std::vector<Camera*> cameras = scene.FindAll<Camera>();
    const GameObject* focus = cameras.empty() ? nullptr : cameras.front()->Focus();
    for (MeshRenderer* renderer : scene.FindAll<MeshRenderer>()) {
        if (!renderer->Enabled()) continue;
        const auto it = _kinds.find(renderer->Mesh());
        if (it == _kinds.end()) continue;
        MeshKind& kind = it->second;
        const GameObject& object = renderer->Owner();
        Matrix4 world = WorldMatrix(object);
        // A cube takes the size of its object's box collider: the borders are long boxes.
        if (renderer->Mesh() == "Cube")
            if (const BoxCollider* box = object.GetComponent<BoxCollider>())
                world = world * Matrix4::Translate(box->Center()) * Matrix4::Scale(box->Size());
        const Animator* animator = object.GetComponentInParent<Animator>();
        if (animator) {
            const Matrix4& body = WorldMatrix(animator->Owner());
            world = body * AnimationMatrix(*animator, animator->Owner()) * body.Inverse() * world;
        }
        const bool ofFocus = animator && focus && &animator->Owner() == focus;
        const float seeThrough = animator ? SeeThrough(&animator->Owner()) : 1.0f;
        if (!Visible(world, kind.mesh->boundingRadius)) continue;
        for (size_t slot = 0; slot < kind.mesh->slots.size(); ++slot) {
            const size_t materialIndex = std::min(slot, renderer->MaterialCount() - 1);
            Color color =
                renderer->MaterialCount() ? renderer->MaterialAt(materialIndex).color : Color();
            color.a *= seeThrough;
            if (color.a < Invisible) continue;
            std::vector<float>& out = color.a < 0.999f ? kind.translucent[slot] : kind.opaque[slot];
            Append(out, world);
            Append(out, color);
            if (ofFocus || (animator && focus && color.a >= OpaqueRival)) {
                std::vector<float>& mask = ofFocus ? kind.focus[slot] : kind.rivals[slot];
                Append(mask, world);
                Append(mask, color);
            }
        }
    }
}

void Renderer::CollectShadows(const Scene& scene) {
    // A soft dark disc under every racer keeps it on the ground.
    const AtlasRegion* dot = _atlas.Sprite("Dot");
    for (const Animator* animator : scene.FindAll<Animator>()) {
        const Matrix4& world = WorldMatrix(animator->Owner());
        const Vector3 p = world.Translation();
        const float size = 1.5f * world.Column(0).Length();
        Matrix4 m;  // the quad's x along the world's x, its y along the world's z
        m.m[0] = size;
        m.m[5] = 0;
        m.m[6] = size;
        m.m[9] = 1;
        m.m[10] = 0;
        m.m[12] = p.x - size / 2;
        m.m[13] = 0.03f;
        m.m[14] = p.z - size / 2;
        // The shadow fades with its body: a see-through rival casts a see-through shadow.
        float alpha = 1;
        if (const MeshRenderer* body = animator->Owner().GetComponentInChildren<MeshRenderer>())
            if (body->MaterialCount()) alpha = body->MaterialAt(0).color.a;
        alpha *= SeeThrough(&animator->Owner());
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
        if (!region) region = &_atlas.Solid();
        const SpriteShape shape = ShapeOf(sprite->Sprite());
        const Matrix4& world = WorldMatrix(sprite->Owner());
        const Matrix4 m = world * Matrix4::Scale({shape.width, shape.height, 1}) *
                          Matrix4::Translate({-shape.pivotX, -shape.pivotY, 0});
        if (!Visible(world, std::max(shape.width, shape.height))) continue;
        // Sprites lying flat at ground level are drawn with the ground, under everything.
        const Vector3 normal = world.Column(2).Normalized();
        const bool flat = std::fabs(normal.y) > 0.9f && world.Translation().y < 0.5f;
        Batch& batch = flat ? _groundSprites : _worldSprites;
        Append(batch.data, m);
        Append(batch.data, sprite->GetColor());
        Append(batch.data, *region);
    }
}

void Renderer::AddBillboard(Batch& batch, const Vector3& center, float x, float y, float w, float h,
                            const Color& c, const AtlasRegion& region) {
    batch.data.insert(batch.data.end(), {center.x, center.y, center.z, 0, x, y, w, h});
    Append(batch.data, c);
    Append(batch.data, region);
}

bool Renderer::ScreenRectOf(const Vector3& center, float halfWidth, float halfHeight,
                            float rect[4]) const {
    rect[0] = rect[1] = 1e9f;
    rect[2] = rect[3] = -1e9f;
    const float* m = _viewProjection.m;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
            const Vector3 p =
                center + _cameraRight * (sx * halfWidth) + _cameraUp * (sy * halfHeight);
            const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            if (w <= 0.01f) return false;
            const float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
            const float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
            rect[0] = std::min(rect[0], x);
            rect[1] = std::min(rect[1], y);
            rect[2] = std::max(rect[2], x);
            rect[3] = std::max(rect[3], y);
        }
    return true;
}

void Renderer::CollectLabels(const Scene& scene) {
    struct Placed {
        const TextLabel* label;
        Vector3 position;
        float size;
        float distance;
        bool focus;
        float rect[4];
    };
    const std::vector<Camera*> cameras = scene.FindAll<Camera>();
    const GameObject* focus = cameras.empty() ? nullptr : cameras.front()->Focus();
    std::vector<Placed> placed;
    for (TextLabel* label : scene.FindAll<TextLabel>()) {
        if (!label->Enabled() || label->Text().empty() || label->GetColor().a < Invisible) continue;
        const Matrix4& world = WorldMatrix(label->Owner());
        // Labels grow more slowly than their racer: names stay names, not banners.
        const float grown = label->Size() * std::sqrt(world.Column(1).Length());
        // Nor banners up close: a label near the camera is kept to a name's height on screen.
        const float size =
            std::min(grown, 0.05f * (world.Translation() - _cameraPosition).Length());
        if (!Visible(world, size * 4)) continue;
        const Animator* racer = label->Owner().GetComponentInParent<Animator>();
        Placed p{label, world.Translation(), size, 0, racer && &racer->Owner() == focus, {}};
        p.distance = (p.position - _cameraPosition).Length();
        const float halfWidth = _atlas.TextWidth(label->Text(), size) / 2;
        if (!ScreenRectOf(p.position + _cameraUp * (size * 0.35f), halfWidth, size * 0.6f, p.rect))
            continue;
        placed.push_back(p);
    }
    // No two labels overlap, and none lies across the player's racer: the player's own name
    // first, then the nearer before the farther; one that would overlap is left out.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.focus != b.focus ? a.focus : a.distance < b.distance;
    });
    auto overlaps = [](const float* a, const float* b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    };
    std::vector<const Placed*> shown;
    // The screen's own texts ("leader" under the progress bar) come before any label.
    std::vector<Placed> screenTexts;
    for (const UiLayout::Element& e : _layout.Elements()) {
        const UIText* text = e.object->GetComponent<UIText>();
        if (!text || !text->Enabled() || text->Text().empty() || e.alpha < Invisible) continue;
        const float pixels = text->FontSize() * e.scale;
        const float w = std::min(_atlas.TextWidth(text->Text(), pixels), e.rect.width);
        const float cx = e.rect.x + e.rect.width / 2, cy = e.rect.y + e.rect.height / 2;
        const float halfWidth = w / 2 + pixels * 0.5f, halfHeight = pixels * 1.5f;  // clear room
        Placed t{nullptr, {}, 0, 0, false, {}};
        t.rect[0] = (cx - halfWidth) / _width * 2 - 1;
        t.rect[2] = (cx + halfWidth) / _width * 2 - 1;
        t.rect[1] = 1 - (cy + halfHeight) / _height * 2;
        t.rect[3] = 1 - (cy - halfHeight) / _height * 2;
        screenTexts.push_back(t);
    }
    for (const Placed& t : screenTexts) shown.push_back(&t);
    for (const Placed& p : placed) {
        if (!p.focus && _haveFocusBox && overlaps(p.rect, _focusBox)) continue;
        if (std::any_of(shown.begin(), shown.end(),
                        [&](const Placed* other) { return overlaps(p.rect, other->rect); }))
            continue;
        shown.push_back(&p);
        Color color = p.label->GetColor();
        const Animator* racer = p.label->Owner().GetComponentInParent<Animator>();
        color.a *= racer ? SeeThrough(&racer->Owner()) : 1.0f;
        if (color.a < Invisible) continue;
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
}

void Renderer::CollectParticles(const Scene& scene) {
    const AtlasRegion& dot = *_atlas.Sprite("Dot");
    const AtlasRegion& square = _atlas.Solid();
    const Color confetti[] = {{1, 0.3f, 0.35f, 1},
                              {1, 0.85f, 0.2f, 1},
                              {0.3f, 0.7f, 1, 1},
                              {0.45f, 0.9f, 0.4f, 1},
                              {0.85f, 0.45f, 1, 1}};
    for (ParticleSystem* system : scene.FindAll<ParticleSystem>()) {
        if (!system->Enabled() || !system->IsPlaying()) continue;
        const float duration = std::max(system->Duration(), 0.05f);
        float t = system->Elapsed();
        if (system->Loops()) t = std::fmod(t, duration);
        const float u = Clamp01(t / duration);
        const Matrix4& world = WorldMatrix(system->Owner());
        const Vector3 origin = world.Translation();
        const uint64_t seed = system->Seed();
        const std::string& effect = system->Effect();
        if (effect == "Confetti") {
            for (int i = 0; i < 90; ++i) {
                const Vector3 v(Range(seed, i, 0, -3, 3), Range(seed, i, 1, 7, 12),
                                Range(seed, i, 2, -2, 4));
                Vector3 p = origin + v * t + Vector3(0, -4.5f * t * t, 0);
                p.x += 0.3f * std::sin(t * 7 + i);
                if (p.y < 0.05f) p.y = 0.05f;
                const float s = 0.38f;
                const Color c = confetti[i % 5].WithAlpha(1 - Clamp01((u - 0.8f) / 0.2f));
                AddBillboard(_billboards, p, -s / 2, -s / 2, s, s * 0.6f, c, square);
            }
        } else if (effect == "ArcBurst") {
            // A ring of sparks spreading in the arch's plane.
            const Vector3 right = world.Column(0).Normalized(), up = world.Column(1).Normalized();
            for (int i = 0; i < 28; ++i) {
                const float a = 2 * Pi * i / 28 + Range(seed, i, 0, -0.1f, 0.1f);
                const float r = 1 + Range(seed, i, 1, 5, 7) * std::sqrt(u);
                const Vector3 p = origin + right * (std::cos(a) * r) + up * (std::sin(a) * r);
                const float s = 0.55f * (1 - u) + 0.1f;
                const Color c =
                    (i % 2 ? Color(1, 0.9f, 0.3f, 1) : Color(1, 1, 1, 1)).WithAlpha(1 - u);
                AddBillboard(_billboards, p, -s / 2, -s / 2, s, s, c, dot);
            }
        } else if (effect == "StarTrail") {
            for (int i = 0; i < 8; ++i) {
                const float period = 0.5f;
                const float age = std::fmod(t + i * period / 8, period) / period;
                const Vector3 p = origin + Vector3(Range(seed, i, 0, -0.2f, 0.2f), -age * 0.8f,
                                                   Range(seed, i, 1, -0.2f, 0.2f));
                const float s = 0.2f * (1 - age) + 0.04f;
                AddBillboard(_billboards, p, -s / 2, -s / 2, s, s, Color(1, 0.95f, 0.45f, 1 - age),
                             dot);
            }
        } else {
            // A puff of dust, also for any effect without a look of its own.
            const float scale = std::max(world.Column(0).Length(), 0.5f);
            for (int i = 0; i < 16; ++i) {
                const Vector3 dir = Vector3(Range(seed, i, 0, -1, 1), Range(seed, i, 1, 0.1f, 1),
                                            Range(seed, i, 2, -1, 1))
                                        .Normalized();
                const float distance = 0.9f * scale * (1 - std::exp(-5 * t));
                const Vector3 p = origin + dir * distance;
                const float s = scale * (0.25f + 0.45f * u) * Range(seed, i, 3, 0.7f, 1.2f);
                AddBillboard(_billboards, p, -s / 2, -s / 2, s, s,
                             Color(0.97f, 0.95f, 0.9f, 0.85f * (1 - u)), dot);
            }
        }
    }
}

void Renderer::CollectBites() {
    // Crumbs of the eaten item fly out and up round the bite, and fall.
    const AtlasRegion& dot = *_atlas.Sprite("Dot");
    for (const Bite& bite : _bites) {
        const float t = static_cast<float>(_time - bite.time);
        if (t < 0 || t > BiteSeconds) continue;
        const float u = t / BiteSeconds;
        const float scale = bite.size;
        for (int i = 0; i < 18; ++i) {
            const float a = 2 * Pi * (i + Range(bite.seed, i, 0, -0.3f, 0.3f)) / 18;
            const float speed = Range(bite.seed, i, 1, 5, 9) * scale;
            const Vector3 v(std::cos(a) * speed, Range(bite.seed, i, 2, 3, 6) * scale,
                            std::sin(a) * speed);
            Vector3 p = bite.position + v * t + Vector3(0, -14 * scale * t * t, 0);
            if (p.y < 0.05f) p.y = 0.05f;
            const float size = scale * (1.0f - 0.6f * u) * Range(bite.seed, i, 3, 0.7f, 1.2f);
            const Color c = (i % 4 == 3 ? Color(1, 1, 1, 1) : bite.color).WithAlpha(1 - u * u);
            // Over the racer that ate: the pop is the point, not what stands in front of it.
            AddBillboard(_topBillboards, p, -size / 2, -size / 2, size, size, c, dot);
        }
    }
}

void Renderer::AddUiQuad(const ScreenRect& rect, const Color& c, const AtlasRegion& region) {
    _ui.data.insert(_ui.data.end(), {rect.x, rect.y, rect.width, rect.height});
    Append(_ui.data, c);
    Append(_ui.data, region);
}

void Renderer::AddUiText(const std::string& text, const ScreenRect& rect, float pixels,
                         const Color& c) {
    // Text wider than its rectangle is made smaller rather than cut.
    const float width = _atlas.TextWidth(text, pixels);
    if (width > rect.width && width > 0) pixels *= rect.width / width;
    const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    const std::vector<GlyphQuad> quads = _atlas.LayOut(text, pixels);
    const float shift = std::max(1.0f, pixels * 0.04f);
    for (const Color& color : {Color(0, 0, 0, 0.3f * c.a), c}) {
        const float d = (&color == &c) ? 0 : shift;
        for (const GlyphQuad& q : quads)
            AddUiQuad({cx + q.x0 + d, cy - q.y1 + d, q.x1 - q.x0, q.y1 - q.y0}, color, q.region);
    }
}

void Renderer::CollectUi(const Engine& engine, int width, int height) {
    _layout.Build(*engine.ActiveScene(), width, height);
    // The finger in frame pixels, for the pressed look of the button under it.
    const InputSource* source = engine.GetInputSource();
    const bool held = engine.Pointer().held && source && source->ScreenWidth() > 0;
    Vector2 finger;
    if (held)
        finger = {engine.Pointer().position.x * width / source->ScreenWidth(),
                  engine.Pointer().position.y * height / std::max(source->ScreenHeight(), 1)};
    for (const UiLayout::Element& e : _layout.Elements()) {
        if (e.alpha < Invisible) continue;
        if (const Image* image = e.object->GetComponent<Image>()) {
            if (image->Enabled()) {
                const AtlasRegion* region =
                    image->Sprite().empty() ? nullptr : _atlas.Sprite(image->Sprite());
                Color c = image->GetColor();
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
}

Renderer::Program Renderer::MakeProgram(const char* vertexSource, const char* fragmentSource) {
    Program p;
    p.id = _device.CreateProgram(vertexSource, fragmentSource);
    p.viewProjection = _device.Uniform(p.id, "uViewProjection");
    p.camera = _device.Uniform(p.id, "uCamera");
    p.fogColor = _device.Uniform(p.id, "uFogColor");
    p.fogRange = _device.Uniform(p.id, "uFogRange");
    p.atlas = _device.Uniform(p.id, "uAtlas");
    p.right = _device.Uniform(p.id, "uRight");
    p.up = _device.Uniform(p.id, "uUp");
    p.screen = _device.Uniform(p.id, "uScreen");
    p.maskColor = _device.Uniform(p.id, "uMaskColor");
    return p;
}

void Renderer::SetFogUniforms(const Program& p) {
    _device.SetMatrix(p.viewProjection, _viewProjection);
    _device.SetVector4(p.camera, _cameraPosition.x, _cameraPosition.y, _cameraPosition.z, 1);
    _device.SetVector4(p.fogColor, _background.r, _background.g, _background.b, 1);
    _device.SetVector4(p.fogRange, FogStart, FogEnd, 0, 0);
}

void Renderer::DrawMeshes(bool translucent) {
    for (auto& [name, kind] : _kinds) {
        if (MeshLibrary::LiesOnGround(name)) continue;
        auto& perSlot = translucent ? kind.translucent : kind.opaque;
        for (size_t slot = 0; slot < perSlot.size(); ++slot) {
            if (perSlot[slot].empty()) continue;
            _device.UploadInstances(kind.arrays, perSlot[slot]);
            const auto [first, count] = kind.mesh->slots[slot];
            _device.DrawIndexedInstanced(
                kind.arrays, first, count,
                static_cast<int>(perSlot[slot].size() / MeshInstanceFloats));
        }
    }
}

void Renderer::Draw(const Engine& engine, int width, int height) {
    _device.ResetDrawCalls();
    _device.SetViewport(width, height);
    const Scene* scene = engine.ActiveScene();
    const std::vector<Camera*> cameras = scene ? scene->FindAll<Camera>() : std::vector<Camera*>();
    _background = cameras.empty() ? Color(0, 0, 0, 1) : cameras.front()->Background();
    _device.Clear(_background);
    if (!scene) return;
    _alpha = Clamp01(engine.PhysicsAlpha());
    _time = engine.Time();
    ClearBatches();
    if (!cameras.empty()) {
        SetUpView(*cameras.front(), width, height);
        CollectWorld(*scene, width, height);
        DrawGroundPass();
        DrawMeshPass();
        DrawSpritePass();
    }
    CollectUi(engine, width, height);
    DrawUiPass(width, height);
    _drawCalls = _device.DrawCalls();
}

void Renderer::ClearBatches() {
    _worldCache.clear();
    _groundSprites.data.clear();
    _worldSprites.data.clear();
    _billboards.data.clear();
    _topBillboards.data.clear();
    _ui.data.clear();
}

void Renderer::SetUpView(const Camera& camera, int width, int height) {
    const GameObject& eye = camera.Owner();
    _cameraPosition = eye.Position();
    const Quaternion rotation = eye.Rotation();
    _cameraRight = rotation * Vector3::Right();
    _cameraUp = rotation * Vector3::Up();
    if (camera.Focus()) _focusScale = camera.Focus()->LocalScale().z;
    _cameraPosition = _cameraPosition + ShakeOffset(_focusScale);
    const Matrix4 view = Matrix4::TRS(_cameraPosition, rotation, Vector3::One()).Inverse();
    const float aspect = static_cast<float>(width) / std::max(height, 1);
    const GameObject* focus = camera.Focus();
    const float depth =
        focus ? Dot(focus->Position() - eye.Position(), rotation * Vector3::Forward()) : 0;
    _viewProjection = Matrix4::Perspective(camera.FieldOfViewFor(aspect, depth), aspect,
                                           camera.NearClip(), camera.FarClip()) *
                      view;
}

void Renderer::CollectWorld(const Scene& scene, int width, int height) {
    UpdateSeeThrough(scene);
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    _layout.Build(scene, width, height);
    CollectMeshes(scene);
    CollectShadows(scene);
    CollectSprites(scene);
    CollectLabels(scene);
    CollectParticles(scene);
    CollectBites();
}

// The ground and what lies on it first, without depth: nothing is ever below them.
void Renderer::DrawGroundPass() {
    _device.UseProgram(_meshProgram.id);
    SetFogUniforms(_meshProgram);
    _device.SetDepth(false, false);
    _device.SetCulling(false);
    _device.SetBlending(false);
    for (const char* name : {"Ground", "Track"}) {
        MeshKind& kind = _kinds.at(name);
        for (size_t slot = 0; slot < kind.opaque.size(); ++slot) {
            std::vector<float>& data = kind.opaque[slot];
            data.insert(data.end(), kind.translucent[slot].begin(), kind.translucent[slot].end());
            if (data.empty()) continue;
            _device.UploadInstances(kind.arrays, data);
            _device.DrawIndexedInstanced(kind.arrays, kind.mesh->slots[slot].first,
                                         kind.mesh->slots[slot].second,
                                         static_cast<int>(data.size() / MeshInstanceFloats));
        }
    }
    _device.SetBlending(true);
    _device.BindTexture(_atlasTexture);
    _device.UseProgram(_spriteProgram.id);
    _device.SetInt(_spriteProgram.atlas, 0);
    SetFogUniforms(_spriteProgram);
    _device.UploadInstances(_groundSprites.arrays, _groundSprites.data);
    _device.DrawQuadsInstanced(_groundSprites.arrays,
                               static_cast<int>(_groundSprites.data.size() / SpriteInstanceFloats));
}

// Opaque meshes with depth, then the see-through ones over them without writing depth.
void Renderer::DrawMeshPass() {
    _device.UseProgram(_meshProgram.id);
    _device.SetDepth(true, true);
    _device.SetCulling(true);
    _device.SetBlending(false);
    DrawMeshes(false);
    _device.SetBlending(true);
    _device.SetDepth(true, false);
    DrawMeshes(true);
    _device.SetCulling(false);
}

// Standing sprites, then camera-facing billboards; the labels kept on top last, without depth.
void Renderer::DrawSpritePass() {
    _device.UseProgram(_spriteProgram.id);
    _device.UploadInstances(_worldSprites.arrays, _worldSprites.data);
    _device.DrawQuadsInstanced(_worldSprites.arrays,
                               static_cast<int>(_worldSprites.data.size() / SpriteInstanceFloats));
    _device.UseProgram(_billboardProgram.id);
    _device.SetInt(_billboardProgram.atlas, 0);
    SetFogUniforms(_billboardProgram);
    _device.SetVector4(_billboardProgram.right, _cameraRight.x, _cameraRight.y, _cameraRight.z, 0);
    _device.SetVector4(_billboardProgram.up, _cameraUp.x, _cameraUp.y, _cameraUp.z, 0);
    _device.UploadInstances(_billboards.arrays, _billboards.data);
    _device.DrawQuadsInstanced(_billboards.arrays,
                               static_cast<int>(_billboards.data.size() / BillboardInstanceFloats));
    if (_topBillboards.data.empty()) return;
    _device.SetDepth(false, false);
    _device.UploadInstances(_topBillboards.arrays, _topBillboards.data);
    _device.DrawQuadsInstanced(_topBillboards.arrays, static_cast<int>(_topBillboards.data.size() /
                                                                       BillboardInstanceFloats));
}

void Renderer::DrawUiPass(int width, int height) {
    _device.SetDepth(false, false);
    _device.BindTexture(_atlasTexture);
    _device.UseProgram(_uiProgram.id);
    _device.SetInt(_uiProgram.atlas, 0);
    _device.SetVector4(_uiProgram.fogColor, _background.r, _background.g, _background.b, 1);
    _device.SetVector4(_uiProgram.screen, static_cast<float>(width), static_cast<float>(height), 0,
                       0);
    _device.UploadInstances(_ui.arrays, _ui.data);
    _device.DrawQuadsInstanced(_ui.arrays, static_cast<int>(_ui.data.size() / UiInstanceFloats));
}

void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    _device.ReadPixels(width, height, rgba);
}

void Renderer::DrawMask(bool withRivals) {
    _device.Clear(Color(0, 0, 0, 1));
    const int color = _maskProgram.maskColor;
    for (const bool rivals : {false, true}) {
        if (rivals && !withRivals) break;
        const float shade = rivals ? 0.0f : 1.0f;
        _device.SetVector4(color, shade, shade, shade, 1);
        for (auto& [name, kind] : _kinds)
            for (size_t slot = 0; slot < kind.focus.size(); ++slot) {
                std::vector<float>& data = rivals ? kind.rivals[slot] : kind.focus[slot];
                if (data.empty()) continue;
                _device.UploadInstances(kind.arrays, data);
                _device.DrawIndexedInstanced(kind.arrays, kind.mesh->slots[slot].first,
                                             kind.mesh->slots[slot].second,
                                             static_cast<int>(data.size() / MeshInstanceFloats));
            }
    }
}

float Renderer::FocusVisibleShare(int width, int height) {
    const bool anyFocus = std::any_of(_kinds.begin(), _kinds.end(), [](const auto& entry) {
        return std::any_of(entry.second.focus.begin(), entry.second.focus.end(),
                           [](const std::vector<float>& v) { return !v.empty(); });
    });
    const Scene* scene = _observedScene;
    const std::vector<Camera*> cameras = scene ? scene->FindAll<Camera>() : std::vector<Camera*>();
    if (cameras.empty() || !cameras.front()->Focus()) return -1;
    if (!anyFocus) return 0;  // the player's racer is out of the picture altogether
    _device.SetViewport(width, height);
    _device.UseProgram(_maskProgram.id);
    _device.SetMatrix(_maskProgram.viewProjection, _viewProjection);
    _device.SetDepth(true, true);
    _device.SetCulling(true);
    _device.SetBlending(false);
    auto lit = [&] {
        std::vector<uint8_t> rgba;
        _device.ReadPixels(width, height, rgba);
        int64_t count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) count += rgba[i] > 127;
        return count;
    };
    DrawMask(false);
    const int64_t whole = lit();
    DrawMask(true);
    const int64_t shown = lit();
    _device.SetCulling(false);
    return whole > 0 ? static_cast<float>(shown) / static_cast<float>(whole) : 0.0f;
}

}  // namespace platform
