/*
 * Turns the frame's recorded facts into sounds and vibration, and keeps the mute setting.
 * FirstFrame restores the setting and starts the music; LateUpdate then reads the latest
 * FrameFacts, so the gameplay code need not call this component. The bite streak and the count of
 * lit arcs carry over between frames and choose the pitch.
 */
#include "session/SoundController.h"

#include <algorithm>

#include "common/FrameFacts.h"
#include "finish/MultiplierArcController.h"
#include "finish/MultiplierController.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/input/Haptics.h"
#include "platform/ui/UIText.h"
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
    // The mute is restored before the loop starts, so a muted game does not open with a burst of
    // music.
    Sound::SetMuted(Store::GetInt(SoundMutedKey, 0) != 0);
    Sound::PlayLoop(GameSounds::Music);
    ShowMuteState();
}

// Late in the frame, once its physics steps, updates and routines have written what happened.
void SoundController::LateUpdate() {
    const FrameFacts& facts = FrameFacts::Latest();
    for (const FrameFacts::FoodContact& contact : facts.contacts) {
        // Contacts made by other racers, or not marked as felt, stay silent.
        if (!contact.byPlayer || !contact.felt) continue;
        if (contact.eaten) {
            OnBite();
        } else {
            Sound::Play(GameSounds::Bump);
            Vibration::Pulse(BumpPulseMilliseconds);
        }
    }
    for (const FrameFacts::Arrival& arrival : facts.arrivals)
        if (arrival.byPlayer) Sound::Play(GameSounds::Finish);
    // Each arc of the row lit gets the next note up the scale.
    if (const MultiplierController* row = _multipliers.Get())
        for (const FrameFacts::ArcLit& lit : facts.arcsLit)
            if (std::find(row->Arcs().begin(), row->Arcs().end(), lit.arc) != row->Arcs().end())
                Sound::Play(GameSounds::Arc, _arcsLit++);
    for (FrameFacts::Screen screen : facts.screensShown) {
        const bool won = screen == FrameFacts::Screen::Win;
        Sound::Play(won ? GameSounds::Win : GameSounds::Lose);
        if (won) Vibration::Pattern(WinPattern());
    }
}

void SoundController::OnBite() {
    const double now = Time::Now();
    // A step of -1 means no bite yet. Bites at 1.0, 1.3 and 1.6 seconds give steps 0, 1 and 2; one
    // at 2.3 starts again at 0. The step may grow past MaxBiteStep, as BiteHz clamps it.
    const bool quick = _biteStep >= 0 && now - _lastBiteTime < BiteStreakSeconds;
    _biteStep = quick ? _biteStep + 1 : 0;
    _lastBiteTime = now;
    Sound::Play(GameSounds::Bite, _biteStep);
    // A run of quick bites buzzes a few times a second, not once per bite.
    if (_lastBitePulseTime < 0 || now - _lastBitePulseTime >= BitePulseGapSeconds) {
        // Moves on only when a tick is given: with bites every 0.2 seconds from 1.0, ticks fall at
        // 1.0 and 1.4.
        _lastBitePulseTime = now;
        Vibration::Pulse(BitePulseMilliseconds);
    }
}

const std::vector<int>& SoundController::WinPattern() {
    static const std::vector<int> pattern = {40, 60, 40, 60, 120};  // buzz, pause, ... ms
    return pattern;
}

void SoundController::ToggleMute() {
    const bool muted = !Sound::Muted();
    Sound::SetMuted(muted);
    Store::SetInt(SoundMutedKey, muted ? 1 : 0);
    // Flushed at once, so the choice does not wait for a later save.
    Store::Flush();
    ShowMuteState();
}

void SoundController::ShowMuteState() {
    if (_muteLabel) _muteLabel->SetText(Sound::Muted() ? SoundOffText : SoundOnText);
}

// Returns false for an action it does not know, and true once the toggle is done.
bool SoundController::InvokeAction(const std::string& action) {
    if (action != ToggleMuteAction) return false;
    ToggleMute();
    return true;
}

bool SoundController::HasAction(const std::string& action) const {
    return action == ToggleMuteAction;
}

}  // namespace game
