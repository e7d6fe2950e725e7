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
    std::vector<FoodController*> FoodsAhead() const;
    // The foods with the given edibility, nearest to the racer first.
    std::vector<FoodController*> FindCandidates(const std::vector<FoodController*>& foodsAhead,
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
