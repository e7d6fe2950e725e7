/*
 * Defines the EGL entry points itself, so that the program links without libEGL and the system's
 * library is looked up at run time. Each definition hands its arguments, with its own name as a
 * string, to CallImported on one shared library object. OpenEglLibrary opens that same object and
 * reports failure as text.
 */
#include "platform/render/EglLibrary.h"

#include <EGL/egl.h>

#include "platform/os/SharedLibrary.h"

namespace platform {

namespace {

// The local static is built on the first call, so it does not depend on the order in which other
// globals are set up.
SharedLibrary& EglLibrary() {
    static SharedLibrary library({"libEGL.so.1"});
    return library;
}

}  // namespace

// The error text is written only on failure; on success the caller's string is left as it was.
bool OpenEglLibrary(std::string& error) {
    std::string why;
    if (EglLibrary().Open(why)) return true;
    error = "EGL cannot be loaded (" + why + ")";
    return false;
}

}  // namespace platform

using platform::CallImported;
using platform::EglLibrary;

// The EGL functions the offscreen context calls, each passed on to the library's own.
extern "C" {

EGLBoolean EGLAPIENTRY eglBindAPI(EGLenum api) {
    return CallImported<&eglBindAPI>(EglLibrary(), "eglBindAPI", api);
}

// A true result can still come with zero matching configs, so callers have to look at num_config
// too.
EGLBoolean EGLAPIENTRY eglChooseConfig(EGLDisplay dpy, const EGLint* attrib_list,
                                       EGLConfig* configs, EGLint config_size, EGLint* num_config) {
    return CallImported<&eglChooseConfig>(EglLibrary(), "eglChooseConfig", dpy, attrib_list,
                                          configs, config_size, num_config);
}

EGLContext EGLAPIENTRY eglCreateContext(EGLDisplay dpy, EGLConfig config, EGLContext share_context,
                                        const EGLint* attrib_list) {
    return CallImported<&eglCreateContext>(EglLibrary(), "eglCreateContext", dpy, config,
                                           share_context, attrib_list);
}

EGLBoolean EGLAPIENTRY eglDestroyContext(EGLDisplay dpy, EGLContext ctx) {
    return CallImported<&eglDestroyContext>(EglLibrary(), "eglDestroyContext", dpy, ctx);
}

// A non-null result does not prove that the function is supported; the extension string or version
// decides that.
__eglMustCastToProperFunctionPointerType EGLAPIENTRY eglGetProcAddress(const char* procname) {
    return CallImported<&eglGetProcAddress>(EglLibrary(), "eglGetProcAddress", procname);
}

EGLBoolean EGLAPIENTRY eglInitialize(EGLDisplay dpy, EGLint* major, EGLint* minor) {
    return CallImported<&eglInitialize>(EglLibrary(), "eglInitialize", dpy, major, minor);
}

EGLBoolean EGLAPIENTRY eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read,
                                      EGLContext ctx) {
    return CallImported<&eglMakeCurrent>(EglLibrary(), "eglMakeCurrent", dpy, draw, read, ctx);
}

const char* EGLAPIENTRY eglQueryString(EGLDisplay dpy, EGLint name) {
    return CallImported<&eglQueryString>(EglLibrary(), "eglQueryString", dpy, name);
}

}  // extern "C"
