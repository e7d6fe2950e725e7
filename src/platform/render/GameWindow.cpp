/*
 * Opens an SDL window with an OpenGL ES context and turns its events into one pointer for
 * ManualInput. The constructor goes step by step and stops at the first failure, leaving a message
 * and a null window or context, which is what IsOpen looks at; the other methods that use the
 * window need it to have succeeded. PumpEvents is meant to run regularly: it feeds the pointer,
 * keeps the drawable size current and updates the flags behind Away. Pointer positions are passed
 * on in drawable pixels, whichever device they come from.
 */
#include "platform/render/GameWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/input/ManualInput.h"
#include "platform/os/SdlLibrary.h"
#include "platform/render/GlesLibrary.h"

namespace platform {

bool GameWindow::DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as absent.
    return (x && *x) || (wayland && *wayland);
}

GameWindow::GameWindow(const std::string& title, int width, int height) {
    // Both libraries are opened at run time, so this comes before any SDL call. If SDL fails, the
    // second is not tried and the error is SDL's.
    if (!OpenSdlLibrary(_error) || !OpenGlesLibrary(_error)) return;
    // Touch drives the pointer itself; mouse events copied from touches would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        _error = std::string("SDL cannot start its video: ") + SDL_GetError();
        return;
    }
    // Without a reachable display SDL falls back to drivers that show nothing (offscreen,
    // the console): a window nobody sees is no window, unless SDL_VIDEODRIVER asked for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string name = driver ? driver : "";
    // With SDL_VIDEODRIVER unset or empty, a fallback such as "offscreen" is refused here; with it
    // set, whatever driver SDL chose is accepted.
    if ((!asked || !*asked) && name != "x11" && name != "wayland") {
        _error = "SDL cannot reach the display (it offers only the '" + name + "' video driver)";
        return;
    }
    // These must be set before the window is created, because SDL picks the window's pixel format
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        _error = std::string("SDL cannot open a window: ") + SDL_GetError();
        return;
    }
    _window = window;
    _context = SDL_GL_CreateContext(window);
    if (!_context) {
        _error = std::string("SDL cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        return;
    }
    // Asks for buffer swaps to wait for the display's refresh.
    SDL_GL_SetSwapInterval(1);
    // On a high-DPI display this can be larger than the size asked for: a window 800 points wide
    // may have 1600 pixels.
    SDL_GL_GetDrawableSize(window, &_width, &_height);
}

GameWindow::~GameWindow() {
    // Without the library there are no SDL functions to call and nothing was made. Otherwise the
    // context goes before its window, and SDL_Quit comes last, also after a constructor that
    // stopped halfway.
    if (!SdlLibraryIsOpen()) return;
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    SDL_Quit();
}

// The size kept here and the input's screen change together, so that pointer positions and the
// screen they are compared with stay in the same pixels.
void GameWindow::UpdateSize(ManualInput& input) {
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &_width, &_height);
    input.SetScreen(_width, _height);
}

// Hiding and losing focus are tracked apart because their events come independently: a window
// restored without focus still counts as away until the focus event arrives.
void GameWindow::WindowEvent(uint8_t event, ManualInput& input) {
    switch (event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateSize(input);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            _minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            _minimised = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _unfocused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _unfocused = false;
            break;
        default:
            break;
    }
}

bool GameWindow::PumpEvents(ManualInput& input) {
    SDL_Window* window = static_cast<SDL_Window*>(_window);
    // With a window of 800 points and a drawable of 1600 pixels the factor is 2, so a click at 100
    // becomes 200. The lower limit of 1 in the divisions covers a window that reports zero size.
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window, &windowW, &windowH);
    // Mouse positions come in window points; the game works in drawable pixels.
    const float sx = static_cast<float>(_width) / std::max(windowW, 1);
    const float sy = static_cast<float>(_height) / std::max(windowH, 1);
    SDL_Event e;
    // Closing or Escape only clears this flag; the loop still empties the queue, so a release
    // waiting behind it reaches the input.
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                WindowEvent(e.window.event, input);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // The check on the mouse's id drops events made from touches even if they arrive
                // despite the hint.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.Press(e.button.x * sx, e.button.y * sy);
                break;
            // Moves are passed on whether or not the button is down; telling a drag from a hover
            // is left to the input.
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.Move(e.motion.x * sx, e.motion.y * sy);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.Release();
                break;
            case SDL_FINGERDOWN:
                // The first finger down becomes the pointer and others are ignored until it lifts.
                // Touch positions run from 0 to 1 across the window, so they are multiplied by the
                // drawable size: 0.5 of 1600 is 800.
                if (_finger < 0) {
                    _finger = e.tfinger.fingerId;
                    input.Press(e.tfinger.x * _width, e.tfinger.y * _height);
                }
                break;
            case SDL_FINGERMOTION:
                if (e.tfinger.fingerId == _finger)
                    input.Move(e.tfinger.x * _width, e.tfinger.y * _height);
                break;
            case SDL_FINGERUP:
                // Another finger lifting does not release the pointer. Once the tracked one is
                // gone, a finger still resting on the screen does not take over; it takes a new
                // touch.
                if (e.tfinger.fingerId == _finger) {
                    _finger = -1;
                    input.Release();
                }
                break;
            default:
                break;
        }
    }
    return open;
}

void GameWindow::WaitForEvent(int milliseconds) {
    // Given null, SDL leaves the event in the queue, so the next PumpEvents still receives it.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void GameWindow::Present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

double GameWindow::Seconds() const {
    // The counter starts at an arbitrary point, so only differences between two calls mean
    // anything. Converting before the division keeps the fractions of a second.
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace platform
