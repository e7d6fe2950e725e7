#pragma once

namespace platform {

// What a frame wrote down about itself, of a kind the game defines: the engine keeps one and
// empties it as the next frame starts, after whoever wanted to has read it. What is written
// between frames (a scene loaded before the first one) belongs to the next frame.
class FrameRecord {
public:
    virtual ~FrameRecord() = default;
    virtual void Clear() = 0;  // back to a frame in which nothing has happened yet
};

}  // namespace platform
