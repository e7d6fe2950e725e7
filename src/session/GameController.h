#pragma once

#include <string>
#include <vector>

#include "common/SingleBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
class CanvasGroup;
class Image;
class UIText;
}  // namespace platform

namespace game {

class PlayerController;
class GemlarkAnalyticsHandler;
class MultiplierController;

// Which end screen the level shows, if any.
enum class EndScreen { None, Win, Lose };

// One level from the player's point of view: the level number, the tutorial overlay, the win
// and lose screens, the reports, and the reload of the scene.
class GameController : public SingleBehaviour<GameController> {
public:
    static constexpr float UIFadeSpeed = 0.75f;             // opacity per second
    static constexpr float ReloadDelay = 0.1f;              // seconds from the tap to the reload
    static constexpr float HideTutorialDelay = 1;           // seconds from the first steering
    static constexpr const char* LevelNumKey = "LevelNum";  // stored: the level to play
    static constexpr const char* TutorialPassedKey = "TutorialPassed";  // stored: only its presence
    static constexpr const char* NextLevelAction = "NextLevel";         // the win screen's button
    static constexpr const char* ReloadSceneAction = "ReloadScene";     // the lose screen's button

    PlayerController* RealPlayer() const { return _realPlayer.Get(); }
    int LevelNum() const { return _levelNum; }
    EndScreen ShownScreen() const { return _shownScreen; }
    std::string EndCaption() const;  // the shown end screen's title, empty while none shows
    static std::string PlaceCaption(int place);  // 1 gives "1st place"
    platform::Event<>
        EndScreenShownEvent;  // an end screen has begun to fade in; ShownScreen says which
    void ReloadScene();
    void NextLevel();

    void Fields(platform::FieldVisitor& v) override;
    void Created() override;
    void FirstFrame() override;
    bool InvokeAction(const std::string& action) override;
    bool HasAction(const std::string& action) const override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    void OnFinishEntered();
    void OnLose();
    void OnPlayerControlled();
    void ShowUI(platform::CanvasGroup& ui);
    void ShowEndScreen(EndScreen screen);
    void WritePlace();
    void PaintMedal(int place);
    int PlayerPlace() const;  // the player's place among the arrivals, 0 before its arrival
    platform::Routine HideTutorial();
    platform::Routine WaitPlayer();
    platform::Routine Fade(platform::Ref<platform::CanvasGroup> ui);
    platform::Routine ChangeLevel(float delay, int newLevel);

    platform::Ref<platform::GameObject> _tutorialUI;
    platform::Ref<platform::CanvasGroup> _winUI;
    platform::Ref<platform::UIText> _winUILevelNum;
    platform::Ref<platform::CanvasGroup> _loseUI;
    platform::Ref<platform::UIText> _loseUILevelNum;
    platform::Ref<platform::UIText> _levelNumUI;
    platform::Ref<platform::UIText> _winUITitle;       // names the player's place
    platform::Ref<platform::UIText> _winUIMultiplier;  // the best multiplier lit, after a 1st place
    platform::Ref<platform::GameObject> _winUIMultiplierPanel;  // shown only with a multiplier
    platform::Ref<platform::Image> _winUIMedal;  // the place's colour, its number on it
    std::vector<platform::Color> _medalColors;   // 1st, 2nd, 3rd; later places take the last
    platform::Ref<platform::UIText> _loseUITitle;
    platform::Ref<MultiplierController> _multipliers;
    platform::Ref<PlayerController> _realPlayer;
    int _levelNum = 1;
    platform::Ref<GemlarkAnalyticsHandler> _analyticsHandler;
    EndScreen _shownScreen = EndScreen::None;
};

}  // namespace game
