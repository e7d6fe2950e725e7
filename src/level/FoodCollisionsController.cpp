/*
 * Settles a racer's touch on a food item: one eat test decides the recorded contact, the racer's
 * gain or damage, and whether the item bursts before it is destroyed.
 */
#include "level/FoodCollisionsController.h"

#include "common/FrameFacts.h"
#include "level/FoodController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "racers/PlayerController.h"

namespace game {

void FoodCollisionsController::ContactBegan(platform::Collider& other) {
    PlayerController* player = other.Owner().GetComponent<PlayerController>();
    if (!player) return;
    platform::GameObject* parent = Owner().Parent();
    platform::GameObject& item = parent ? *parent : Owner();
    // Two racers can touch one item in the same step; only the first contact counts.
    if (item.IsDestroying()) return;

    const float size = item.LocalScale().z;
    // Measured by the first racer's size, whoever made the contact.
    const bool eatable = FoodController::CanPlayerEatIt(item);
    FoodController* food = Owner().GetComponentInParent<FoodController>();
    // Recorded before the racer eats or is hurt, so its answers describe its state before this
    // contact.
    FrameFacts::Current().contacts.push_back(
        {player->Name(), platform::Ref<platform::GameObject>(&player->Owner()), eatable,
         player->ControlType() == PlayerControlType::Real,
         eatable ? player->TakesFood() : player->TakesDamage(), size, item.Position(),
         food ? food->EatableColor() : platform::Color(), !eatable && food != nullptr});
    if (eatable) {
        player->Eat(size);
    } else {
        player->ReceiveDamage();
        if (food) food->Slice();
    }
    // Comes last because the burst copies its pieces from the item's own object.
    GetScene().Destroy(item);
}

}  // namespace game
