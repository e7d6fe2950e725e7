/*
 * Draws a frame of the active scene: Draw picks the camera, gathers instance data into batches,
 * then runs the passes over them. World passes go from opaque meshes through ground, sprites and
 * see-through bodies to the billboards on top, and the UI comes last. The passes share device
 * state, so their order is part of the contract: a later pass may rely on the uniforms, texture
 * binding, blending or depth that an earlier one left. Observe and the effect calls feed state
 * between frames, which the next Draw reads.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/Camera.h"
#include "platform/render/Shaders.h"

namespace platform {

namespace {

constexpr float FogStart = 70, FogEnd = 260;
// Floats per instance, which must match what the Collect methods append and the attributes the
// arrays are made with: 24, 16 and 12 floats go with the 6, 4 and 3 passed to CreateQuadArrays,
// four floats to each. A batch of 48 floats thus draws two sprites.
constexpr int SpriteInstanceFloats = 24, BillboardInstanceFloats = 16, UiInstanceFloats = 12;

}  // namespace

Renderer::Renderer() {
    _meshProgram = MakeProgram(MeshVertexShader, MeshFragmentShader.c_str());
    _groundProgram = MakeProgram(MeshVertexShader, GroundFragmentShader.c_str());
    _maskProgram = MakeProgram(MeshVertexShader, MaskFragmentShader);
    _spriteProgram = MakeProgram(SpriteVertexShader.c_str(), DistanceFragmentShader);
    _billboardProgram = MakeProgram(BillboardVertexShader.c_str(), DistanceFragmentShader);
    _uiProgram = MakeProgram(UiVertexShader, DistanceFragmentShader);
    _atlasTexture = _device.CreateAlphaTexture(Atlas::Size, Atlas::Size, _atlas.Pixels().data());
    // Covers the meshes the library built in its own constructor; Draw adds the later ones.
    AddMeshKinds();
    _groundSprites.arrays = _device.CreateQuadArrays(6);
    _worldSprites.arrays = _device.CreateQuadArrays(6);
    _billboards.arrays = _device.CreateQuadArrays(4);
    _topBillboards.arrays = _device.CreateQuadArrays(4);
    _ui.arrays = _device.CreateQuadArrays(3);
}

void Renderer::AddMeshKinds() {
    for (const auto& [name, mesh] : _library.All()) {
        // Runs again whenever the library has grown, so kinds that already have GPU arrays are
        // skipped rather than uploaded twice.
        if (_kinds.count(name)) continue;
        // Keeps a pointer into the library's map instead of a copy, so the library must outlive
        // the kinds and must not erase a mesh.
        MeshKind kind{&mesh, _device.CreateMeshArrays(mesh, 5), {}, {}, {}, {}};
        // One list per material slot, so that an index into these lists is also an index into
        // mesh.slots.
        kind.opaque.resize(mesh.slots.size());
        kind.translucent.resize(mesh.slots.size());
        kind.focus.resize(mesh.slots.size());
        kind.rivals.resize(mesh.slots.size());
        _kinds.emplace(name, std::move(kind));
    }
}

// Answers for the camera that the latest Draw chose, so it is null before the first frame and in a
// scene without a camera.
const GameObject* Renderer::ViewFocus() const {
    return _camera ? _camera->Focus() : nullptr;
}

void Renderer::Observe(const Engine& engine) {
    const Scene* scene = engine.ActiveScene();
    if (!scene) return;
    // The step count goes along with the scene, while the effects run on engine time.
    _interpolation.Observe(*scene, engine.PhysicsStepCount());
    _effects.Observe(engine.Time());
}

void Renderer::SceneLoaded() {
    _effects.SceneLoaded();
}

void Renderer::Light(const GameObject& object, const Color& color) {
    _effects.Light(object, color);
}

void Renderer::Callout(const std::string& text, const Color& color) {
    _effects.Callout(text, color);
}

void Renderer::Burst(const Vector3& position, const Color& color, float size) {
    _effects.Burst(position, color, size);
}

void Renderer::Squash(const GameObject& body) {
    _effects.Squash(body);
}

// Moves nothing by itself: the shift enters in SetUpView, where ShakeOffset is added to the camera
// position.
void Renderer::Shake() {
    _effects.Shake();
}

void Renderer::Draw(const Engine& engine, int width, int height) {
    _device.ResetDrawCalls();
    _device.SetViewport(width, height);
    const Scene* scene = engine.ActiveScene();
    const std::vector<Camera*> cameras = scene ? scene->FindAll<Camera>() : std::vector<Camera*>();
    // The first camera found wins; others in the scene are ignored. It is chosen afresh in each
    // frame, so a camera from an earlier scene does not linger.
    _camera = cameras.empty() ? Ref<Camera>() : Ref<Camera>(cameras.front());
    _background = _camera ? _camera->Background() : Color(0, 0, 0, 1);
    // Cleared before the scene check, so that having no scene gives a black picture and not the
    // previous frame.
    _device.Clear(_background);
    if (!scene) return;
    // Must come before collecting, so that objects naming a newly given mesh find its kind in this
    // same frame.
    if (_library.TakeNewLooks()) AddMeshKinds();
    // Held to 0..1, so that poses are blended between physics steps and not thrown beyond them.
    _alpha = Clamp01(engine.PhysicsAlpha());
    _time = engine.Time();
    ClearBatches();
    // Built even without a camera, because the UI is drawn in that case too.
    _layout.Build(*scene, width, height);
    if (_camera) {
        SetUpView(*_camera, width, height);
        CollectWorld(*scene, width, height);
        DrawMeshPass();
        DrawGroundPass();
        DrawSpritePass();
        DrawSeeThroughPass();
        DrawTopPass();
    }
    CollectUi(engine, width, height);
    CollectNotice(width, height);
    DrawUiPass(width, height);
    _drawCalls = _device.DrawCalls();
}

// Batches are appended to during a frame, so leftovers would be drawn again. The per-slot lists in
// _kinds are not touched here.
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
    _cameraForward = rotation * Vector3::Forward();
    // Without a focus the last known scale stays in use for the shake.
    if (camera.Focus()) _focusScale = camera.Focus()->LocalScale().z;
    // The shaken position goes into both the view matrix and the camera uniform, so the two agree.
    _cameraPosition =
        _cameraPosition + _effects.ShakeOffset(_time, _cameraRight, _cameraUp, _focusScale);
    // The view is the inverse of the camera's pose. The scale is given as one, so a scaled camera
    // object does not scale the world.
    const Matrix4 view = Matrix4::TRS(_cameraPosition, rotation, Vector3::One()).Inverse();
    // The height is held to at least 1, so an empty window does not divide by zero.
    const float aspect = static_cast<float>(width) / std::max(height, 1);
    const GameObject* focus = camera.Focus();
    // Measured along the view axis from the unshaken eye; otherwise a shake could change the field
    // of view and make the picture pulse.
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
    CollectMeshes(scene);
    CollectShadows(scene);
    CollectSprites(scene);
    CollectLabels(scene);
    CollectParticles(scene);
    CollectBites();
}

// Opaque meshes with depth, first of the world: the ground under them comes after and fills only
// what they leave.
void Renderer::DrawMeshPass() {
    _device.UseProgram(_meshProgram.id);
    SetFogUniforms(_meshProgram);
    // The first argument turns the depth test on, the second depth writing. The later passes test
    // against what is written here.
    _device.SetDepth(true, true);
    _device.SetCulling(true);
    _device.SetBlending(false);
    DrawMeshes();
}

// The ground, the track and the sprites that lie on them, under everything else. Each piece is
// drawn at a depth of its own just short of the farthest, the later ones of the painter's order
// first and a step nearer: so each fills only what neither a mesh nor a later piece has taken,
// and no pixel of the ground is shaded twice. The sprites on the ground, nearer still and
// blended, go over every piece of it but under the meshes. The picture is the painter's, from
// the ground up. What is drawn after tests against those depths as against the far plane: only a
// point near the far clip, past the end of the fog, could tell them apart.
void Renderer::DrawGroundPass() {
    constexpr float Step = 1.0f / (1 << 14);  // four steps of the coarsest depth buffer, 16 bits
    _device.UseProgram(_groundProgram.id);
    SetFogUniforms(_groundProgram);
    _device.SetDepth(true, true);
    _device.SetCulling(false);
    _device.SetBlending(false);
    // Follows the order of _kinds, then of the slots. Where pieces overlap, the later in this list
    // is the one seen.
    std::vector<std::pair<MeshKind*, size_t>> pieces;
    for (auto& [name, kind] : _kinds) {
        if (!kind.mesh->liesOnGround) continue;
        for (size_t slot = 0; slot < kind.opaque.size(); ++slot) {
            std::vector<float>& data = kind.opaque[slot];
            // Both kinds of instance go out in one draw, the translucent ones last and unblended
            // like the rest. This changes the opaque list in place, so it must be refilled before
            // the next frame.
            data.insert(data.end(), kind.translucent[slot].begin(), kind.translucent[slot].end());
            if (!data.empty()) pieces.emplace_back(&kind, slot);
        }
    }
    // Tests before it decrements, so the unsigned index runs from size - 1 down to 0 without
    // wrapping inside the loop.
    for (size_t i = pieces.size(); i-- > 0;) {
        MeshKind& kind = *pieces[i].first;
        const size_t slot = pieces[i].second;
        const std::vector<float>& data = kind.opaque[slot];
        // With three pieces, the third is drawn first at 1 - 2/16384, then the second at 1 -
        // 1/16384, and the first at 1.
        _device.SetDepthAt(1 - Step * static_cast<float>(i));
        _device.UploadInstances(kind.arrays, data);
        _device.DrawIndexedInstanced(kind.arrays, kind.mesh->slots[slot].first,
                                     kind.mesh->slots[slot].second,
                                     static_cast<int>(data.size() / MeshInstanceFloats));
    }
    // Sprites share one depth and are blended, so they test but do not write it. That depth is one
    // step nearer than the last piece: with three pieces, 1 - 3/16384.
    _device.SetDepth(true, false);
    _device.SetDepthAt(1 - Step * static_cast<float>(pieces.size()));
    _device.SetBlending(true);
    _device.BindTexture(_atlasTexture);
    _device.UseProgram(_spriteProgram.id);
    _device.SetInt(_spriteProgram.atlas, 0);
    SetFogUniforms(_spriteProgram);
    _device.UploadInstances(_groundSprites.arrays, _groundSprites.data);
    _device.DrawQuadsInstanced(_groundSprites.arrays,
                               static_cast<int>(_groundSprites.data.size() / SpriteInstanceFloats));
    // Ends the fixed depth; the standing sprites that follow must be tested at their own.
    _device.SetDepthAt(-1);
}

// Standing sprites, then camera-facing billboards, tested against the opaque world's depth.
void Renderer::DrawSpritePass() {
    _device.SetDepth(true, false);
    // The atlas, the blending and this program's uniforms are still those set in DrawGroundPass,
    // which therefore has to run first.
    _device.UseProgram(_spriteProgram.id);
    _device.UploadInstances(_worldSprites.arrays, _worldSprites.data);
    _device.DrawQuadsInstanced(_worldSprites.arrays,
                               static_cast<int>(_worldSprites.data.size() / SpriteInstanceFloats));
    _device.UseProgram(_billboardProgram.id);
    _device.SetInt(_billboardProgram.atlas, 0);
    SetFogUniforms(_billboardProgram);
    // The camera's axes let the quads be spread in the plane of the view, so that they face the
    // eye however it is turned.
    _device.SetVector4(_billboardProgram.right, _cameraRight.x, _cameraRight.y, _cameraRight.z, 0);
    _device.SetVector4(_billboardProgram.up, _cameraUp.x, _cameraUp.y, _cameraUp.z, 0);
    _device.UploadInstances(_billboards.arrays, _billboards.data);
    _device.DrawQuadsInstanced(_billboards.arrays,
                               static_cast<int>(_billboards.data.size() / BillboardInstanceFloats));
}

// See-through bodies last of the world, far to near, each over what lies behind it (names and
// effects too). Each first lays down its depth alone, then its colour where that depth is its
// nearest surface: the far side of its body and the back of its face never show through.
void Renderer::DrawSeeThroughPass() {
    if (_seeThroughBodies.empty()) return;
    // The view and fog uniforms were set on this program in DrawMeshPass; blending is still on
    // from the ground pass.
    _device.UseProgram(_meshProgram.id);
    _device.SetCulling(true);
    for (SeeThroughBody& body : _seeThroughBodies)
        for (const bool colour : {false, true}) {
            // The round without colour writes depth, the round with colour only tests it. As the
            // colour round comes second, colour writing is on again when the loop ends.
            _device.SetColourWrite(colour);
            _device.SetDepth(true, !colour);
            for (size_t i = 0; i < body.parts.size(); ++i) {
                MeshKind& kind = *body.parts[i].first;
                const auto [first, count] = kind.mesh->slots[body.parts[i].second];
                // Uploaded in both rounds, because parts of the same mesh share one set of arrays
                // and another upload may have replaced the data in between.
                _device.UploadInstances(kind.arrays, body.instances[i]);
                _device.DrawIndexedInstanced(
                    kind.arrays, first, count,
                    static_cast<int>(body.instances[i].size() / MeshInstanceFloats));
            }
        }
    // Puts culling and depth writing back to what the sprite pass used.
    _device.SetCulling(false);
    _device.SetDepth(true, false);
}

void Renderer::DrawTopPass() {
    if (_topBillboards.data.empty()) return;
    // No depth test, so these show even through nearer bodies. The program keeps the uniforms and
    // camera axes that DrawSpritePass gave it.
    _device.SetDepth(false, false);
    _device.UseProgram(_billboardProgram.id);
    _device.UploadInstances(_topBillboards.arrays, _topBillboards.data);
    _device.DrawQuadsInstanced(_topBillboards.arrays, static_cast<int>(_topBillboards.data.size() /
                                                                       BillboardInstanceFloats));
}

void Renderer::DrawUiPass(int width, int height) {
    _device.SetDepth(false, false);
    // Bound here again, since without a camera none of the world passes has run to bind it.
    _device.BindTexture(_atlasTexture);
    _device.UseProgram(_uiProgram.id);
    _device.SetInt(_uiProgram.atlas, 0);
    _device.SetVector4(_uiProgram.fogColor, _background.r, _background.g, _background.b, 1);
    _device.SetVector4(_uiProgram.screen, static_cast<float>(width), static_cast<float>(height), 0,
                       0);
    _device.UploadInstances(_ui.arrays, _ui.data);
    _device.DrawQuadsInstanced(_ui.arrays, static_cast<int>(_ui.data.size() / UiInstanceFloats));
}

void Renderer::DrawMeshes() {
    for (auto& [name, kind] : _kinds) {
        // Ground meshes are left to DrawGroundPass, which gives them their fixed depths.
        if (kind.mesh->liesOnGround) continue;
        for (size_t slot = 0; slot < kind.opaque.size(); ++slot) {
            const std::vector<float>& data = kind.opaque[slot];
            if (data.empty()) continue;
            // Arrays belong to the mesh and not to the slot, so each slot's upload replaces the
            // last and must be drawn before the next.
            _device.UploadInstances(kind.arrays, data);
            const auto [first, count] = kind.mesh->slots[slot];
            _device.DrawIndexedInstanced(kind.arrays, first, count,
                                         static_cast<int>(data.size() / MeshInstanceFloats));
        }
    }
}

// Looks up the full list of uniforms for each program, whichever of them its shaders use. In GL a
// missing name gives location -1, and writes to it are ignored, so one struct serves the different
// shaders.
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

// Call it after UseProgram with the same program, since GL sets uniforms on the one in use. It
// also carries the view matrix and camera position, so a world program needs it once per frame
// even where fog does not matter. The fog takes the colour the frame was cleared with.
void Renderer::SetFogUniforms(const Program& p) {
    _device.SetMatrix(p.viewProjection, _viewProjection);
    _device.SetVector4(p.camera, _cameraPosition.x, _cameraPosition.y, _cameraPosition.z, 1);
    _device.SetVector4(p.fogColor, _background.r, _background.g, _background.b, 1);
    _device.SetVector4(p.fogRange, FogStart, FogEnd, 0, 0);
}

void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    _device.ReadPixels(width, height, rgba);
}

}  // namespace platform
