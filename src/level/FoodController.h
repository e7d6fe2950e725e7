#pragma once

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

using namespace platform;

class PlayerController;

// A food item: the eat rules shared by the generator and the bots, the colouring that shows
// whether it can be eaten, and the burst into pieces.
class FoodController : public Component {
public:
    static constexpr float PartsThrowForce = 30;
    static constexpr float ColorChangeSpeed = 7;
    static constexpr float EatLimit = 0.75f;  // of the first racer's size
    static constexpr Vector2 EatableRange{0.35f, 0.65f};
    static constexpr Vector2 NotEatableRange{1.5f, 2.0f};
    static constexpr int MinPieces = 3;
    static constexpr int MaxPieces = 5;
    static constexpr float PieceMassPerSize = 5;
    static constexpr float PieceFallForcePerSize = 250;  // 50 units/s² more with the piece's mass

    static bool CanPlayerEatIt(const GameObject& food);
    static bool CanPlayerEatItAfterScale(const GameObject& food);
    static std::vector<FoodController*> GetAllFoods();
    void Slice();
    bool ShowCircle() const { return _showCircle; }
    Color EatableColor() const;                   // the item's main colour while it can be eaten
    Color WarningColor() const;                   // and while it is too big
    float FullSize() const { return _fullSize; }  // 0 until known: a piece learns it in flight
    void SetFullSize(float size) { _fullSize = size; }

    void Fields(FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    static PlayerController* FirstRacer();  // the measure of every eat test
    Routine Throw(Ref<GameObject> food, Ref<RigidBody> rigidbody, Vector3 position);
    void Land(GameObject& food, RigidBody& rigidbody);
    void StepColors(bool eatable);

    Ref<SpriteRenderer> _circle;
    Color _circleDefaultColor;
    Color _circleWarrningColor;
    std::string _warningCircleSprite;  // the circle's look while too large: a second cue to
                                       // the colour; empty keeps one look
    std::string _circleSprite;         // its look while eatable, taken at the first frame
    Ref<MeshRenderer> _materials;      // the first mesh renderer on the item; its own instances
    std::vector<Color> _defaultColors;
    std::vector<Color> _warningColors;
    Ref<PlayerController> _realPlayer;
    bool _showCircle = true;
    float _fullSize = 0;  // what it grows to, or a piece's size once thrown
};

}  // namespace game
