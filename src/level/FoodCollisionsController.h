#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace game {

class PlayerController;

// On the child of a food item that carries its collider: eats or bursts when a racer touches it.
class FoodCollisionsController : public platform::Component {
public:
    // Who touched which size of item and whether it was eaten; for tools that watch a race
    // (the runner's trace). The game itself never listens.
    using ContactListener =
        std::function<void(const PlayerController& racer, bool eaten, float size)>;
    static void SetContactListener(ContactListener listener);

    void ContactBegan(platform::Collider& other) override;

private:
    static ContactListener _listener;
};

}  // namespace game
