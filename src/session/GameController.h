#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"
#include "session/SingleBehaviour.h"

namespace platform {
class CanvasGroup;
class UIText;
}  // namespace platform

namespace game {

using namespace platform;

class PlayerController;
class GemlarkAnalyticsHandler;

// One level from the player's point of view: the level number, the tutorial overlay, the win
// and lose screens, the reports, and the reload of the scene.
class GameController : public SingleBehaviour<GameController> {
public:
    static constexpr float UIFadeSpeed = 0.75f;  // opacity per second
    static constexpr float ReloadDelay = 0.1f;
    static constexpr float HideTutorialDelay = 1;

    PlayerController* RealPlayer() const { return _realPlayer.Get(); }
    int LevelNum() const { return _levelNum; }
    void ReloadScene();
    void NextLevel();

    void Fields(FieldVisitor& v) override;
    void Created() override;
    void FirstFrame() override;
    bool InvokeAction(const std::string& action) override;
    bool HasAction(const std::string& action) const override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    void OnFinishEntered();
    void OnLose();
    void OnPlayerControlled();
    void ShowUI(CanvasGroup& ui);
    Routine HideTutorial();
    Routine WaitPlayer();
    Routine Fade(Ref<CanvasGroup> ui);
    Routine ChangeLevel(float delay, int newLevel);

    Ref<GameObject> _tutorialUI;
    Ref<CanvasGroup> _winUI;
    Ref<UIText> _winUILevelNum;
    Ref<CanvasGroup> _loseUI;
    Ref<UIText> _loseUILevelNum;
    Ref<UIText> _levelNumUI;
    Ref<PlayerController> _realPlayer;
    int _levelNum = 1;
    Ref<GemlarkAnalyticsHandler> _analyticsHandler;
};

}  // namespace game
