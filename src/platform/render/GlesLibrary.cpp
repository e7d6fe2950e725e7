/*
 * Defines the gl* functions that the rest of the program calls, so that it links without the
 * system's OpenGL ES library and reaches it only at run time. OpenGlesLibrary opens the library
 * and has to succeed before the first gl* call. From then on each wrapper hands its arguments,
 * unchanged and in order, to CallImported, along with the shared library object and the function's
 * name, and returns the result where there is one. The wrappers hold no GL state, so the rules on
 * current context and bound objects are OpenGL's own.
 */
#include "platform/render/GlesLibrary.h"

#include "platform/os/SharedLibrary.h"
#include "platform/render/GlApi.h"

namespace platform {

namespace {

// OpenGlesLibrary and the wrappers all reach the library through this one object, so what the
// first opens is what the others call into. As a function-local static it is built on the first
// call, whoever makes it, and so does not depend on the order in which globals of other files are
// initialised.
SharedLibrary& GlesLibrary() {
    // Despite the 2 in its name, this is also the library through which Linux systems offer the ES
    // 3.0 functions. The versioned name is the one present without development packages.
    static SharedLibrary library({"libGLESv2.so.2"});
    return library;
}

}  // namespace

// On failure the loader's reason is wrapped in a sentence: a reason of "not found" gives "OpenGL
// ES 3.0 cannot be loaded (not found)".
bool OpenGlesLibrary(std::string& error) {
    std::string why;
    // The reason goes to a local string first, so the caller's error is written only on failure.
    if (GlesLibrary().Open(why)) return true;
    error = "OpenGL ES 3.0 cannot be loaded (" + why + ")";
    return false;
}

}  // namespace platform

using platform::CallImported;
using platform::GlesLibrary;

// The OpenGL ES functions the renderer and the offscreen context call, each passed on to the
// library's own. A function used anywhere in the drawing must be here too, or the program
// does not link.
extern "C" {

// The pattern of all the wrappers: the function is named twice, once as an address and once as
// text. The address is that of this very wrapper, so it can only serve for the signature; calling
// it would lead straight back here. The compiler cannot check the text against the address, so a
// new wrapper copied from an old one needs both changed.
void GL_APIENTRY glActiveTexture(GLenum texture) {
    CallImported<&glActiveTexture>(GlesLibrary(), "glActiveTexture", texture);
}

void GL_APIENTRY glAttachShader(GLuint program, GLuint shader) {
    CallImported<&glAttachShader>(GlesLibrary(), "glAttachShader", program, shader);
}

void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    CallImported<&glBindBuffer>(GlesLibrary(), "glBindBuffer", target, buffer);
}

void GL_APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer) {
    CallImported<&glBindFramebuffer>(GlesLibrary(), "glBindFramebuffer", target, framebuffer);
}

void GL_APIENTRY glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    CallImported<&glBindRenderbuffer>(GlesLibrary(), "glBindRenderbuffer", target, renderbuffer);
}

void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) {
    CallImported<&glBindTexture>(GlesLibrary(), "glBindTexture", target, texture);
}

void GL_APIENTRY glBindVertexArray(GLuint array) {
    CallImported<&glBindVertexArray>(GlesLibrary(), "glBindVertexArray", array);
}

// Colour and alpha take separate factors, which GpuDevice's constructor needs to keep the target's
// alpha opaque while colours blend.
void GL_APIENTRY glBlendFuncSeparate(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                     GLenum dfactorAlpha) {
    CallImported<&glBlendFuncSeparate>(GlesLibrary(), "glBlendFuncSeparate", sfactorRGB, dfactorRGB,
                                       sfactorAlpha, dfactorAlpha);
}

// A null data pointer is valid and must pass through as it is: it reserves size bytes without
// filling them, as GpuDevice::UploadInstances does when its buffer grows.
void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    CallImported<&glBufferData>(GlesLibrary(), "glBufferData", target, size, data, usage);
}

