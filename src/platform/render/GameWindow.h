#pragma once

#include <cstdint>
#include <string>

namespace platform {

class ManualInput;

// The game's window through SDL2 with an OpenGL ES 3.0 context: the mouse acts as the finger,
// touch is used where the system has it. Check IsOpen(); Error() says why it is not.
class GameWindow {
public:
    static bool DisplayPresent();  // $DISPLAY or $WAYLAND_DISPLAY is set

    GameWindow(const std::string& title, int width, int height);
    GameWindow(const GameWindow&) = delete;
    ~GameWindow();

    bool IsOpen() const { return _window != nullptr && _context != nullptr; }
    const std::string& Error() const { return _error; }
    bool PumpEvents(ManualInput& input);  // feeds the pointer; false once the window is closed
    // Minimised or out of focus since the last events pumped: the player is away from the game.
    bool Away() const { return _minimised || _unfocused; }
    void WaitForEvent(int milliseconds);  // sleeps until an event comes, at most this long
    void Present();
    int Width() const { return _width; }  // drawable pixels
    int Height() const { return _height; }
    double Seconds() const;  // a monotonic clock

private:
    void UpdateSize(ManualInput& input);
    void WindowEvent(uint8_t event, ManualInput& input);

    void* _window = nullptr;
    void* _context = nullptr;
    std::string _error;
    int _width = 0, _height = 0;
    int64_t _finger = -1;  // the touch that acts as the pointer, or -1
    // Told by the window's events only: a window that is never told it has focus plays on.
    bool _minimised = false;
    bool _unfocused = false;
};

}  // namespace platform
