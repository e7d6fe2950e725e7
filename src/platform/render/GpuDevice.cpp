/*
 * Turns the renderer's requests into OpenGL ES calls: it builds programs, vertex arrays and
 * textures, sets drawing state, uploads instance data and issues instanced draws. A caller creates
 * its objects first, then picks a program, sets its uniforms, uploads the instances and draws. The
 * ids of what is created are also kept here, and the destructor deletes them, so the ids and
 * GpuArrays handed out own nothing. While a log is set, the calls that record themselves add an
 * entry after their GL work, marked with the program last chosen by UseProgram.
 */
#include "platform/render/GpuDevice.h"

#include <algorithm>
#include <stdexcept>

#include "platform/render/DrawLog.h"
#include "platform/render/GlApi.h"
#include "platform/render/MeshData.h"

namespace platform {

namespace {

// The source must end with a zero, as no length is given. On failure the shader is deleted before
// the throw; on success it is the caller's to delete.
unsigned CompileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that it reads as an empty string if the driver writes nothing; a longer log is
        // cut to fit.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("a shader does not compile: ") + log);
    }
    return shader;
}

// The page keeps no log: only the drawing benchmark asks for one.
#ifdef __EMSCRIPTEN__
constexpr bool LogKept = false;
#else
// Being a constant tested before the log pointer, a false value lets the compiler drop the logging
// code altogether.
constexpr bool LogKept = true;
#endif

// A new entry in the log, of the program in use.
DrawLog::Op& Logged(DrawLog& log, unsigned program, DrawLog::Kind kind) {
    DrawLog::Op& op = log.ops.emplace_back();
    op.kind = kind;
    op.program = program;
    return op;
}
}  // namespace

// Sets what no later method changes: the blend factors, the depth comparison and which way
// triangles face. Blending, depth testing and culling themselves are switched by the setters.
GpuDevice::GpuDevice() {
    glEnable(GL_BLEND);
    // Colour blends by alpha; the target's alpha stays opaque, so read-back frames are too.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Equal depths pass, so of two things drawn at the same depth, as SetDepthAt can make them,
    // the later one shows.
    glDepthFunc(GL_LEQUAL);
    // The world is left-handed (z forward) and reaches clip space unmirrored, so a triangle
    // wound counter-clockwise about its outward normal shows clockwise on the screen.
    glFrontFace(GL_CW);
    // Only chooses the side; nothing is culled until SetCulling turns it on.
    glCullFace(GL_BACK);
}

GpuDevice::~GpuDevice() {
    for (const GpuArrays& a : _arrays) {
        glDeleteVertexArrays(1, &a.vertexArray);
        // Quad arrays have an index buffer id of 0, which GL ignores, so both kinds are deleted
        // alike.
        const GLuint buffers[] = {a.vertexBuffer, a.indexBuffer, a.instanceBuffer};
        glDeleteBuffers(3, buffers);
    }
    for (unsigned t : _textures) glDeleteTextures(1, &t);
    for (unsigned p : _programs) glDeleteProgram(p);
}

// A program joins _programs only once it has linked; one that fails is deleted here before the
// throw.
unsigned GpuDevice::CreateProgram(const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The program keeps its attached shaders alive, so they can be given up before the link result
    // is known, whichever way it went.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("a shader program does not link: ") + log);
    }
    _programs.push_back(program);
    return program;
}

void GpuDevice::UseProgram(unsigned program) {
    glUseProgram(program);
    _program = program;
    if (LogKept && _log) Logged(*_log, _program, DrawLog::Kind::Program);
}

// Gives -1 for a name the program does not use; the setters below then do nothing in GL.
int GpuDevice::Uniform(unsigned program, const char* name) const {
    return glGetUniformLocation(program, name);
}

// Applies to the program in use, so UseProgram comes first. The 16 floats go untransposed, which
// means GL reads them column by column.
void GpuDevice::SetMatrix(int location, const Matrix4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::Matrix);
    op.location = location;
    std::copy(m.m, m.m + 16, op.values);
}

void GpuDevice::SetVector4(int location, float x, float y, float z, float w) {
    glUniform4f(location, x, y, z, w);
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::Vector4);
    op.location = location;
    const float values[] = {x, y, z, w};
    std::copy(values, values + 4, op.values);
}

// For a sampler the value is a texture unit: 0 matches BindTexture.
void GpuDevice::SetInt(int location, int value) {
    glUniform1i(location, value);
}

// The vertex array must be bound already, since it is what records these attributes. The buffer
// gets no storage until the first UploadInstances.
void GpuDevice::AddInstanceAttributes(GpuArrays& arrays, int instanceVec4s) {
    arrays.instanceVec4s = instanceVec4s;
    glGenBuffers(1, &arrays.instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, arrays.instanceBuffer);
    const GLsizei stride = static_cast<GLsizei>(instanceVec4s * 4 * sizeof(float));
    for (int i = 0; i < instanceVec4s; ++i) {
        // Locations 0 to 2 belong to the mesh. With 3 vec4s the stride is 48 bytes, and locations
        // 3, 4 and 5 read from offsets 0, 16 and 32.
        const GLuint location = 3 + i;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(i * 4 * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    }
}

GpuArrays GpuDevice::CreateMeshArrays(const MeshData& mesh, int instanceVec4s) {
    GpuArrays a;
    glGenVertexArrays(1, &a.vertexArray);
    glBindVertexArray(a.vertexArray);
    glGenBuffers(1, &a.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, a.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(MeshVertex), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, tint)));
    glGenBuffers(1, &a.indexBuffer);
    // The vertex array remembers this binding, so it must be made while that array is bound; the
    // draw call then finds its indices by itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint32_t),
                 mesh.indices.data(), GL_STATIC_DRAW);
    AddInstanceAttributes(a, instanceVec4s);
    // Unbound so that later buffer calls cannot change this array by accident.
    glBindVertexArray(0);
    // This copy serves for deletion. The caller's copy is the one whose instanceCapacity
    // UploadInstances updates.
    _arrays.push_back(a);
    return a;
}

