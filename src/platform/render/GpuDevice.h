#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Matrix4.h"

namespace platform {

struct DrawLog;
struct MeshData;

// Vertex arrays for instanced drawing: a mesh (or a unit quad) plus a per-instance stream of
// vec4 attributes starting at location 3.
struct GpuArrays {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned instanceBuffer = 0;
    int instanceVec4s = 0;
    size_t instanceCapacity = 0;  // bytes
};

// The small layer over OpenGL ES 3.0 that the renderer draws through; it counts draw calls.
// Needs a current context for its whole life.
class GpuDevice {
public:
    GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    ~GpuDevice();

    unsigned CreateProgram(const char* vertexSource, const char* fragmentSource);  // throws
    void UseProgram(unsigned program);
    int Uniform(unsigned program, const char* name) const;
    void SetMatrix(int location, const Matrix4& m);
    void SetVector4(int location, float x, float y, float z, float w);
    void SetInt(int location, int value);

    GpuArrays CreateMeshArrays(const MeshData& mesh, int instanceVec4s);
    GpuArrays CreateQuadArrays(int instanceVec4s);  // corners (0,0)..(1,1) at location 0
    void UploadInstances(GpuArrays& arrays, const std::vector<float>& data);
    void DrawIndexedInstanced(const GpuArrays& arrays, uint32_t firstIndex, uint32_t count,
                              int instances);
    void DrawQuadsInstanced(const GpuArrays& arrays, int instances);

    unsigned CreateAlphaTexture(int width, int height, const uint8_t* pixels);
    void BindTexture(unsigned texture);

    void SetViewport(int width, int height);
    void Clear(const Color& color);
    void SetDepth(bool test, bool write);
    void SetDepthAt(float depth);  // every fragment at that depth, 0 to 1; negative: its own
    void SetCulling(bool cull);
    void SetColourWrite(bool write);  // off for a pass that only lays down depth
    void SetBlending(bool blend);     // off for opaque work: the software rasteriser is faster
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;  // rows from top
    void Finish() const;  // waits until every command given so far has been carried out

    std::string Name() const;  // the GL renderer's own name, "llvmpipe (LLVM 15.0.6, 256 bits)"
    int DrawCalls() const { return _drawCalls; }
    void ResetDrawCalls() { _drawCalls = 0; }
    void SetLog(DrawLog* log) { _log = log; }  // null: none kept (the game's way)

private:
    void AddInstanceAttributes(GpuArrays& arrays, int instanceVec4s);

    std::vector<unsigned> _programs;
    std::vector<GpuArrays> _arrays;
    std::vector<unsigned> _textures;
    int _drawCalls = 0;
    unsigned _program = 0;
    DrawLog* _log = nullptr;
};

}  // namespace platform
