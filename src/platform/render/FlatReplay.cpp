/*
 * Replays a DrawLog through a device of its own, swapping each logged program for one of four flat
 * ones. Programs are matched by their vertex inputs and uniforms by name, and both answers are
 * cached, so GL is asked about each just once. Draw then walks the log in order, since each
 * operation relies on the state left by those before it. The GL context must be current from the
 * constructor on, because that is where the flat programs are made.
 */
#include "platform/render/FlatReplay.h"

#include <algorithm>
#include <string>

#include "platform/render/GlApi.h"
#include "platform/render/Matrix4.h"

namespace platform {

namespace {

// Each places its corners exactly as the renderer's program of the same inputs does, and
// nothing else.
constexpr const char* FlatMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The input locations here and in the other flat programs have to agree with the logged arrays,
// which are drawn as they are. A sprite's corners lie in its own plane z = 0.
constexpr const char* FlatSpriteVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aCorner, 0.0, 1.0));
}
)";

// The rectangle holds an offset from the centre and a size, both measured along the camera's right
// and up. With (-0.5, -0.5, 1, 1), corner (1, 1) lands half a unit right of the centre and half a
// unit above it.
constexpr const char* FlatBillboardVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aCenter;
layout(location = 4) in vec4 aRect;
uniform mat4 uViewProjection;
uniform vec4 uRight;
uniform vec4 uUp;
void main() {
    vec3 world = aCenter.xyz + uRight.xyz * (aRect.x + aCorner.x * aRect.z) +
                 uUp.xyz * (aRect.y + aCorner.y * aRect.w);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The rectangle is its top left and size with y down, so the corner's y is flipped. On a screen of
// 800 by 600, (0, 0, 400, 300) puts corner (0, 1) at (-1, 1), the top left, and corner (1, 0) at
// (0, 0), the middle.
constexpr const char* FlatUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 aRect;
uniform vec4 uScreen;
void main() {
    vec2 p = aRect.xy + vec2(aCorner.x, 1.0 - aCorner.y) * aRect.zw;
    gl_Position = vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// It takes no input from the vertex stage, which lets the one source link with all four vertex
// shaders.
constexpr const char* FlatFragment = R"(#version 300 es
precision highp float;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.5, 0.5, 0.5, 1.0);
}
)";

}  // namespace

FlatReplay::FlatReplay() {
    // The order must follow the Layout enum, whose values index _flat in FlatProgram.
    const char* sources[] = {FlatMeshVertex, FlatSpriteVertex, FlatBillboardVertex, FlatUiVertex};
    for (int i = 0; i < 4; ++i) _flat[i] = _device.CreateProgram(sources[i], FlatFragment);
}

unsigned FlatReplay::FlatProgram(unsigned program) {
    const auto it = _programs.find(program);
    if (it != _programs.end()) return it->second;
    // Known by its inputs: meshes have positions, billboards centres, sprites corners and a
    // world matrix, the screen's quads corners and a rectangle.
    auto has = [program](const char* name) { return glGetAttribLocation(program, name) >= 0; };
    // The order of the questions matters: the mesh inputs include aModel0 as well, so aPosition is
    // asked about before it. A program with none of the three names counts as the screen's.
    Layout layout = Layout::Ui;
    if (has("aPosition"))
        layout = Layout::Mesh;
    else if (has("aCenter"))
        layout = Layout::Billboard;
    else if (has("aModel0"))
        layout = Layout::Sprite;
    return _programs[program] = _flat[static_cast<int>(layout)];
}

int FlatReplay::FlatLocation(unsigned program, int location) {
    const auto key = std::make_pair(program, location);
    const auto it = _locations.find(key);
    if (it != _locations.end()) return it->second;
    // The logged program's uniform of that location, by name, in the flat program.
    int flat = -1;
    // Locations are handed out for each program separately, so a number from the logged program
    // means nothing in the flat one. The way across is to find the active uniform that has this
    // location and look its name up again. A location of -1 skips the search.
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count && location >= 0; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        if (glGetUniformLocation(program, name) == location)
            flat = glGetUniformLocation(FlatProgram(program), name);
    }
    // A miss is kept as -1 too, so the search is not repeated. GL ignores values set at location
    // -1, which is how uniforms that the flat program lacks, such as those for shading, drop out.
    return _locations[key] = flat;
}

void FlatReplay::Draw(const DrawLog& log) {
    // Set once for the whole replay, as the log has no operation that would turn blending on
    // again.
    _device.SetBlending(false);
    for (const DrawLog::Op& op : log.ops) switch (op.kind) {
            case DrawLog::Kind::Viewport:
                _device.SetViewport(op.a, op.b);
                break;
            case DrawLog::Kind::Clear:
                _device.Clear(op.color);
                break;
            case DrawLog::Kind::Program:
                _device.UseProgram(FlatProgram(op.program));
                break;
            // The operation names the program it was logged under, and the location is translated
            // for that one. The flat counterpart is in use by then if the log holds the program
            // switch first.
            case DrawLog::Kind::Matrix: {
                Matrix4 m;
                std::copy(op.values, op.values + 16, m.m);
                _device.SetMatrix(FlatLocation(op.program, op.location), m);
                break;
            }
            case DrawLog::Kind::Vector4:
                _device.SetVector4(FlatLocation(op.program, op.location), op.values[0],
                                   op.values[1], op.values[2], op.values[3]);
                break;
            // The log is const, so the upload works on a copy of the array names; the buffers
            // behind them are the logged ones and are refilled for the draws that follow.
            case DrawLog::Kind::Upload: {
                GpuArrays arrays =
                    op.arrays;  // big enough already: the log's own upload made it so
                _device.UploadInstances(arrays, op.data);
                break;
            }
            case DrawLog::Kind::DrawIndexed:
                _device.DrawIndexedInstanced(op.arrays, op.first, op.count, op.instances);
                break;
            case DrawLog::Kind::DrawQuads:
                _device.DrawQuadsInstanced(op.arrays, op.instances);
                break;
            case DrawLog::Kind::Depth:
                _device.SetDepth(op.a, op.b);
                break;
            case DrawLog::Kind::DepthAt:
                _device.SetDepthAt(op.values[0]);
                break;
            case DrawLog::Kind::Culling:
                _device.SetCulling(op.a);
                break;
            // Draws with colour writes off can still fill the depth buffer and so decide which
            // later pixels are drawn; leaving the switch out would change the work measured.
            case DrawLog::Kind::ColourWrite:
                _device.SetColourWrite(op.a);
                break;
        }
}

}  // namespace platform
