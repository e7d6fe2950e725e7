/*
 * Runs one level from the stored level number to an end screen and the reload. Created reads the
 * number; FirstFrame fills the labels and subscribes to the finish and to the player's racer.
 * Entering the finish starts a wait until that racer rests, which ends in the win screen and a
 * higher stored number, while a loss goes straight to the lose screen. Both outcomes are noted in
 * FrameFacts and passed to the analytics handler if there is one. Either screen's action then
 * reloads the active scene, where Created reads the number again.
 */
#include "session/GameController.h"

#include <algorithm>
#include <limits>

#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "finish/MultiplierController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIText.h"
#include "racers/PlayerController.h"
#include "session/GemlarkAnalyticsHandler.h"

namespace game {

using namespace platform;

namespace {

const char* const BestMultiplierCaption = "best multiplier ";

}  // namespace

void GameController::ReloadScene() {
    StartRoutine(ChangeLevel(ReloadDelay, SceneManager::ActiveSceneIndex()));
}

// The same scene serves the next level: WaitPlayer has already stored the higher number, so a
// plain reload is enough.
void GameController::NextLevel() {
    ReloadScene();
}

void GameController::Fields(FieldVisitor& v) {
    Field(v, "_tutorialUI", _tutorialUI);
    Field(v, "_winUI", _winUI);
    Field(v, "_winUILevelNum", _winUILevelNum);
    Field(v, "_loseUI", _loseUI);
    Field(v, "_loseUILevelNum", _loseUILevelNum);
    Field(v, "_levelNumUI", _levelNumUI);
    Field(v, "_realPlayer", _realPlayer);
    Field(v, "_winUITitle", _winUITitle);
    Field(v, "_winUIMultiplier", _winUIMultiplier);
    Field(v, "_winUIMultiplierPanel", _winUIMultiplierPanel);
    Field(v, "_winUIMedal", _winUIMedal);
    Field(v, "_medalColors", _medalColors);
    Field(v, "_loseUITitle", _loseUITitle);
    Field(v, "_multipliers", _multipliers);
}

// Reads the text from the shown screen's title, so a win gives whatever WritePlace put there. A
// title that is not set gives an empty string too.
std::string GameController::EndCaption() const {
    const UIText* title = _shownScreen == EndScreen::Win    ? _winUITitle.Get()
                          : _shownScreen == EndScreen::Lose ? _loseUITitle.Get()
                                                            : nullptr;
    return title ? title->Text() : std::string();
}

std::string GameController::PlaceCaption(int place) {
    // 11, 12 and 13 keep "th" whatever their last digit, also past a hundred: 21 gives "21st", but
    // 112 gives "112th".
    const int lastTwo = place % 100;
    const char* suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return std::to_string(place) + suffix + " place";
}

void GameController::Created() {
    // With nothing stored yet, play starts at level 1.
    _levelNum = Store::GetInt(LevelNumKey, 1);
    if (_levelNum < 1) {
        // Stored as 1 from now on, so the next level of this run does not report it again.
        Log("GameController: the stored level number " + std::to_string(_levelNum) +
            " is below 1; playing level 1");
        _levelNum = 1;
        Store::SetInt(LevelNumKey, _levelNum);
    }
    _analyticsHandler = GetComponent<GemlarkAnalyticsHandler>();
    FrameFacts::Current().levelLoaded = true;
}

void GameController::FirstFrame() {
    if (FinishController* finish = FinishController::Instance().Get())
        finish->RealPlayerEnteredFinishEvent.Subscribe(*this, [this] { OnFinishEntered(); });
    if (PlayerController* player = _realPlayer.Get())
        player->EverythingVomitedEvent.Subscribe(*this, [this] { OnLose(); });

    const std::string digits = std::to_string(_levelNum);
    if (_levelNumUI) _levelNumUI->SetText(digits);
    if (_winUILevelNum) _winUILevelNum->SetText("level " + digits);
    if (_loseUILevelNum) _loseUILevelNum->SetText("level " + digits);

    if (_tutorialUI && _realPlayer)
        _realPlayer->ControlledEvent.Subscribe(*this, [this] { OnPlayerControlled(); });
    // Only the key's presence counts, since HideTutorial stores 0 under it; testing the value
    // would bring the tutorial back.
    if (Store::HasKey(TutorialPassedKey) && _tutorialUI) _tutorialUI->SetActive(false);

    FrameFacts::Current().levelReports.push_back({FrameFacts::LevelNews::Started, _levelNum});
    if (_analyticsHandler) _analyticsHandler->OnLevelStart(_levelNum);
}

bool GameController::InvokeAction(const std::string& action) {
    if (action == NextLevelAction) {
        NextLevel();
        return true;
    }
    if (action == ReloadSceneAction) {
        ReloadScene();
        return true;
    }
    return false;
}

bool GameController::HasAction(const std::string& action) const {
    return action == NextLevelAction || action == ReloadSceneAction;
}

void GameController::CheckSetup(std::vector<std::string>& problems) const {
    if (!_realPlayer)
        problems.push_back("The game controller has no player's racer (_realPlayer).");
    if (!_winUI) problems.push_back("The game controller has no win screen (_winUI).");
    if (!_loseUI) problems.push_back("The game controller has no lose screen (_loseUI).");
    if (!GetComponent<GemlarkAnalyticsHandler>())
        problems.push_back(
            "The game controller's object carries no "
            "GemlarkAnalyticsHandler, so no level is "
            "reported.");
}

// Crossing the finish is not yet the win: the racer may still be moving, so WaitPlayer holds the
// end screen back until it stops.
void GameController::OnFinishEntered() {
    StartRoutine(WaitPlayer());
}

// The stored level number is left alone, so the reload after a loss plays the same level again.
void GameController::OnLose() {
    ShowEndScreen(EndScreen::Lose);
    FrameFacts::Current().levelReports.push_back({FrameFacts::LevelNews::Failed, _levelNum});
    if (_analyticsHandler) _analyticsHandler->OnLevelFailed(_levelNum);
}

void GameController::OnPlayerControlled() {
    StartRoutine(HideTutorial());
}

void GameController::ShowUI(CanvasGroup& ui) {
    ui.Owner().SetActive(true);
    StartRoutine(Fade(Ref<CanvasGroup>(&ui)));
}

// Without the wanted screen nothing changes: ShownScreen keeps its value and no event is raised,
// though the callers still report the level's outcome.
void GameController::ShowEndScreen(EndScreen screen) {
    CanvasGroup* ui = screen == EndScreen::Win ? _winUI.Get() : _loseUI.Get();
    if (!ui) return;
    // Set before the event is raised, because listeners read ShownScreen to learn which screen it
    // is.
    _shownScreen = screen;
    // The hand and the hint would show through the screen and its button.
    if (_tutorialUI) _tutorialUI->SetActive(false);
    ShowUI(*ui);
    FrameFacts::Current().screensShown.push_back(
        screen == EndScreen::Win ? FrameFacts::Screen::Win : FrameFacts::Screen::Lose);
    EndScreenShownEvent.Raise();
}

// Any arrival wins the level; the title says which place it was, the medal beside it shows
// the place in its colour, and after a 1st place the best multiplier that lit shows beneath.
void GameController::WritePlace() {
    // Place 0 means the player is not among the arrivals; the title and medal then keep what they
    // already show.
    const int place = PlayerPlace();
    if (_winUITitle && place > 0) _winUITitle->SetText(PlaceCaption(place));
    if (place > 0) PaintMedal(place);
    if (!_winUIMultiplier) return;
    const MultiplierArcController* best = _multipliers ? _multipliers->BestUsedArc() : nullptr;
    const std::string multiplier =
        place == 1 && best ? BestMultiplierCaption + best->Caption() : std::string();
    _winUIMultiplier->SetText(multiplier);
    // An empty caption hides the panel too, so no bare frame is left after a 2nd place or when no
    // arc was lit.
    if (_winUIMultiplierPanel) _winUIMultiplierPanel->SetActive(!multiplier.empty());
}

void GameController::PaintMedal(int place) {
    if (!_winUIMedal) return;
    // Places count from 1 and colours from 0: with three colours, place 2 takes index 1 and place
    // 5 is held to index 2. The place must be at least 1, which WritePlace checks, as 0 would wrap
    // below the first index.
    if (!_medalColors.empty())
        _winUIMedal->SetColor(_medalColors[std::min<size_t>(place, _medalColors.size()) - 1]);
    if (UIText* number = _winUIMedal->Owner().GetComponentInChildren<UIText>(true))
        number->SetText(std::to_string(place));
}

// The place is the racer's index in the finish's arrival list plus one, so the list must stay in
// order of arrival.
int GameController::PlayerPlace() const {
    const FinishController* finish = FinishController::Instance().Get();
    if (!finish || !_realPlayer) return 0;
    const auto& arrivals = finish->FinishEnteredPlayers();
    for (size_t i = 0; i < arrivals.size(); ++i)
        if (arrivals[i] == _realPlayer) return static_cast<int>(i) + 1;
    return 0;
}

Routine GameController::HideTutorial() {
    co_await Seconds(HideTutorialDelay);
    if (_tutorialUI) _tutorialUI->SetActive(false);
    // Stored only after the delay, so a level left sooner shows the tutorial again next time.
    Store::SetInt(TutorialPassedKey, 0);
    Store::Flush();
}

Routine GameController::WaitPlayer() {
    for (;;) {
        // A racer that is gone never comes to rest, so the level is never won.
        if (!_realPlayer) co_return;
        if (_realPlayer->MovementFinished()) break;
        co_await NextFrame();
    }
    // The texts are written before the screen appears, so listeners to its event can already read
    // the final caption. From here on the routine does not suspend, so the next level number is
    // stored before a later tap can reload the scene. _levelNum itself stays as it is, which keeps
    // the report on the level just played.
    WritePlace();
    ShowEndScreen(EndScreen::Win);
    FrameFacts::Current().levelReports.push_back({FrameFacts::LevelNews::Complete, _levelNum});
    if (_analyticsHandler) _analyticsHandler->OnLevelComplete(_levelNum);
    // The last level number stays the last: progress never wraps round to a negative one.
    Store::SetInt(LevelNumKey,
                  _levelNum < std::numeric_limits<int>::max() ? _levelNum + 1 : _levelNum);
    Store::Flush();
}

Routine GameController::Fade(Ref<CanvasGroup> ui) {
    // The Ref is tested again on each frame because the group may go away during the fade. At 0.75
    // per second a fade from 0 takes about 1.33 seconds.
    while (ui && ui->Alpha() != 1) {
        ui->SetAlpha(MoveTowards(ui->Alpha(), 1.0f, UIFadeSpeed * Engine::Current().FrameTime()));
        co_await NextFrame();
    }
}

Routine GameController::ChangeLevel(float delay, int newLevel) {
    co_await Seconds(delay);
    SceneManager::LoadScene(newLevel);
}

}  // namespace game
