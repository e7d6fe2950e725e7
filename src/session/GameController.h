#pragma once

#include <string>
#include <vector>

#include "common/SingleBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class CanvasGroup;
class UIText;
}  // namespace platform

namespace game {

using namespace platform;

class PlayerController;
class GemlarkAnalyticsHandler;
class MultiplierController;

// Which end screen the level shows, if any.
enum class EndScreen { None, Win, Lose };

// One level from the player's point of view: the level number, the tutorial overlay, the win
// and lose screens, the reports, and the reload of the scene.
class GameController : public SingleBehaviour<GameController> {
public:
    static constexpr float UIFadeSpeed = 0.75f;  // opacity per second
    static constexpr float ReloadDelay = 0.1f;
    static constexpr float HideTutorialDelay = 1;

    PlayerController* RealPlayer() const { return _realPlayer.Get(); }
    int LevelNum() const { return _levelNum; }
    EndScreen ShownScreen() const { return _shownScreen; }
    std::string EndCaption() const;  // the shown end screen's title, empty while none shows
    static std::string PlaceCaption(int place);  // 1 gives "1st place"
    Event EndScreenShownEvent;  // an end screen has begun to fade in; ShownScreen says which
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
    void ShowEndScreen(EndScreen screen);
    void WritePlace();
    int PlayerPlace() const;  // the player's place among the arrivals, 0 before its arrival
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
    Ref<UIText> _winUITitle;       // names the player's place
    Ref<UIText> _winUIMultiplier;  // the best multiplier lit, after a 1st place
    Ref<UIText> _loseUITitle;
    Ref<MultiplierController> _multipliers;
    Ref<PlayerController> _realPlayer;
    int _levelNum = 1;
    Ref<GemlarkAnalyticsHandler> _analyticsHandler;
    EndScreen _shownScreen = EndScreen::None;
};

}  // namespace game
