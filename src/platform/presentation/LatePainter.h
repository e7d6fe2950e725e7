#pragma once

namespace platform {

// Whoever paints a renderer later than its colours change: before anything reads what the
// renderer shows, the renderer asks it to catch up.
class LatePainter {
public:
    virtual void PaintNow() = 0;  // brings every renderer it paints up to date

protected:
    ~LatePainter() = default;
};

}  // namespace platform
