#pragma once

#include "platform/core/Component.h"

namespace game {

// On the child of a food item that carries its collider: eats or bursts when a racer touches it.
class FoodCollisionsController : public platform::Component {
public:
    void ContactBegan(platform::Collider& other) override;
};

}  // namespace game
