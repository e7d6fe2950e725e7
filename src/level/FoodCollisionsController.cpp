/*
 * Settles what happens when a racer touches a food item: it is eaten or it bursts, and is then
 * destroyed. Eatability comes from FoodController, which measures against the first racer's size,
 * whoever made the contact.
 */
#include "level/FoodCollisionsController.h"

#include "level/FoodController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "racers/PlayerController.h"

namespace game {

FoodCollisionsController::ContactListener FoodCollisionsController::_listener;

void FoodCollisionsController::SetContactListener(ContactListener listener) {
    _listener = std::move(listener);
}

void FoodCollisionsController::ContactBegan(platform::Collider& other) {
    PlayerController* player = other.Owner().GetComponent<PlayerController>();
    if (!player) return;
    platform::GameObject* parent = Owner().Parent();
    // The parent, if there is one, is the whole item, so scale, eat test and destruction apply to
    // it.
    platform::GameObject& item = parent ? *parent : Owner();
    // Two racers can touch one item in the same step; only the first contact counts.
    if (item.IsDestroying()) return;

    const float size = item.LocalScale().z;
    const bool eatable = FoodController::CanPlayerEatIt(item);
    if (_listener) _listener(*player, eatable, size);
    if (eatable) {
        player->Eat(size);
    } else {
        player->ReceiveDamage();
        // Slice copies the item for its pieces, so it has to run before Destroy.
        if (FoodController* food = Owner().GetComponentInParent<FoodController>()) food->Slice();
    }
    GetScene().Destroy(item);
}

}  // namespace game
