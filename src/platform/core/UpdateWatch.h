#pragma once

namespace platform {

// A check that a scene runs at the start of the update walk and after every update in it: it
// wakes the resting components (Component::RestUpdates) whose update would now do something, so
// that what changes in one component's update reaches those after it in the same frame.
class UpdateWatch {
public:
    virtual ~UpdateWatch() = default;
    virtual void Check() = 0;
};

}  // namespace platform
