#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class UIText;
}  // namespace platform

namespace game {

class MultiplierController;

// The level's sound: the music loop under it all, a blip for each bite, climbing with quick
// bites, a thud for each bump, a chime at the finish, a rising note for each arc lit, a jingle or
// a sigh for the end screens; and the mute toggle, which the store keeps between runs and which
// silences the music too. Bites and bumps also buzz the phone in the player's hand, muted or not,
// where the host can, and a win buzzes a little rhythm.
class SoundController : public platform::Component {
public:
    static constexpr float BiteStreakSeconds = 0.5f;    // bites closer than this climb in pitch
    static constexpr int BumpPulseMilliseconds = 40;    // felt, yet over before the next bite
    static constexpr int BitePulseMilliseconds = 15;    // a tick, lighter than a bump's
    static constexpr double BitePulseGapSeconds = 0.3;  // of game time, at least, between ticks
    static const char* const SoundMutedKey;             // stored 1 while muted
    static const char* const ToggleMuteAction;
    static const char* const SoundOnText;
    static const char* const SoundOffText;

    void ToggleMute();
    static const std::vector<int>& WinPattern();  // buzz and pause in turn, in milliseconds

    void Fields(platform::FieldVisitor& v) override;  // "_muteLabel", "_multipliers"
    void FirstFrame() override;
    void LateUpdate() override;  // plays and buzzes what the frame's facts say
    bool InvokeAction(const std::string& action) override;
    bool HasAction(const std::string& action) const override;

private:
    void OnBite();
    void ShowMuteState();

    platform::Ref<platform::UIText> _muteLabel;
    platform::Ref<MultiplierController> _multipliers;  // the row whose arcs it sounds
    int _biteStep = -1;
    double _lastBiteTime = 0;
    double _lastBitePulseTime = -1;  // none yet
    int _arcsLit = 0;
};

}  // namespace game
