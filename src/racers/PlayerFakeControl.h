#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/ProcessHandler.h"
#include "platform/core/Math.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerFakeControlSettings.h"

namespace game {

class FoodController;

// A bot: picks food ahead (as a rule one it can eat), steers round items too big to eat, is
// held to the player by a rubber band and stops at its finish point.
class PlayerFakeControl : public PlayerControlBase {
public:
    static constexpr int KeepEatingChances = 10;  // 1 in 10 decisions goes for an uneatable item
    static constexpr int NearestCandidates = 3;   // food items a bot chooses among
    static constexpr const char* FoodLayer = "Food";

    PlayerFakeControl(PlayerFakeControlSettings& settings, PlayerController& player);

    void ResetMovement() override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    platform::Routine Control();
    platform::Routine GoToNextPosition(platform::Vector3 position,
                                       std::shared_ptr<ProcessHandler> handler);
    bool CheckAndChange(bool checkHorizontal, platform::Vector3& targetPosition) const;
    // An item ahead of the racer as a decision sees it: no item moves while a bot decides.
    struct FoodAhead {
        platform::Vector3 position;
        bool eatable;  // after the common size has reached its target
    };
    std::vector<FoodAhead> FoodsAhead() const;
    // Where the nearest NearestCandidates foods of the given edibility lie, nearest first; of
    // items equally near, the one made first.
    std::vector<platform::Vector3> FindCandidates(const std::vector<FoodAhead>& foodsAhead,
                                                  bool goToEat) const;
    static bool DecideGoToEat(std::optional<bool> previousGoToEat);
    PlayerFakeControlSettings& FakeSettings() const;
    platform::GameObject& Racer() const;

    bool controlPathUsed = false;
    platform::Ref<PlayerController> _realPlayer;
    float _defaultSpeed = 0;
    std::shared_ptr<ProcessHandler> _currentMoveHandler;
};

}  // namespace game
