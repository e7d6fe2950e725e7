/*
 * Defines SDL functions under their own names and passes each call on to the SDL2 library loaded
 * at run time, so callers use SDL.h as usual. They share one SharedLibrary, which OpenSdlLibrary
 * loads; CallImported finds each function in it by name on the first call and keeps the pointer.
 * OpenSdlLibrary has to succeed before the first SDL call, since a lookup that finds no symbol
 * throws.
 */
#include "platform/os/SdlLibrary.h"

#include <SDL.h>

#include "platform/os/SharedLibrary.h"

namespace platform {

namespace {

// Built on first use, so it is ready whatever order other files' globals are set up in.
SharedLibrary& SdlLibrary() {
    static SharedLibrary library({"libSDL2-2.0.so.0"});
    return library;
}

}  // namespace

// On success error is left as it was; only a failure writes it.
bool OpenSdlLibrary(std::string& error) {
    std::string why;
    if (SdlLibrary().Open(why)) return true;
    error = "SDL2 cannot be loaded (" + why + ")";
    return false;
}

// Asking does not load the library.
bool SdlLibraryIsOpen() {
    return SdlLibrary().IsOpen();
}

}  // namespace platform

using platform::CallImported;
using platform::SdlLibrary;

// The SDL functions the window and the speakers call, each passed on to the library's own.
extern "C" {

// The name and signature match SDL.h's declaration, so &SDL_ClearQueuedAudio is this very
// function; CallImported takes from it only the type to cast the found symbol to. The string must
// spell the same name, as the compiler does not check one against the other. The same holds for
// the functions below.
void SDLCALL SDL_ClearQueuedAudio(SDL_AudioDeviceID dev) {
    CallImported<&SDL_ClearQueuedAudio>(SdlLibrary(), "SDL_ClearQueuedAudio", dev);
}

void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    CallImported<&SDL_CloseAudioDevice>(SdlLibrary(), "SDL_CloseAudioDevice", dev);
}

SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return CallImported<&SDL_CreateWindow>(SdlLibrary(), "SDL_CreateWindow", title, x, y, w, h,
                                           flags);
}

void SDLCALL SDL_DestroyWindow(SDL_Window* window) {
    CallImported<&SDL_DestroyWindow>(SdlLibrary(), "SDL_DestroyWindow", window);
}

SDL_GLContext SDLCALL SDL_GL_CreateContext(SDL_Window* window) {
    return CallImported<&SDL_GL_CreateContext>(SdlLibrary(), "SDL_GL_CreateContext", window);
}

void SDLCALL SDL_GL_DeleteContext(SDL_GLContext context) {
    CallImported<&SDL_GL_DeleteContext>(SdlLibrary(), "SDL_GL_DeleteContext", context);
}

// The pointers go through unchanged, so the library writes straight into the caller's variables.
// This size is in pixels and can differ from SDL_GetWindowSize on a high-density display.
void SDLCALL SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    CallImported<&SDL_GL_GetDrawableSize>(SdlLibrary(), "SDL_GL_GetDrawableSize", window, w, h);
}

// SDL uses these attributes when it makes the window and the context, so they have to be set
// before SDL_CreateWindow.
int SDLCALL SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    return CallImported<&SDL_GL_SetAttribute>(SdlLibrary(), "SDL_GL_SetAttribute", attr, value);
}

int SDLCALL SDL_GL_SetSwapInterval(int interval) {
    return CallImported<&SDL_GL_SetSwapInterval>(SdlLibrary(), "SDL_GL_SetSwapInterval", interval);
}

void SDLCALL SDL_GL_SwapWindow(SDL_Window* window) {
    CallImported<&SDL_GL_SwapWindow>(SdlLibrary(), "SDL_GL_SwapWindow", window);
}

const char* SDLCALL SDL_GetCurrentVideoDriver() {
    return CallImported<&SDL_GetCurrentVideoDriver>(SdlLibrary(), "SDL_GetCurrentVideoDriver");
}

// This needs the loaded library too, so a failed load is reported through OpenSdlLibrary's error
// instead. The text lies in SDL's own buffer, and a later SDL error may overwrite it.
const char* SDLCALL SDL_GetError() {
    return CallImported<&SDL_GetError>(SdlLibrary(), "SDL_GetError");
}

Uint64 SDLCALL SDL_GetPerformanceCounter() {
    return CallImported<&SDL_GetPerformanceCounter>(SdlLibrary(), "SDL_GetPerformanceCounter");
}

// Ticks per second: a counter difference of 3,000,000 at a frequency of 1,000,000,000 is 3 ms.
Uint64 SDLCALL SDL_GetPerformanceFrequency() {
    return CallImported<&SDL_GetPerformanceFrequency>(SdlLibrary(), "SDL_GetPerformanceFrequency");
}

Uint32 SDLCALL SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev) {
    return CallImported<&SDL_GetQueuedAudioSize>(SdlLibrary(), "SDL_GetQueuedAudioSize", dev);
}

void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    CallImported<&SDL_GetWindowSize>(SdlLibrary(), "SDL_GetWindowSize", window, w, h);
}

int SDLCALL SDL_Init(Uint32 flags) {
    return CallImported<&SDL_Init>(SdlLibrary(), "SDL_Init", flags);
}

int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    return CallImported<&SDL_InitSubSystem>(SdlLibrary(), "SDL_InitSubSystem", flags);
}

// Returns 0 on failure. A device opens paused and stays silent until SDL_PauseAudioDevice is
// called with 0.
SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture,
                                              const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                              int allowed_changes) {
    return CallImported<&SDL_OpenAudioDevice>(SdlLibrary(), "SDL_OpenAudioDevice", device,
                                              iscapture, desired, obtained, allowed_changes);
}

void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    CallImported<&SDL_PauseAudioDevice>(SdlLibrary(), "SDL_PauseAudioDevice", dev, pause_on);
}

int SDLCALL SDL_PollEvent(SDL_Event* event) {
    return CallImported<&SDL_PollEvent>(SdlLibrary(), "SDL_PollEvent", event);
}

// len counts bytes, not samples. SDL copies the data, so the caller may reuse its buffer on
// return.
int SDLCALL SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    return CallImported<&SDL_QueueAudio>(SdlLibrary(), "SDL_QueueAudio", dev, data, len);
}

// Shuts SDL down but leaves the library loaded, so the kept function pointers stay valid.
void SDLCALL SDL_Quit() {
    CallImported<&SDL_Quit>(SdlLibrary(), "SDL_Quit");
}

void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
    CallImported<&SDL_QuitSubSystem>(SdlLibrary(), "SDL_QuitSubSystem", flags);
}

SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    return CallImported<&SDL_SetHint>(SdlLibrary(), "SDL_SetHint", name, value);
}

int SDLCALL SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    return CallImported<&SDL_WaitEventTimeout>(SdlLibrary(), "SDL_WaitEventTimeout", event,
                                               timeout);
}

}  // extern "C"
