/*
 * Declares the progress bar's scene settings and the race state it works out from them. The
 * markers, the label, the start point and the colours are fields of the scene, while the slider,
 * its images, the finish and the racers are looked up in FirstFrame.
 */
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

class PlayerController;
class FinishController;

// The race progress bar; it also decides who leads the race.
class UIProgressController : public SingleBehaviour<UIProgressController> {
public:
    // Null before the first measurement, or when the leading racer has been removed.
    PlayerController* Leader() const { return _leader.Get(); }

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void Update() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    float GetProgressValueFor(const PlayerController& player) const;
    void UpdatePlayersData();
    void UpdateYourProgress();
    void UpdateLeaderProgress();
    float BarWidth() const;  // the background's width: the length of the bar

    platform::Ref<platform::GameObject> _startPoint;
    platform::Ref<platform::RectTransform> _youUI;
    platform::Ref<platform::RectTransform> _leaderUI;
    platform::Ref<platform::RectTransform> _youAreLeaderTextUI;
    platform::Color _youAreLeaderProgressColor;
    // Replaced in FirstFrame by the fill image's own colour when there is one.
    platform::Color _youAreNotLeaderProgressColor;
    platform::Ref<platform::Slider> _progressUI;
    platform::Ref<FinishController> _finish;
    std::vector<platform::Ref<PlayerController>> _players;
    platform::Ref<PlayerController> _leader;
    // From 0 to 1 once a racer has been measured; -1 means none has.
    float _leaderProgress = -1;
    platform::Ref<PlayerController> _you;
    // Keeps its last value when the player's racer is no longer measured.
    float _yourProgress = 0;
    platform::Ref<platform::Image> _progressUIBackground;
    platform::Ref<platform::Image> _progressUIYourFill;
};

}  // namespace game