// Offset and size are in bytes and must lie within the storage last reserved by glBufferData; this
// call cannot enlarge it.
void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                 const void* data) {
    CallImported<&glBufferSubData>(GlesLibrary(), "glBufferSubData", target, offset, size, data);
}

// The status comes back as the return value and not through the GL error flag, so it has to be
// returned to the caller.
GLenum GL_APIENTRY glCheckFramebufferStatus(GLenum target) {
    return CallImported<&glCheckFramebufferStatus>(GlesLibrary(), "glCheckFramebufferStatus",
                                                   target);
}

void GL_APIENTRY glClear(GLbitfield mask) {
    CallImported<&glClear>(GlesLibrary(), "glClear", mask);
}

void GL_APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    CallImported<&glClearColor>(GlesLibrary(), "glClearColor", red, green, blue, alpha);
}

void GL_APIENTRY glCompileShader(GLuint shader) {
    CallImported<&glCompileShader>(GlesLibrary(), "glCompileShader", shader);
}

// With no parameters, only the library and the name are passed. A result of 0 means that no
// program was made.
GLuint GL_APIENTRY glCreateProgram() {
    return CallImported<&glCreateProgram>(GlesLibrary(), "glCreateProgram");
}

GLuint GL_APIENTRY glCreateShader(GLenum type) {
    return CallImported<&glCreateShader>(GlesLibrary(), "glCreateShader", type);
}

void GL_APIENTRY glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    CallImported<&glColorMask>(GlesLibrary(), "glColorMask", red, green, blue, alpha);
}

void GL_APIENTRY glCullFace(GLenum mode) {
    CallImported<&glCullFace>(GlesLibrary(), "glCullFace", mode);
}

// Ids of 0 are ignored by GL. GpuDevice's destructor relies on this, since quad arrays have no
// index buffer.
void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers) {
    CallImported<&glDeleteBuffers>(GlesLibrary(), "glDeleteBuffers", n, buffers);
}

void GL_APIENTRY glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {
    CallImported<&glDeleteFramebuffers>(GlesLibrary(), "glDeleteFramebuffers", n, framebuffers);
}

void GL_APIENTRY glDeleteProgram(GLuint program) {
    CallImported<&glDeleteProgram>(GlesLibrary(), "glDeleteProgram", program);
}

void GL_APIENTRY glDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {
    CallImported<&glDeleteRenderbuffers>(GlesLibrary(), "glDeleteRenderbuffers", n, renderbuffers);
}

// A shader still attached to a program is only marked for deletion and goes when the program does,
// so GpuDevice can give up its shaders as soon as it has linked them.
void GL_APIENTRY glDeleteShader(GLuint shader) {
    CallImported<&glDeleteShader>(GlesLibrary(), "glDeleteShader", shader);
}

void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    CallImported<&glDeleteTextures>(GlesLibrary(), "glDeleteTextures", n, textures);
}

void GL_APIENTRY glDeleteVertexArrays(GLsizei n, const GLuint* arrays) {
    CallImported<&glDeleteVertexArrays>(GlesLibrary(), "glDeleteVertexArrays", n, arrays);
}

void GL_APIENTRY glDepthFunc(GLenum func) {
    CallImported<&glDepthFunc>(GlesLibrary(), "glDepthFunc", func);
}

// Equal values for n and f are allowed and put every fragment at one depth, which is how
// GpuDevice::SetDepthAt works.
void GL_APIENTRY glDepthRangef(GLfloat n, GLfloat f) {
    CallImported<&glDepthRangef>(GlesLibrary(), "glDepthRangef", n, f);
}

void GL_APIENTRY glDepthMask(GLboolean flag) {
    CallImported<&glDepthMask>(GlesLibrary(), "glDepthMask", flag);
}

void GL_APIENTRY glDisable(GLenum cap) {
    CallImported<&glDisable>(GlesLibrary(), "glDisable", cap);
}

