#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/EatAnswer.h"
#include "level/FoodResting.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/presentation/LatePainter.h"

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
// walk meanwhile (see FoodResting). On their way there it leaves the walk as well after its first
// step, and takes the steps of the frames since whenever its colours are read or it is woken:
// what they show is what a step in every frame would have made.
class FoodController : public platform::Component, public platform::LatePainter {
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
    // The eat test's parts, which the resting items are kept by too: what is measured of an
    // item, whom it is measured by, and the answer that racer gives for every size (it reads the
    // racer's transform only, which the resting items' check watches).
    static float EatSizeOf(const platform::GameObject& food);
    static PlayerController* FirstRacer();
    static EatAnswer EatAnswerBy(const PlayerController* racer);  // by its size now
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
    void PaintNow() override;

private:
    platform::Routine Throw(platform::Ref<platform::GameObject> food,
                            platform::Ref<platform::RigidBody> rigidbody,
                            platform::Vector3 position);
    void Land(platform::GameObject& food, platform::RigidBody& rigidbody);
    // One frame's step, by its frame time; true once every painted colour is on its target.
    bool StepColors(bool eatable, float frameTime);
    float FarthestColor(bool eatable) const;  // of the painted colours from their targets
    void PaintTargets(bool eatable);          // where enough steps leave every painted colour
    void Rest();          // leaves the walk while the answer stays _restingEatable
    void LeaveRest();     // forgets its place among the resting ones
    void RestOnTheWay();  // rests with the colours' steps owed, if it can
    void EndFade();       // paints in the walk again
    void PaintLater(platform::LatePainter* painter);  // on its renderers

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
    float _fullSize = 0;            // what it grows to, or a piece's size once thrown
    FoodResting::Place _restPlace;  // while it rests
    FoodResting::Fade _fade;        // while it rests on the way to its colours
};

}  // namespace game
