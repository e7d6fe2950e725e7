#include "level/FoodCollisionsController.h"

#include "level/FoodController.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "racers/PlayerController.h"

namespace game {

void FoodCollisionsController::ContactBegan(platform::Collider& other) {
    PlayerController* player = other.Owner().GetComponent<PlayerController>();
    if (!player) return;
    platform::GameObject* parent = Owner().Parent();
    platform::GameObject& item = parent ? *parent : Owner();
    // Two racers can touch one item in the same step; only the first contact counts.
    if (item.IsDestroying()) return;

    if (FoodController::CanPlayerEatIt(item)) {
        player->Eat(item.LocalScale().z);
    } else {
        player->ReceiveDamage();
        if (FoodController* food = Owner().GetComponentInParent<FoodController>()) food->Slice();
    }
    GetScene().Destroy(item);
}

}  // namespace game
