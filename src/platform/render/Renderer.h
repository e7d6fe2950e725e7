#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/UiLayout.h"
#include "platform/render/Atlas.h"
#include "platform/render/BodyInterpolation.h"
#include "platform/render/GpuDevice.h"
#include "platform/render/Matrix4.h"
#include "platform/render/MeshLibrary.h"

namespace platform {

class Animator;
class Engine;
class GameObject;
class Scene;

// Draws the active scene of an engine into the current GL target: lit built-in meshes with
// their objects' material colours, world sprites, particle effects, name labels and the screen
// UI, each kind batched into one instanced draw call. Needs a current GL context.
class Renderer {
public:
    Renderer();
    Renderer(const Renderer&) = delete;

    void Observe(const Engine& engine);  // after every frame, drawn or not
    void Draw(const Engine& engine, int width, int height);
    int DrawCalls() const { return _drawCalls; }
    std::string GpuName() const { return _device.Name(); }
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;

private:
    struct MeshKind {
        const MeshData* mesh;
        GpuArrays arrays;
        std::vector<std::vector<float>> opaque;       // per slot
        std::vector<std::vector<float>> translucent;  // per slot
    };
    struct Batch {
        GpuArrays arrays;
        std::vector<float> data;
    };

    const Matrix4& WorldMatrix(const GameObject& object);
    Matrix4 AnimationMatrix(const Animator& animator, const GameObject& body) const;
    bool Visible(const Matrix4& world, float radius) const;
    void CollectMeshes(const Scene& scene);
    void CollectShadows(const Scene& scene);
    void CollectSprites(const Scene& scene);
    void CollectLabels(const Scene& scene);
    void CollectParticles(const Scene& scene);
    void CollectUi(const Engine& engine, int width, int height);
    void AddBillboard(const Vector3& center, float x, float y, float w, float h, const Color& c,
                      const AtlasRegion& region);
    void AddUiQuad(const ScreenRect& rect, const Color& c, const AtlasRegion& region);
    void AddUiText(const std::string& text, const ScreenRect& rect, float pixels, const Color& c);
    void DrawMeshes(bool translucent);
    void SetSdfUniforms(unsigned program, bool fog);

    GpuDevice _device;
    MeshLibrary _library;
    Atlas _atlas;
    BodyInterpolation _interpolation;
    unsigned _atlasTexture = 0;
    unsigned _meshProgram = 0, _spriteProgram = 0, _billboardProgram = 0, _uiProgram = 0;
    std::map<std::string, MeshKind> _kinds;
    Batch _groundSprites, _worldSprites, _billboards, _ui;
    UiLayout _layout;

    std::unordered_map<const GameObject*, Matrix4> _worldCache;
    Matrix4 _viewProjection;
    Vector3 _cameraPosition, _cameraRight, _cameraUp;
    Color _background;
    float _alpha = 0;  // how far the frame is into the next physics step
    double _time = 0;
    int _drawCalls = 0;
};

}  // namespace platform
