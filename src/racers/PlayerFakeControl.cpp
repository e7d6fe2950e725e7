/*
 * Drives a bot with one long routine that picks food ahead, bends the way round items too big to
 * eat and waits until the racer has passed the chosen point. When no suitable item is left it
 * heads for the finish point, lets the movement run down and raises the finished event. Legs set
 * only the sideways target; the per-frame update adjusts the speed to the gap to the player. A
 * push cuts a food leg short, and the bot decides again from where it is.
 */
#include "racers/PlayerFakeControl.h"

#include <algorithm>

#include "level/FoodController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

PlayerFakeControl::PlayerFakeControl(PlayerFakeControlSettings& settings, PlayerController& player)
    : PlayerControlBase(settings, player) {}

void PlayerFakeControl::OnStart() {
    StartRoutine(Control());
    const Ref<GameController>& session = GameController::Instance();
    _realPlayer = session ? session->RealPlayer() : nullptr;
    // Must be read before OnUpdate first overwrites the same setting; later it would already
    // contain the rubber band.
    _defaultSpeed = Settings().MoveSpeed();
}

void PlayerFakeControl::OnUpdate() {
    if (controlPathUsed) return;
    PlayerControlBase::OnUpdate();
    if (!_realPlayer) return;
    // Positive multiplier: a bot behind the player speeds up, one ahead slows down.
    const float gap = _realPlayer->Owner().Position().z - Racer().Position().z;
    // Computed from the starting speed, so corrections do not pile up. At 400 with a multiplier of
    // 0.02, a gap of 5 gives 440 and -5 gives 360; beyond -50 the result is negative and becomes
    // 0.
    const float speed = _defaultSpeed + _defaultSpeed * gap * FakeSettings().RubberBandMultiplier();
    Settings().SetMoveSpeed(std::max(0.0f, speed));
}

void PlayerFakeControl::ResetMovement() {
    PlayerControlBase::ResetMovement();
    // The leg ends at its next check and Control picks a new target. The legs to the finish have
    // no handler and carry on.
    if (_currentMoveHandler) _currentMoveHandler->Cancel();
}

Routine PlayerFakeControl::Control() {
    co_await NextFrame();
    std::optional<bool> previousGoToEat;
    for (;;) {
        const std::vector<FoodAhead> foodsAhead = FoodsAhead();
        bool goToEat = DecideGoToEat(previousGoToEat);
        std::vector<Vector3> candidates = FindCandidates(foodsAhead, goToEat);
        if (candidates.empty()) {
            // Nothing of the wanted kind is ahead, so the other kind is tried. Two uneatable items
            // in a row are refused: after one of them, a lack of eatable food ends the picking.
            goToEat = !goToEat;
            if (!goToEat && previousGoToEat == false) break;
            candidates = FindCandidates(foodsAhead, goToEat);
            if (candidates.empty()) break;
        }

        const int n = std::clamp(static_cast<int>(candidates.size()), 1, NearestCandidates);
        Vector3 target = candidates[Random::Range(0, n)];
        target.x = ClampXInsideBorders(target.x);
        // An item too big to eat is approached in a straight line.
        if (goToEat && !CheckAndChange(true, target)) CheckAndChange(false, target);
        target.y = Racer().Position().y;

        std::shared_ptr<ProcessHandler> handler = ProcessHandler::New();
        _currentMoveHandler = handler;
        const int64_t moveStarted = Time::FrameCount();
        co_await Finished(StartRoutine(GoToNextPosition(target, handler)));
        previousGoToEat = goToEat;
        // A way point the racer had already passed must not spin the decisions within one frame.
        if (Time::FrameCount() == moveStarted) co_await NextFrame();
    }

    // Each pass starts again from the finish point. While an item blocks the way, the leg leads
    // only past that item; the first clear pass is the last leg.
    for (bool changed = true; changed;) {
        Vector3 target = Settings().GetInFinishTargetPosition(Player());
        target.x = ClampXInsideBorders(target.x);
        changed = CheckAndChange(true, target);
        if (!changed) changed = CheckAndChange(false, target);
        const int64_t legStarted = Time::FrameCount();
        co_await Finished(StartRoutine(GoToNextPosition(target, nullptr)));
        if (changed && Time::FrameCount() == legStarted) co_await NextFrame();
    }

    // Ends the work of OnUpdate, so the zero set next stays in force while the racer slows down.
    controlPathUsed = true;
    _targetMovement = 0;
    while (_currentMovement > 0) co_await NextFrame();
    DoMoveFinishedEvent();
}

// Arrival is judged by z alone; x may still be short of its target. The handler is held by value,
// so it stays valid after _currentMoveHandler is replaced.
Routine PlayerFakeControl::GoToNextPosition(Vector3 position,
                                            std::shared_ptr<ProcessHandler> handler) {
    for (;;) {
        if (Racer().Position().z >= position.z) co_return;
        if (handler && handler->Cancelled()) co_return;
        _targetX = position.x;
        co_await NextFrame();
    }
}

