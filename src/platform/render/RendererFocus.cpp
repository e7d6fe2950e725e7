// The camera's focus (the player's racer) on screen: the rivals drawn see-through in front of
// it, and the share of it that no opaque rival hides, counted on a mask.
#include <algorithm>
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

constexpr float SeeThroughAlpha = 0.3f;  // a rival in front of the player's racer
constexpr float InFrontWidths = 1.0f;    // how far in front, in body widths, for all of it

}  // namespace

bool Renderer::ScreenBox(const GameObject& body, float box[4]) const {
    // The racer's upright capsule, one unit wide and two high at scale 1, on screen.
    const Vector3 base = body.Position();
    const float s = body.LocalScale().z;
    Vector3 corners[8];
    int n = 0;
    for (const float dx : {-0.5f, 0.5f})
        for (const float dy : {0.0f, 2.0f})
            for (const float dz : {-0.5f, 0.5f}) corners[n++] = base + Vector3(dx, dy, dz) * s;
    return _viewProjection.ClipBox(corners, n, box);
}

void Renderer::UpdateSeeThrough(const Scene& scene) {
    // A rival between the camera and the player's racer is drawn see-through, more so the more
    // of the player's racer (with a margin round it) it covers on screen and the farther in
    // front of it it runs: a rival level with the player's racer, beside it, stays solid. A
    // pure function of the frame, so every drawing of one frame looks the same.
    _seeThrough.clear();
    _haveFocusBox = false;
    const GameObject* focus = ViewFocus();
    if (!focus) return;
    float f[4];
    if (!ScreenBox(*focus, f)) return;
    std::copy(f, f + 4, _focusBox);
    _haveFocusBox = true;
    const float marginX = 0.35f * (f[2] - f[0]), marginY = 0.2f * (f[3] - f[1]);
    const float wide[4] = {f[0] - marginX, f[1] - marginY, f[2] + marginX, f[3] + marginY};
    const float area = (wide[2] - wide[0]) * (wide[3] - wide[1]);
    // How far in front is measured along the ground: a camera that looks down more steeply on a
    // big racer must not make a rival just behind it count as less in front.
    Vector3 along(_cameraForward.x, 0, _cameraForward.z);
    along = along.Length() > 1e-4f ? along.Normalized() : _cameraForward;
    for (const Animator* animator : scene.FindAll<Animator>()) {
        const GameObject& racer = animator->Owner();
        if (&racer == focus) continue;
        const float ahead = Dot(focus->Position() - racer.Position(), along);
        float r[4];
        if (ahead <= 0 || !ScreenBox(racer, r)) continue;
        const float w = std::min(r[2], wide[2]) - std::max(r[0], wide[0]);
        const float h = std::min(r[3], wide[3]) - std::max(r[1], wide[1]);
        if (w <= 0 || h <= 0 || area <= 0) continue;
        const float covered = Clamp01(w * h / area / 0.12f);
        const float bodyWidth = (racer.LocalScale().z + focus->LocalScale().z) / 2;
        const float inFront = Clamp01(ahead / (InFrontWidths * bodyWidth));
        _seeThrough[&racer] = 1 - (1 - SeeThroughAlpha) * covered * inFront;
    }
}

float Renderer::SeeThrough(const GameObject* racer) const {
    const auto it = racer ? _seeThrough.find(racer) : _seeThrough.end();
    return it == _seeThrough.end() ? 1.0f : it->second;
}

float Renderer::BodyAlpha(const GameObject& racer) const {
    const MeshRenderer* body = racer.GetComponentInChildren<MeshRenderer>();
    return body && body->MaterialCount() ? body->MaterialAt(0).color.a : 1.0f;
}

float Renderer::RacerAlpha(const GameObject& racer) const {
    return BodyAlpha(racer) * SeeThrough(&racer);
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
    if (!ViewFocus()) return -1;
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
