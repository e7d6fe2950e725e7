/*
 * Looks for the component's dynamic class in byClass and calls matches just for a class not yet
 * listed there.
 */
#include "platform/core/TypeIndex.h"

#include "platform/core/Component.h"

namespace platform {

bool TypeIndex::Takes(Component& c) {
    const std::type_info* kind = &typeid(c);
    for (const auto& [seen, takes] : byClass)
        if (seen == kind) return takes;
    const bool takes = matches(&c);
    byClass.emplace_back(kind, takes);
    return takes;
}

}  // namespace platform
