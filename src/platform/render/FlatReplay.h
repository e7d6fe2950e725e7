#pragma once

#include <map>
#include <utility>

#include "platform/render/DrawLog.h"
#include "platform/render/GpuDevice.h"

namespace platform {

// Draws a logged frame again with the cheapest shading that puts the same triangles on the same
// pixels: one flat colour, no lighting, fog, texture or blending, the same instance uploads,
// draw calls, depth test, culling and colour writes. The floor a frame's drawing is measured
// against. Needs the context the log was made in, and the arrays it names still alive.
class FlatReplay {
public:
    FlatReplay();
    FlatReplay(const FlatReplay&) = delete;

    void Draw(const DrawLog& log);
    void Finish() const { _device.Finish(); }

private:
    enum class Layout { Mesh, Sprite, Billboard, Ui };

    unsigned FlatProgram(unsigned program);  // the flat one with the logged program's inputs
    int FlatLocation(unsigned program, int location);  // -1 where the flat one has none

    GpuDevice _device;
    unsigned _flat[4] = {};
    std::map<unsigned, unsigned> _programs;              // logged to flat
    std::map<std::pair<unsigned, int>, int> _locations;  // logged program and location to flat
};

}  // namespace platform
