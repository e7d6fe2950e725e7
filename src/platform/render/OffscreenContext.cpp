/*
 * Opens an OpenGL ES context on Mesa's surfaceless EGL platform and gives it a colour and a depth
 * renderbuffer to draw into. The constructor runs Create once; it stops at the first step that
 * fails, leaves the reason through Fail, and the object then stays unready. Handles go into fields
 * as soon as they exist, so the destructor can release a context and buffers left by a partly
 * finished Create.
 */
#include "platform/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/render/EglLibrary.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlesLibrary.h"

namespace platform {

OffscreenContext::OffscreenContext(int width, int height) : _width(width), _height(height) {
    _ready = Create();
}

OffscreenContext::~OffscreenContext() {
    // Null when Create failed before it had a context, and then there is no GL object to delete
    // either. The context must be current first, since the GL names belong to it.
    if (_context) {
        MakeCurrent();
        if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
        const GLuint buffers[] = {_colorBuffer, _depthBuffer};
        glDeleteRenderbuffers(2, buffers);
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
    }
    // The display is left initialised: EGL displays are shared by the whole process, and
    // terminating one unloads Mesa's driver, whose own allocations then go unaccounted.
}

// Returns false whatever the reason, so that Create can record it and leave in one statement.
bool OffscreenContext::Fail(const std::string& why) {
    _error = why;
    return false;
}

bool OffscreenContext::Create() {
    std::string why;
    if (!OpenEglLibrary(why) || !OpenGlesLibrary(why)) return Fail(why);
    // Asked without a display, EGL lists its client extensions, or returns null if it cannot.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless"))
        return Fail("EGL has no surfaceless platform (Mesa's libegl-mesa0 is not installed)");
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail("EGL lacks eglGetPlatformDisplayEXT");
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return Fail("EGL cannot open a surfaceless display");
    _display = display;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return Fail("EGL cannot be initialised");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("EGL has no OpenGL ES");
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, which is why the count is tested as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        // Some drivers offer surfaceless contexts only without a config.
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return Fail("EGL cannot create an OpenGL ES 3.0 context");
    // Stored before it is made current, so that a failure in the next step still gets it
    // destroyed.
    _context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return Fail("EGL cannot make a context current without a surface");

    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glGenRenderbuffers(1, &_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
    glGenRenderbuffers(1, &_depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail("the offscreen framebuffer is incomplete");
    return true;
}

// Without a surface there is no usable default framebuffer, so ours is bound again along with the
// context.
void OffscreenContext::MakeCurrent() {
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context);
    if (_framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
}

}  // namespace platform