GpuArrays GpuDevice::CreateQuadArrays(int instanceVec4s) {
    GpuArrays a;
    glGenVertexArrays(1, &a.vertexArray);
    glBindVertexArray(a.vertexArray);
    // In strip order: corners 0, 1, 2 make one triangle and 1, 2, 3 the other, together the unit
    // square.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenBuffers(1, &a.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, a.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    AddInstanceAttributes(a, instanceVec4s);
    glBindVertexArray(0);
    _arrays.push_back(a);
    return a;
}

// Overwrites the buffer from its start, so the arrays hold only the latest upload; draw before
// uploading the next.
void GpuDevice::UploadInstances(GpuArrays& arrays, const std::vector<float>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, arrays.instanceBuffer);
    const size_t bytes = data.size() * sizeof(float);
    // Doubling leaves room to grow: 100 floats (400 bytes) reserve 800, so a later 150 floats (600
    // bytes) fit without a new allocation.
    if (bytes > arrays.instanceCapacity) {
        arrays.instanceCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(arrays.instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::Upload);
    op.arrays = arrays;
    op.data = data;
}

void GpuDevice::DrawIndexedInstanced(const GpuArrays& arrays, uint32_t firstIndex, uint32_t count,
                                     int instances) {
    // An empty draw is neither counted nor logged.
    if (instances <= 0 || count == 0) return;
    glBindVertexArray(arrays.vertexArray);
    // The offset is in bytes: a firstIndex of 6 becomes 24.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(firstIndex * sizeof(uint32_t)),
                            instances);
    ++_drawCalls;
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::DrawIndexed);
    op.arrays = arrays;
    op.first = firstIndex;
    op.count = count;
    op.instances = instances;
}

void GpuDevice::DrawQuadsInstanced(const GpuArrays& arrays, int instances) {
    if (instances <= 0) return;
    glBindVertexArray(arrays.vertexArray);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, instances);
    ++_drawCalls;
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::DrawQuads);
    op.arrays = arrays;
    op.instances = instances;
}

// Each pixel is one byte, which shaders read from the red channel. The texture is left bound to
// the active unit, so BindTexture is needed before drawing with another.
unsigned GpuDevice::CreateAlphaTexture(int width, int height, const uint8_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without gaps. At GL's default of 4, a row 5 pixels wide would be read as 8
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 exists, and the default filter expects mipmaps, without which the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _textures.push_back(texture);
    return texture;
}

void GpuDevice::BindTexture(unsigned texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

std::string GpuDevice::Name() const {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    return std::string(renderer ? reinterpret_cast<const char*>(renderer) : "?") + ", " +
           (version ? reinterpret_cast<const char*>(version) : "?");
}

void GpuDevice::SetViewport(int width, int height) {
    glViewport(0, 0, width, height);
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::Viewport);
    op.a = width;
    op.b = height;
}

void GpuDevice::Clear(const Color& color) {
    // glClear obeys the depth mask, so a pass that turned depth writing off would otherwise leave
    // old depths in place. Depth writing stays on afterwards. The colour mask counts too, and is
    // left as the caller set it.
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::Clear);
    op.color = color;
}

// In GL, switching the test off also stops depth writes, so write has effect only together with
// test.
void GpuDevice::SetDepth(bool test, bool write) {
    if (test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::Depth);
    op.a = test;
    op.b = write;
}

// With near and far equal, the range shrinks to a point: at 0.25 each fragment lands on 0.25. The
// setting lasts until a negative depth restores the full range.
void GpuDevice::SetDepthAt(float depth) {
    if (depth < 0)
        glDepthRangef(0, 1);
    else
        glDepthRangef(depth, depth);
    if (!LogKept || !_log) return;
    DrawLog::Op& op = Logged(*_log, _program, DrawLog::Kind::DepthAt);
    op.values[0] = depth;
}

void GpuDevice::SetBlending(bool blend) {
    if (blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void GpuDevice::SetCulling(bool cull) {
    if (cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (LogKept && _log) Logged(*_log, _program, DrawLog::Kind::Culling).a = cull;
}

void GpuDevice::SetColourWrite(bool write) {
    const GLboolean on = write ? GL_TRUE : GL_FALSE;
    glColorMask(on, on, on, on);
    if (LogKept && _log) Logged(*_log, _program, DrawLog::Kind::ColourWrite).a = write;
}

void GpuDevice::Finish() const {
    glFinish();
}

void GpuDevice::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    // Widened before multiplying, so a large image does not overflow int. An image of 2 by 3 takes
    // 24 bytes.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows start at the bottom; images start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> line(row);
    // Swaps rows from both ends inwards: with 5 rows, 0 and 4, then 1 and 3, while the middle row
    // stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + y * row;
        uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::copy(a, a + row, line.begin());
        std::copy(b, b + row, a);
        std::copy(line.begin(), line.end(), b);
    }
}

}  // namespace platform
