#pragma once

#include <memory>

namespace game {

// Cancellation handle of a movement routine: the owner keeps it and can tell the routine to
// stop at its next step. Handles are made only through New and never reused.
class ProcessHandler {
public:
    static std::shared_ptr<ProcessHandler> New();
    void Cancel() { _cancelled = true; }
    bool Cancelled() const { return _cancelled; }

private:
    ProcessHandler() = default;
    bool _cancelled = false;
};

}  // namespace game
