#pragma once

#include <string>

namespace platform {

// A GL ES 3.0 context with no display: EGL on Mesa's surfaceless platform, drawing into a
// framebuffer object of a fixed size. Check IsReady(); Error() says why it is not.
class OffscreenContext {
public:
    OffscreenContext(int width, int height);
    OffscreenContext(const OffscreenContext&) = delete;
    ~OffscreenContext();

    bool IsReady() const { return _ready; }
    const std::string& Error() const { return _error; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    void MakeCurrent();

private:
    bool Create();
    bool Fail(const std::string& why);

    int _width, _height;
    bool _ready = false;
    std::string _error;
    void* _display = nullptr;
    void* _context = nullptr;
    unsigned _framebuffer = 0, _colorBuffer = 0, _depthBuffer = 0;
};

}  // namespace platform
