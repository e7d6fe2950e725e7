#pragma once

#include "platform/Component.h"
#include "platform/Object.h"

namespace game {

// Base of the components that exist once per level scene. The constructor publishes the
// component as its type's Instance, so it is set before any created or first-frame hook runs;
// the last one constructed wins, and one from an unloaded scene tests absent.
template <class T>
class SingleBehaviour : public platform::Component {
public:
    static const platform::Ref<T>& Instance() { return _instance; }

protected:
    SingleBehaviour() { _instance = platform::Ref<T>(static_cast<T*>(this)); }

private:
    static inline platform::Ref<T> _instance;
};

}  // namespace game
