#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace game {

// Base of the components that exist once per level scene. A component publishes itself as its
// type's Instance the moment it joins its object, so it is set before any created or first-frame
// hook runs; the last one constructed wins, and one from an unloaded scene tests absent.
// (Publishing from the constructor would hand out the object before it is a T.)
template <class T>
class SingleBehaviour : public platform::Component {
public:
    static const platform::Ref<T>& Instance() { return _instance; }

    void Attached() override { _instance = platform::Ref<T>(static_cast<T*>(this)); }

protected:
    SingleBehaviour() = default;

private:
    static inline platform::Ref<T> _instance;
};

}  // namespace game