// Here first and count are in vertices, not bytes or triangles: a quad drawn as a strip has a
// count of 4.
void GL_APIENTRY glDrawArraysInstanced(GLenum mode, GLint first, GLsizei count,
                                       GLsizei instancecount) {
    CallImported<&glDrawArraysInstanced>(GlesLibrary(), "glDrawArraysInstanced", mode, first, count,
                                         instancecount);
}

// With an index buffer bound, indices is not an address but a byte offset into that buffer, cast
// to a pointer. It must be passed on and never read here.
void GL_APIENTRY glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type,
                                         const void* indices, GLsizei instancecount) {
    CallImported<&glDrawElementsInstanced>(GlesLibrary(), "glDrawElementsInstanced", mode, count,
                                           type, indices, instancecount);
}

void GL_APIENTRY glEnable(GLenum cap) {
    CallImported<&glEnable>(GlesLibrary(), "glEnable", cap);
}

void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    CallImported<&glEnableVertexAttribArray>(GlesLibrary(), "glEnableVertexAttribArray", index);
}

void GL_APIENTRY glFinish() {
    CallImported<&glFinish>(GlesLibrary(), "glFinish");
}

void GL_APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment,
                                           GLenum renderbuffertarget, GLuint renderbuffer) {
    CallImported<&glFramebufferRenderbuffer>(GlesLibrary(), "glFramebufferRenderbuffer", target,
                                             attachment, renderbuffertarget, renderbuffer);
}

void GL_APIENTRY glFrontFace(GLenum mode) {
    CallImported<&glFrontFace>(GlesLibrary(), "glFrontFace", mode);
}

// The library writes n ids straight into the caller's array, which must have room for them;
// nothing is copied on the way.
void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) {
    CallImported<&glGenBuffers>(GlesLibrary(), "glGenBuffers", n, buffers);
}

void GL_APIENTRY glGenFramebuffers(GLsizei n, GLuint* framebuffers) {
    CallImported<&glGenFramebuffers>(GlesLibrary(), "glGenFramebuffers", n, framebuffers);
}

void GL_APIENTRY glGenRenderbuffers(GLsizei n, GLuint* renderbuffers) {
    CallImported<&glGenRenderbuffers>(GlesLibrary(), "glGenRenderbuffers", n, renderbuffers);
}

void GL_APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    CallImported<&glGenTextures>(GlesLibrary(), "glGenTextures", n, textures);
}

void GL_APIENTRY glGenVertexArrays(GLsizei n, GLuint* arrays) {
    CallImported<&glGenVertexArrays>(GlesLibrary(), "glGenVertexArrays", n, arrays);
}

// At most bufSize characters are written, the closing zero included, so a longer log is cut short.
// A null length is allowed when the caller does not need the count.
void GL_APIENTRY glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length,
                                     GLchar* infoLog) {
    CallImported<&glGetProgramInfoLog>(GlesLibrary(), "glGetProgramInfoLog", program, bufSize,
                                       length, infoLog);
}

void GL_APIENTRY glGetProgramiv(GLuint program, GLenum pname, GLint* params) {
    CallImported<&glGetProgramiv>(GlesLibrary(), "glGetProgramiv", program, pname, params);
}

void GL_APIENTRY glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length,
                                    GLchar* infoLog) {
    CallImported<&glGetShaderInfoLog>(GlesLibrary(), "glGetShaderInfoLog", shader, bufSize, length,
                                      infoLog);
}

void GL_APIENTRY glGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    CallImported<&glGetShaderiv>(GlesLibrary(), "glGetShaderiv", shader, pname, params);
}

// The string belongs to the GL library: callers must not free it. It can be null, for example on
// an error, and GpuDevice::Name checks for that.
const GLubyte* GL_APIENTRY glGetString(GLenum name) {
    return CallImported<&glGetString>(GlesLibrary(), "glGetString", name);
}

// The library fills length, size, type and name, while bufSize limits only the name. Several
// neighbouring arguments are plain integers, so two swapped in the call could still compile.
void GL_APIENTRY glGetActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                    GLint* size, GLenum* type, GLchar* name) {
    CallImported<&glGetActiveUniform>(GlesLibrary(), "glGetActiveUniform", program, index, bufSize,
                                      length, size, type, name);
}

