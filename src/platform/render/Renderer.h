#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/Atlas.h"
#include "platform/render/BodyInterpolation.h"
#include "platform/render/DrawLog.h"
#include "platform/render/EffectLooks.h"
#include "platform/render/GpuDevice.h"
#include "platform/render/Looks.h"
#include "platform/render/Matrix4.h"
#include "platform/render/MeshLibrary.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class Camera;
class Engine;
class GameObject;
class Scene;

// Draws the active scene of an engine into the current GL target: lit built-in meshes with
// their objects' material colours, world sprites, particle effects, name labels and the screen
// UI, each kind batched into one instanced draw call. Needs a current GL context.
// Around the camera's focus (the player's racer) it also frames a narrow screen, draws rivals in
// front of it see-through and keeps labels from overlapping. Its effects (crumbs, a squash, a
// shake) live in the drawing alone: whoever knows what happened in a frame asks for them.
class Renderer {
public:
    Renderer();
    Renderer(const Renderer&) = delete;

    void Observe(const Engine& engine);  // after every frame, drawn or not
    // After Observe, at that frame's time: the effects of what happened in it.
    void SceneLoaded();  // a new scene: the last one's effects end
    void Burst(const Vector3& position, const Color& color, float size);  // crumbs fly out, fall
    void Squash(const GameObject& body);  // stretched up at once, then a squash that settles
    void Shake();                         // a short shudder of the view
    // From now on the object's sprite glows in the colour, and its labels are not drawn: what
    // they said is a callout's to say.
    void Light(const GameObject& object, const Color& color);
    void Callout(const std::string& text, const Color& color);  // big on the screen, in turn
    void Draw(const Engine& engine, int width, int height);
    // Lines the host shows over the whole frame, at its top, until it sets none.
    void SetNotice(std::vector<std::string> lines) { _notice = std::move(lines); }
    int DrawCalls() const { return _drawCalls; }
    std::string GpuName() const { return _device.Name(); }
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
    void Finish() const { _device.Finish(); }  // the frame drawn through, for honest timing
    void KeepLog(DrawLog* log) { _device.SetLog(log); }  // of the GPU work of what is drawn next
    // After Draw, and overwriting its pixels: the share of the camera focus's (the player's
    // racer's) pixels that no opaque rival racer (alpha of at least 0.5) covers; negative when
    // the view has no focus.
    float FocusVisibleShare(int width, int height);
    const Matrix4& ViewProjection() const { return _viewProjection; }  // of the frame drawn last
    Vector3 EyePosition() const { return _cameraPosition; }            // of the frame drawn last
    // The racer's see-through factor in the frame drawn last: 1, or less for a rival in the way.
    float RacerSeeThrough(const GameObject& racer) const { return SeeThrough(&racer); }

    // A name label as the last Draw laid it out: where it lies on the screen, in pixels from
    // the top-left corner, the alpha it was drawn with (0 when it was left out) and the share of
    // its own and its racer's alpha that the layout left it.
    struct LabelPlace {
        const GameObject* object;
        float x0, y0, x1, y1;
        float alpha, fade;
    };
    const std::vector<LabelPlace>& Labels() const { return _labels; }

private:
    struct MeshKind {
        const MeshData* mesh;
        GpuArrays arrays;
        std::vector<std::vector<float>> opaque;       // per slot
        std::vector<std::vector<float>> translucent;  // per slot, of meshes on the ground
        std::vector<std::vector<float>> focus;        // per slot: the focus's, for the mask
        std::vector<std::vector<float>> rivals;       // per slot: other racers', opaque enough
    };
    // The see-through parts of one object (a racer: its body, its face, its stars), drawn
    // together so that its near side hides its far side.
    struct SeeThroughBody {
        const GameObject* owner;
        float distance;                                   // from the camera
        std::vector<std::pair<MeshKind*, size_t>> parts;  // a kind and its slot
        std::vector<std::vector<float>> instances;        // per part
    };
    struct Batch {
        GpuArrays arrays;
        std::vector<float> data;
    };
    // A shader program and where its uniforms are, looked up once; -1 for those it lacks, which
    // GL then ignores.
    struct Program {
        unsigned id = 0;
        int viewProjection = -1, camera = -1, fogColor = -1, fogRange = -1, atlas = -1;
        int right = -1, up = -1, screen = -1, maskColor = -1;
    };

    Program MakeProgram(const char* vertexSource, const char* fragmentSource);
    void SetFogUniforms(const Program& p);  // the camera, its view and the fog around it

