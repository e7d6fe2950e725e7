#pragma once

#include <memory>
#include <string>

#include "app/runner/AppError.h"
#include "app/runner/RunOptions.h"

namespace platform {
class SceneDocument;
}

namespace app {

// What the sweeping process makes once, before its first race, for the copies of itself that
// play its races: the scene file read and parsed, which every copy builds its level from.
class SweepCopy {
public:
    // A scene file that cannot be read or parsed is left to each race, which says so; an empty
    // path prepares nothing.
    explicit SweepCopy(const std::string& scenePath);
    // One race with the options the program reads from its arguments (--race-result), played
    // headless as the program plays it, in this copy that ends with it.
    AppErrors Play(RunOptions options) const;

private:
    std::shared_ptr<const platform::SceneDocument> _scene;
};

}  // namespace app
