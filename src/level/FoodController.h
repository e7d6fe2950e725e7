#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class RigidBody;
class SpriteRenderer;
class MeshRenderer;
}  // namespace platform

namespace game {

class PlayerController;

// A food item: the eat rules shared by the generator and the bots, the colouring that shows
// whether it can be eaten, and the burst into pieces. Its materials and circle are its own to
// paint: once they have reached the colours of the eat test's answer they rest until the
// answer changes or a landed piece shows its circle again, and the item leaves the frame's update
// walk meanwhile: its scene's resting items are kept by size, and a change of the first racer, its
// size or the player's racer wakes those whose answer it changes, in time for their next update.
class FoodController : public platform::Component {
public:
    static constexpr float PartsThrowForce = 30;  // impulse per unit of the piece's size
    static constexpr float ColorChangeSpeed = 7;  // colour units per second
    static constexpr float EatLimit = 0.75f;      // of the first racer's size
    static constexpr platform::Vector2 EatableRange{0.35f, 0.65f};
    static constexpr platform::Vector2 NotEatableRange{1.5f, 2.0f};
    static constexpr int MinPieces = 3;  // a burst makes MinPieces to MaxPieces pieces
    static constexpr int MaxPieces = 5;
    static constexpr float PieceMassPerSize = 5;         // mass per unit of the piece's size
    static constexpr float PieceFallForcePerSize = 250;  // 50 units/s² more with the piece's mass

    static bool CanPlayerEatIt(const platform::GameObject& food);
    static bool CanPlayerEatItAfterScale(const platform::GameObject& food);
    static std::vector<FoodController*> GetAllFoods();
    FoodController();
    ~FoodController() override;
    void Slice();
    bool ShowCircle() const { return _showCircle; }
    platform::Color EatableColor() const;         // the item's main colour while it can be eaten
    platform::Color WarningColor() const;         // and while it is too big
    float FullSize() const { return _fullSize; }  // 0 until known: a piece learns it in flight
    void SetFullSize(float size) { _fullSize = size; }

    void Fields(platform::FieldVisitor& v) override;
    void Created() override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    static PlayerController* FirstRacer();  // the measure of every eat test
    platform::Routine Throw(platform::Ref<platform::GameObject> food,
                            platform::Ref<platform::RigidBody> rigidbody,
                            platform::Vector3 position);
    void Land(platform::GameObject& food, platform::RigidBody& rigidbody);
    bool StepColors(bool eatable);  // true once every painted colour is on its target
    void Rest();                    // leaves the walk while the answer stays _restingEatable
    void LeaveRest();               // forgets its place among the resting ones
    struct Resting;                 // a scene's resting items
    struct RestingGroup;            // those tested with one player's racer

    // What a resting item's update reads first, next to the component's own flags.
    platform::Ref<PlayerController> _realPlayer;
    bool _showCircle = true;
    bool _colorsAtRest = false;    // the last step left every colour on the targets of...
    bool _restingEatable = false;  // ...this answer, so another step would change nothing
    platform::Ref<platform::SpriteRenderer> _circle;
    platform::Color _circleDefaultColor;
    platform::Color _circleWarrningColor;
    std::string _warningCircleSprite;  // the circle's look while too large: a second cue to
                                       // the colour; empty keeps one look
    std::string _circleSprite;         // its look while eatable, taken at the first frame or
                                       // from the item a piece burst from
    platform::Ref<platform::MeshRenderer>
        _materials;  // the first mesh renderer on the item; its own instances
    std::vector<platform::Color> _defaultColors;
    std::vector<platform::Color> _warningColors;
    float _fullSize = 0;                 // what it grows to, or a piece's size once thrown
    Resting* _restingIn = nullptr;       // its scene's, once it has rested there
    RestingGroup* _restGroup = nullptr;  // while it is kept among the resting ones...
    std::multimap<float, FoodController*>::iterator _restEntry;  // ...by its size there
};

}  // namespace game
