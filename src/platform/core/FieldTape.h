#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Component;
class Object;

// A component's field values in field-list order, recorded from one component and played into a
// fresh one of the same type: how a copy gets its fields.
class FieldTape {
public:
    // References into the copied tree: from the original object or component to its copy.
    using Redirects = std::vector<std::pair<const Object*, Object*>>;
    using Value = std::variant<float, int, bool, std::string, Vector2, Vector3, Quaternion, Color,
                               Object*, size_t>;

    explicit FieldTape(Component& source);
    void PlayInto(Component& copy, const Redirects& redirects) const;  // a redirected reference
                                                                       // points at the copy

private:
    std::vector<Value> _values;
};

}  // namespace platform
