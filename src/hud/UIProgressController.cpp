/*
 * Drives the race progress bar from the racers' z positions between the start point and the
 * finish. Each frame the shared progress values and the leader are refreshed first, then the bar
 * and both markers are drawn from them, and last the label, the player's marker and the fill
 * colour are switched by whether the player leads. Missing scene references are tolerated at run
 * time by skipping what needs them; the setup check is what reports them.
 */
#include "hud/UIProgressController.h"

#include "finish/FinishController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

void UIProgressController::Fields(FieldVisitor& v) {
    Field(v, "_startPoint", _startPoint);
    Field(v, "_youUI", _youUI);
    Field(v, "_leaderUI", _leaderUI);
    Field(v, "_youAreLeaderTextUI", _youAreLeaderTextUI);
    Field(v, "_youAreLeaderProgressColor", _youAreLeaderProgressColor);
    Field(v, "_youAreNotLeaderProgressColor", _youAreNotLeaderProgressColor);
}

// Runs the data pass once at the end, so the leader and progress values are filled in from the
// first frame on. It needs the finish and the racers, which is why those are fetched before it.
void UIProgressController::FirstFrame() {
    _progressUI = GetComponent<Slider>();
    _finish = FinishController::Instance();
    _players = PlayerController::Players();
    const Ref<GameController>& session = GameController::Instance();
    _you = session ? session->RealPlayer() : nullptr;

    // The first child is taken as the background, whose width is the track length for both
    // markers.
    if (Owner().ChildCount() > 0) _progressUIBackground = Owner().Child(0)->GetComponent<Image>();
    if (_progressUI && _progressUI->FillRect())
        _progressUIYourFill = _progressUI->FillRect()->Owner().GetComponent<Image>();

    // The bar's own fill colour is what the player sees while somebody else leads.
    if (_progressUIYourFill) _youAreNotLeaderProgressColor = _progressUIYourFill->GetColor();
    UpdatePlayersData();
}

void UIProgressController::Update() {
    UpdatePlayersData();
    UpdateYourProgress();
    UpdateLeaderProgress();

    // A removed racer counts as none here: when every racer is gone, the player's racer and the
    // leader are both none, and the player counts as the leader.
    const bool isLeader = _you == _leader;
    if (_youUI) _youUI->Owner().SetActive(!isLeader);
    if (_youAreLeaderTextUI) _youAreLeaderTextUI->Owner().SetActive(isLeader);
    if (_progressUIYourFill)
        _progressUIYourFill->SetColor(isLeader ? _youAreLeaderProgressColor
                                               : _youAreNotLeaderProgressColor);
}

void UIProgressController::CheckSetup(std::vector<std::string>& problems) const {
    if (!_startPoint) problems.push_back("The progress bar has no start point.");
    if (!_youUI) problems.push_back("The progress bar has no player marker (_youUI).");
    if (!_leaderUI) problems.push_back("The progress bar has no leader marker (_leaderUI).");
    if (!_youAreLeaderTextUI)
        problems.push_back("The progress bar has no leader label (_youAreLeaderTextUI).");
    const Slider* slider = GetComponent<Slider>();
    if (!slider) {
        problems.push_back("The progress bar's object has no slider.");
        return;
    }
    if (!slider->FillRect() || !slider->FillRect()->Owner().GetComponent<Image>())
        problems.push_back("The progress bar's slider has no fill rectangle with an image.");
    const GameObject* background = Owner().ChildCount() > 0 ? Owner().Child(0) : nullptr;
    if (!background || !background->GetComponent<Image>() ||
        !background->GetComponent<RectTransform>())
        problems.push_back(
            "The progress bar's first child is not a background with an image and a rectangle.");
}

// Clamped to 0..1, with 1 for a racer the finish has registered, wherever it moves afterwards.
// With the start at z 0 and the finish at 100, a racer at 25 gets 1 - 75/100 = 0.25. The caller
// must have checked the finish and the start point, as both are dereferenced here.
float UIProgressController::GetProgressValueFor(const PlayerController& player) const {
    if (_finish->WasPlayerEntered(&player)) return 1;
    const float finishZ = _finish->Owner().Position().z;
    const float startZ = _startPoint->Position().z;
    const float racerZ = player.Owner().Position().z;
    return Clamp01(1 - (finishZ - racerZ) / (finishZ - startZ));
}

void UIProgressController::UpdatePlayersData() {
    if (!_finish || !_startPoint) return;
    const bool entered = _finish->Entered();
    if (!entered) {
        // Until the finish is entered the lead is worked out afresh each time. Starting at -1 lets
        // a racer with progress 0 still take it.
        _leader.Reset();
        _leaderProgress = -1;
    }
    for (const Ref<PlayerController>& racer : _players) {
        if (!racer) continue;
        const float progress = GetProgressValueFor(*racer);
        if (racer == _you) _yourProgress = progress;
        // Strictly greater: on a tie the racer earlier in the registry keeps the lead.
        if (progress > _leaderProgress) {
            // Once the finish is entered the leader stays as it was, while the best progress can
            // still rise.
            if (!entered) _leader = racer;
            _leaderProgress = progress;
        }
    }
}

void UIProgressController::UpdateYourProgress() {
    if (!_you) return;
    if (_progressUI) _progressUI->SetValue(_yourProgress);
    // Progress scales the bar's width: 0.25 on a bar 400 wide puts the marker at x 100, its height
    // unchanged.
    if (_youUI)
        _youUI->SetAnchoredPosition({BarWidth() * _yourProgress, _youUI->AnchoredPosition().y});
}

void UIProgressController::UpdateLeaderProgress() {
    if (!_leader || !_leaderUI) return;
    _leaderUI->SetAnchoredPosition({BarWidth() * _leaderProgress, _leaderUI->AnchoredPosition().y});
}

float UIProgressController::BarWidth() const {
    const RectTransform* rect =
        _progressUIBackground ? _progressUIBackground->GetComponent<RectTransform>() : nullptr;
    // Without a background rectangle the width is 0, so markers sit at x 0.
    return rect ? rect->Width() : 0;
}

}  // namespace game
