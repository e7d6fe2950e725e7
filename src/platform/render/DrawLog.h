#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GpuDevice.h"

namespace platform {

// What a GPU device was asked to do while it kept a log: the target's size and clears, the
// programs, their matrices and vectors, the instance uploads, the depth, culling and colour
// write switches and the draw calls, in order. A flat replay (FlatReplay) draws the same
// triangles from it in the same calls with the cheapest shading, as the floor a frame is
// measured against.
struct DrawLog {
    enum class Kind {
        Viewport,     // a, b: width and height
        Clear,        // color
        Program,      // program
        Matrix,       // location, values[16]
        Vector4,      // location, values[4]
        Upload,       // arrays, data
        DrawIndexed,  // arrays, first, count, instances
        DrawQuads,    // arrays, instances
        Depth,        // a: test, b: write
        DepthAt,      // values[0]
        Culling,      // a
        ColourWrite,  // a
    };
    struct Op {
        Kind kind = Kind::Viewport;
        unsigned program = 0;  // the one in use
        int location = -1;
        int a = 0, b = 0;
        uint32_t first = 0, count = 0;
        int instances = 0;
        GpuArrays arrays;
        Color color;
        float values[16] = {};
        std::vector<float> data;
    };

    std::vector<Op> ops;

    int DrawCalls() const {
        int calls = 0;
        for (const Op& op : ops)
            calls += op.kind == Kind::DrawIndexed || op.kind == Kind::DrawQuads;
        return calls;
    }
    int64_t Triangles() const {  // drawn, every instance counted
        int64_t triangles = 0;
        for (const Op& op : ops)
            if (op.kind == Kind::DrawIndexed)
                triangles += static_cast<int64_t>(op.count / 3) * op.instances;
            else if (op.kind == Kind::DrawQuads)
                triangles += 2 * static_cast<int64_t>(op.instances);
        return triangles;
    }
};

}  // namespace platform
