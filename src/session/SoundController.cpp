#include "session/SoundController.h"

#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "finish/MultiplierController.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/input/Haptics.h"
#include "platform/ui/UIText.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"
#include "session/GameSounds.h"

namespace game {

using namespace platform;

const char* const SoundController::SoundMutedKey = "SoundMuted";
const char* const SoundController::ToggleMuteAction = "ToggleMute";
const char* const SoundController::SoundOnText = "Sound on";
const char* const SoundController::SoundOffText = "Sound off";

void SoundController::Fields(FieldVisitor& v) {
    Field(v, "_muteLabel", _muteLabel);
    Field(v, "_multipliers", _multipliers);
}

void SoundController::FirstFrame() {
    Sound::SetMuted(Store::GetInt(SoundMutedKey, 0) != 0);
    ShowMuteState();

    GameController* game = GameController::Instance().Get();
    if (game) game->EndScreenShownEvent.Subscribe(*this, [this] { OnEndScreenShown(); });
    if (PlayerController* player = game ? game->RealPlayer() : nullptr) {
        player->EatEvent.Subscribe(*this, [this] { OnBite(); });
        player->DamageEvent.Subscribe(*this, [] {
            Sound::Play(GameSounds::Bump);
            Vibration::Pulse(BumpPulseMilliseconds);
        });
    }
    if (FinishController* finish = FinishController::Instance().Get())
        finish->RealPlayerEnteredFinishEvent.Subscribe(*this,
                                                       [] { Sound::Play(GameSounds::Finish); });
}

void SoundController::Update() {
    if (const MultiplierController* row = _multipliers.Get()) {
        int lit = 0;
        for (const Ref<MultiplierArcController>& arc : row->Arcs())
            if (arc && arc->Used()) ++lit;
        // Each arc lit in this frame gets the next note up the scale.
        for (; _arcsLit < lit; ++_arcsLit) Sound::Play(GameSounds::Arc, _arcsLit);
    }
}

void SoundController::OnEndScreenShown() {
    const GameController* game = GameController::Instance().Get();
    const EndScreen screen = game ? game->ShownScreen() : EndScreen::None;
    if (screen == EndScreen::Win) Sound::Play(GameSounds::Win);
    if (screen == EndScreen::Lose) Sound::Play(GameSounds::Lose);
}

void SoundController::OnBite() {
    const double now = Time::Now();
    const bool quick = _biteStep >= 0 && now - _lastBiteTime < BiteStreakSeconds;
    _biteStep = quick ? _biteStep + 1 : 0;
    _lastBiteTime = now;
    Sound::Play(GameSounds::Bite, _biteStep);
}

void SoundController::ToggleMute() {
    const bool muted = !Sound::Muted();
    Sound::SetMuted(muted);
    Store::SetInt(SoundMutedKey, muted ? 1 : 0);
    Store::Flush();
    ShowMuteState();
}

void SoundController::ShowMuteState() {
    if (_muteLabel) _muteLabel->SetText(Sound::Muted() ? SoundOffText : SoundOnText);
}

bool SoundController::InvokeAction(const std::string& action) {
    if (action != ToggleMuteAction) return false;
    ToggleMute();
    return true;
}

bool SoundController::HasAction(const std::string& action) const {
    return action == ToggleMuteAction;
}

}  // namespace game