    static constexpr int MeshInstanceFloats = 20;  // a world matrix and a colour

    // One frame (Renderer.cpp): the view, what the world holds, then the passes. Collecting what
    // the world holds is in RendererCollect.cpp, the name labels' layout in RendererLabels.cpp; the
    // focus's see-through rivals and its mask in RendererFocus.cpp.
    void ClearBatches();
    void SetUpView(const Camera& camera, int width, int height);
    void CollectWorld(const Scene& scene, int width, int height);
    void DrawMeshPass();    // the opaque meshes off the ground
    void DrawGroundPass();  // the ground, the track and the sprites that lie on them, under those
    void DrawSpritePass();  // world sprites and billboards
    void DrawSeeThroughPass();
    void DrawTopPass();  // the labels and crumbs kept on top of everything
    void DrawUiPass(int width, int height);

    void AddMeshKinds();                  // for the meshes of the library that have none yet
    const GameObject* ViewFocus() const;  // the camera's focus, in the frame being drawn
    const Matrix4& WorldMatrix(const GameObject& object);
    void CollectBites();
    void DrawMask(bool withRivals);
    bool ScreenBox(const GameObject& body, float box[4]) const;  // x0, y0, x1, y1 in clip units
    void UpdateSeeThrough(const Scene& scene);
    float SeeThrough(const GameObject* racer) const;  // 1, or less for a rival in the way
    float BodyAlpha(const GameObject& racer) const;   // its body's first material's
    float RacerAlpha(const GameObject& racer) const;  // BodyAlpha, times SeeThrough
    void AddSeeThrough(const GameObject& owner, MeshKind& kind, size_t slot, const Matrix4& world,
                       const Color& color);
    bool Visible(const Matrix4& world, float radius) const;
    void CollectMeshes(const Scene& scene);
    void CollectShadows(const Scene& scene);
    void CollectSprites(const Scene& scene);
    void CollectGlows();  // the lit sprites' copies over them
    void CollectLabels(const Scene& scene);
    void CollectParticles(const Scene& scene);
    void CollectUi(const Engine& engine, int width, int height);
    void CollectNotice(int width, int height);
    void CollectCallout(int width, int height);  // the word on the screen now, if any
    void AddBillboard(Batch& batch, const Vector3& center, float x, float y, float w, float h,
                      const Color& c, const AtlasRegion& region);
    bool ScreenRectOf(const Vector3& center, float halfWidth, float halfHeight,
                      float rect[4]) const;  // a camera-facing rectangle on screen, clip units
    void AddUiQuad(const ScreenRect& rect, const Color& c, const AtlasRegion& region);
    void AddUiText(const std::string& text, const ScreenRect& rect, float pixels, const Color& c);
    void DrawMeshes();  // the opaque ones, off the ground

    GpuDevice _device;
    MeshLibrary _library;
    Atlas _atlas;
    BodyInterpolation _interpolation;
    unsigned _atlasTexture = 0;
    Program _maskProgram, _meshProgram, _groundProgram, _spriteProgram, _billboardProgram,
        _uiProgram;
    std::vector<std::string> _notice;
    std::map<std::string, MeshKind> _kinds;
    Batch _groundSprites, _worldSprites, _billboards, _topBillboards, _ui;
    UiLayout _layout;     // built once a frame, for the labels' room and the screen UI
    Ref<Camera> _camera;  // the view of the frame being drawn

    std::unordered_map<const GameObject*, Matrix4> _worldCache;
    EffectLooks _effects;
    float _focusScale = 1;
    std::unordered_map<const GameObject*, float> _seeThrough;  // per rival racer, this frame
    std::vector<SeeThroughBody> _seeThroughBodies;             // this frame's, far to near
    std::vector<LabelPlace> _labels;
    std::unordered_map<const GameObject*, float> _labelFades;  // the layout's, at the last drawing
    const Scene* _labelsScene = nullptr;                       // of the last drawing
    double _labelsTime = -1;
    float _focusBox[4] = {0, 0, 0, 0};
    int _width = 1, _height = 1;  // of the frame being drawn
    bool _haveFocusBox = false;
    Matrix4 _viewProjection;
    Vector3 _cameraPosition, _cameraRight, _cameraUp, _cameraForward;
    Color _background;
    float _alpha = 0;  // how far the frame is into the next physics step
    double _time = 0;
    int _drawCalls = 0;
};

}  // namespace platform