// The result is signed because -1 stands for a name that is not an active attribute of the
// program.
GLint GL_APIENTRY glGetAttribLocation(GLuint program, const GLchar* name) {
    return CallImported<&glGetAttribLocation>(GlesLibrary(), "glGetAttribLocation", program, name);
}

// An unknown or unused uniform also gives -1. The glUniform* calls silently ignore that location,
// so a uniform the shader compiler has dropped needs no special case in the caller.
GLint GL_APIENTRY glGetUniformLocation(GLuint program, const GLchar* name) {
    return CallImported<&glGetUniformLocation>(GlesLibrary(), "glGetUniformLocation", program,
                                               name);
}

void GL_APIENTRY glLinkProgram(GLuint program) {
    CallImported<&glLinkProgram>(GlesLibrary(), "glLinkProgram", program);
}

void GL_APIENTRY glPixelStorei(GLenum pname, GLint param) {
    CallImported<&glPixelStorei>(GlesLibrary(), "glPixelStorei", pname, param);
}

// The caller's memory must hold the whole block, row padding included: 2 by 2 pixels of RGBA bytes
// take 16 bytes.
void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                              GLenum type, void* pixels) {
    CallImported<&glReadPixels>(GlesLibrary(), "glReadPixels", x, y, width, height, format, type,
                                pixels);
}

void GL_APIENTRY glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width,
                                       GLsizei height) {
    CallImported<&glRenderbufferStorage>(GlesLibrary(), "glRenderbufferStorage", target,
                                         internalformat, width, height);
}

// The parameter types, down to the two consts of string, must repeat the header's declaration:
// functions with C linkage cannot be overloaded, so a differing definition does not compile. A
// null length means that each string ends with a zero.
void GL_APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                const GLint* length) {
    CallImported<&glShaderSource>(GlesLibrary(), "glShaderSource", shader, count, string, length);
}

void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                              GLsizei height, GLint border, GLenum format, GLenum type,
                              const void* pixels) {
    CallImported<&glTexImage2D>(GlesLibrary(), "glTexImage2D", target, level, internalformat, width,
                                height, border, format, type, pixels);
}

void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    CallImported<&glTexParameteri>(GlesLibrary(), "glTexParameteri", target, pname, param);
}

// Samplers are set through this call too, the value then being the number of a texture unit.
void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    CallImported<&glUniform1i>(GlesLibrary(), "glUniform1i", location, v0);
}

void GL_APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    CallImported<&glUniform4f>(GlesLibrary(), "glUniform4f", location, v0, v1, v2, v3);
}

// count is in matrices, each of 16 floats, so 3 matrices need 48 floats at value.
void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                    const GLfloat* value) {
    CallImported<&glUniformMatrix4fv>(GlesLibrary(), "glUniformMatrix4fv", location, count,
                                      transpose, value);
}

void GL_APIENTRY glUseProgram(GLuint program) {
    CallImported<&glUseProgram>(GlesLibrary(), "glUseProgram", program);
}

// A divisor of 0 moves the attribute on with each vertex, 1 with each instance.
void GL_APIENTRY glVertexAttribDivisor(GLuint index, GLuint divisor) {
    CallImported<&glVertexAttribDivisor>(GlesLibrary(), "glVertexAttribDivisor", index, divisor);
}

// With a buffer bound to GL_ARRAY_BUFFER, pointer is a byte offset into it, and the attribute
// keeps that buffer even after another is bound.
void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                       GLsizei stride, const void* pointer) {
    CallImported<&glVertexAttribPointer>(GlesLibrary(), "glVertexAttribPointer", index, size, type,
                                         normalized, stride, pointer);
}

// x and y are the lower left corner; the other two are a size, not the opposite corner.
void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    CallImported<&glViewport>(GlesLibrary(), "glViewport", x, y, width, height);
}

}  // extern "C"
