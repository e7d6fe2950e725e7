#pragma once

#include <string>
#include <vector>

#include "common/SingleBehaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class RectTransform;
class Slider;
class Image;
}  // namespace platform

namespace game {

using namespace platform;

class PlayerController;
class FinishController;

// The race progress bar; it also decides who leads the race.
class UIProgressController : public SingleBehaviour<UIProgressController> {
public:
    PlayerController* Leader() const { return _leader.Get(); }

    void Fields(FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    float GetProgressValueFor(const PlayerController& player) const;
    void UpdatePlayersData();
    void UpdateYourProgress();
    void UpdateLeaderProgress();
    float BarWidth() const;  // the background's width: the length of the bar

    Ref<GameObject> _startPoint;
    Ref<RectTransform> _youUI;
    Ref<RectTransform> _leaderUI;
    Ref<RectTransform> _youAreLeaderTextUI;
    Color _youAreLeaderProgressColor;
    Color _youAreNotLeaderProgressColor;
    Ref<Slider> _progressUI;
    Ref<FinishController> _finish;
    std::vector<Ref<PlayerController>> _players;
    Ref<PlayerController> _leader;
    float _leaderProgress = -1;
    Ref<PlayerController> _you;
    float _yourProgress = 0;
    Ref<Image> _progressUIBackground;
    Ref<Image> _progressUIYourFill;
};

}  // namespace game