// The way is taken as an L: sideways at the racer's z, then forward at the target's x. Each call
// tests one arm with a ray at half the racer's height and, if it meets an uneatable item, moves
// targetPosition past it and returns true.
bool PlayerFakeControl::CheckAndChange(bool checkHorizontal, Vector3& targetPosition) const {
    const GameObject& racer = Racer();
    const Vector3 racerPosition = racer.Position();
    const Vector3 racerScale = racer.LocalScale();
    const float h = racerScale.y * 0.5f;
    const Vector3 start = checkHorizontal ? Vector3(racerPosition.x, h, racerPosition.z)
                                          : Vector3(targetPosition.x, h, racerPosition.z);
    const Vector3 end = checkHorizontal ? Vector3(targetPosition.x, h, racerPosition.z)
                                        : Vector3(targetPosition.x, h, targetPosition.z);
    const Vector3 path = end - start;
    const float length = path.Length();
    // A path of no length crosses nothing.
    if (length <= 0) return false;

    const GameObject* obstacle = nullptr;
    for (const RaycastHit& hit :
         Physics::RaycastAll(start, path, length, Layers::Mask({FoodLayer}))) {
        const FoodController* food =
            hit.collider ? hit.collider->Owner().GetComponentInParent<FoodController>() : nullptr;
        if (!food) continue;
        if (!FoodController::CanPlayerEatItAfterScale(food->Owner())) {
            obstacle = &food->Owner();
            break;
        }
    }
    if (!obstacle) return false;

    const Vector3 obstaclePosition = obstacle->Position();
    const Vector3 obstacleScale = obstacle->LocalScale();
    // The racer's centre just past the obstacle's far side.
    const float zPast = obstaclePosition.z + obstacleScale.z * 0.5f + racerScale.z * 0.5f;
    if (checkHorizontal) {
        targetPosition = Vector3(ClampXInsideBorders(racerPosition.x), targetPosition.y, zPast);
        return true;
    }
    // Pass just touching it on the right, or on the left when the right does not fit the track.
    const float gap = racerScale.x * 0.5f + obstacleScale.x * 0.5f;
    const float rightX = obstaclePosition.x + gap;
    float x = ClampXInsideBorders(rightX);
    // An item at x = 2 that is 2 wide and a racer 1 wide give 3.5 on the right; if clamping moves
    // that, the left side, 0.5, is used.
    if (x != rightX) x = ClampXInsideBorders(obstaclePosition.x - gap);
    targetPosition = Vector3(x, targetPosition.y, zPast);
    return true;
}

std::vector<PlayerFakeControl::FoodAhead> PlayerFakeControl::FoodsAhead() const {
    const float racerZ = Racer().Position().z;
    std::vector<FoodAhead> ahead;
    SceneManager::ActiveScene().Each<FoodController>([&](const FoodController& food) {
        const Vector3 position = food.Owner().Position();
        if (position.z > racerZ)
            ahead.push_back({position, FoodController::CanPlayerEatItAfterScale(food.Owner())});
    });
    return ahead;
}

std::vector<Vector3> PlayerFakeControl::FindCandidates(const std::vector<FoodAhead>& foodsAhead,
                                                       bool goToEat) const {
    const Vector3 racerPosition = Racer().Position();
    struct Candidate {
        float distance;
        size_t order;  // among the foods ahead: equally near items keep the order they came in
        Vector3 position;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < foodsAhead.size(); ++i)
        if (foodsAhead[i].eatable == goToEat)
            candidates.push_back(
                {Distance(foodsAhead[i].position, racerPosition), i, foodsAhead[i].position});
    // Only the nearest few can be chosen: ordering the rest would change nothing.
    const size_t kept = std::min(candidates.size(), static_cast<size_t>(NearestCandidates));
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<ptrdiff_t>(kept),
                      candidates.end(), [](const Candidate& a, const Candidate& b) {
                          if (a.distance != b.distance) return a.distance < b.distance;
                          // std::partial_sort is not stable, so without this the order of equally
                          // near items would be unspecified.
                          return a.order < b.order;
                      });
    std::vector<Vector3> nearest;
    nearest.reserve(kept);
    for (size_t i = 0; i < kept; ++i) nearest.push_back(candidates[i].position);
    return nearest;
}

// An uneatable item is wanted only right after a leg toward food; the first decision, and one
// after an uneatable item, asks for food the bot can eat.
bool PlayerFakeControl::DecideGoToEat(std::optional<bool> previousGoToEat) {
    if (previousGoToEat == true) return Random::Range(0, KeepEatingChances) != 0;
    return true;
}

PlayerFakeControlSettings& PlayerFakeControl::FakeSettings() const {
    // The cast holds because the constructor accepts only PlayerFakeControlSettings.
    return static_cast<PlayerFakeControlSettings&>(Settings());
}

GameObject& PlayerFakeControl::Racer() const {
    return Player().Owner();
}

}  // namespace game
