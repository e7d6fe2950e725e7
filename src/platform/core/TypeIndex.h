#pragma once

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/ZStretches.h"

namespace platform {

class Component;

// A scene's components of one requested type, in join order: filled from the live components
// the first time the type is asked for, then kept up to date as components join and go.
struct TypeIndex {
    std::function<bool(Component*)> matches;
    std::vector<Component*> items;
    std::unique_ptr<ZStretches> byZ;  // once a look by z has asked for them
    // A joining component's class decides whether it belongs: the answer for each class seen
    // is kept, so that a cast is made once per class, not once per component.
    std::vector<std::pair<const std::type_info*, bool>> byClass;

    bool Takes(Component& c);
};

}  // namespace platform
