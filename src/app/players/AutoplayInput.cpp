#include "app/players/AutoplayInput.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "level/FoodController.h"
#include "level/LevelController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "racers/PlayerController.h"
#include "racers/PlayerRealControl.h"

namespace app {

using namespace platform;
using game::FoodController;
using game::LevelController;
using game::PlayerController;

namespace {

float ClampToTrack(float x, float racerSize, float z) {
    const float half = LevelController::GetGroundWidthFor(z) * 0.5f;
    const float r = racerSize * 0.5f;
    return Clamp(x, r - half, half - r);
}

}  // namespace

// The run of lanes whose middle lies within `reach` of x, as [first, end): the lanes' places
// only grow from one lane to the next, so the lanes that pass `|x - laneX| < reach` follow one
// another, and the run's two ends are found with that same test.
std::pair<int, int> AutoplayInput::LanesWithin(const LaneXs& laneX, float x, float reach) {
    const auto first = std::partition_point(laneX.begin(), laneX.end(),
                                            [&](float lane) { return !(x - lane < reach); });
    const auto end =
        std::partition_point(first, laneX.end(), [&](float lane) { return x - lane > -reach; });
    return {static_cast<int>(first - laneX.begin()), static_cast<int>(end - laneX.begin())};
}

bool AutoplayInput::ChooseTargetX(float& targetX, float& racerSize) {
    const PlayerController* player = PlayerController::RealPlayer();
    if (!player) return false;
    const Vector3 p = player->Owner().Position();
    racerSize = player->Owner().LocalScale().z;
    const float half = LevelController::GetGroundWidthFor(p.z) * 0.5f - racerSize * 0.5f;
    const float lookAhead = 10 + 5 * racerSize;

    // The items within sight, then a handful of lanes scored against them: food to eat pulls,
    // food too big to eat pushes hard, and the nearer an item is, the more it counts. Moving far
    // costs a little.
    _sighted.clear();
    SceneManager::ActiveScene().EachNearZ<FoodController>(
        p.z, p.z + lookAhead, [&](const FoodController& food) {
            const GameObject& item = food.Owner();
            const Vector3 f = item.Position();
            const float dz = f.z - p.z;
            if (dz <= 0 || dz > lookAhead) return;
            _sighted.push_back(
                {f.x, dz, item.LocalScale().z, FoodController::CanPlayerEatIt(item)});
        });
    // Each lane sums its items in sight order, as it would on its own; taking the items one by
    // one across all lanes only lets the lanes be summed side by side.
    LaneXs laneX;
    std::array<float, Lanes> score;
    for (int lane = 0; lane < Lanes; ++lane) {
        laneX[lane] = half <= 0 ? 0 : -half + 2 * half * lane / (Lanes - 1);
        score[lane] = -0.15f * std::fabs(laneX[lane] - p.x);
    }
    for (const Sighted& item : _sighted) {
        const float reach = (item.size + racerSize) * 0.5f;
        const float nearness = 1 / (1 + item.dz * 0.2f);
        if (!item.eatable) {
            const float push = 40 * nearness;
            const auto [first, end] = LanesWithin(laneX, item.x, reach + 0.4f);
            for (int lane = first; lane < end; ++lane) score[lane] -= push;
        } else {
            const float pull = 3 * item.size * nearness;
            const auto [first, end] = LanesWithin(laneX, item.x, reach);
            for (int lane = first; lane < end; ++lane) score[lane] += pull;
        }
    }
    float bestScore = -1e30f;
    float bestX = p.x;
    for (int lane = 0; lane < Lanes; ++lane) {
        if (score[lane] > bestScore) {
            bestScore = score[lane];
            bestX = laneX[lane];
        }
    }
    targetX = bestX;
    return true;
}

float AutoplayInput::EstimatedTarget(float fingerX, float racerSize, float racerZ) const {
    const float dx = fingerX - _pressX;
    const float deadZone = std::ceil(ScreenW * game::PlayerRealControl::DeadZoneFraction);
    if (std::fabs(dx) <= deadZone) return _lastTarget;
    return ClampToTrack(_lastTarget + dx / ScreenW * racerSize * game::PlayerRealControl::DragGain,
                        racerSize, racerZ);
}

void AutoplayInput::Sample(int64_t, double, PointerState& state) {
    state.down = false;
    state.up = false;
    float targetX = 0;
    float racerSize = 1;
    const PlayerController* player = PlayerController::RealPlayer();
    if (!ChooseTargetX(targetX, racerSize) || !player) {
        if (_pressed) {
            _pressed = false;
            state.up = true;
            state.held = false;
        }
        return;
    }
    const float racerZ = player->Owner().Position().z;

    if (!_pressed) {
        if (_justReleased) {  // the finger is in the air for a frame
            _justReleased = false;
            return;
        }
        _pressed = true;
        _heldFrames = 0;
        _pressX = ScreenW * 0.5f;
        _fingerX = _pressX;
        state.down = true;
        state.held = true;
        state.position = {_fingerX, ScreenH * 0.75f};
        return;
    }

    // Where the finger must be for the control's target to land on the lane we want.
    const float wanted = _pressX + (targetX - _lastTarget) * ScreenW /
                                       (racerSize * game::PlayerRealControl::DragGain);
    const float fingerX = Clamp(wanted, 0, static_cast<float>(ScreenW));
    ++_heldFrames;
    const bool atEdge = fingerX != wanted;
    if (_heldFrames >= HoldFrames || (atEdge && _heldFrames > 10)) {
        // The control keeps the target of the last held frame, made with the finger still there.
        _lastTarget = EstimatedTarget(_fingerX, racerSize, racerZ);
        _pressed = false;
        _justReleased = true;
        state.up = true;
        state.held = false;
        state.position = {_fingerX, ScreenH * 0.75f};
        return;
    }
    _fingerX = fingerX;
    state.held = true;
    state.position = {_fingerX, ScreenH * 0.75f};
}

}  // namespace app
