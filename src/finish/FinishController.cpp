/*
 * Turns racers touching the finish trigger into an ordered list of arrivals, a fact for the
 * frame's record and, for the player's racer, an event and perhaps confetti. The flags are set
 * before the event is raised, so that its subscribers can already ask who came first.
 */
#include "finish/FinishController.h"

#include "common/FrameFacts.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/presentation/ParticleSystem.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

bool FinishController::WasPlayerEntered(const PlayerController* player) const {
    // A racer removed since its arrival leaves an empty entry, which must not
    // match "no racer".
    if (!player) return false;
    for (const Ref<PlayerController>& entered : _finishEnteredPlayers)
        if (entered == player) return true;
    return false;
}

void FinishController::Fields(FieldVisitor& v) {
    Field(v, "_particles", _particles, {"", "the confetti played at the player's arrival"});
}

void FinishController::TriggerEntered(Collider& other) {
    PlayerController* racer = other.Owner().GetComponent<PlayerController>();
    if (!racer) return;

    _entered = true;
    // Added before the place is taken from the list's size, so the first arrival gets place 1.
    _finishEnteredPlayers.emplace_back(racer);

    const GameController* game = GameController::Instance().Get();
    const PlayerController* realPlayer = game ? game->RealPlayer() : nullptr;
    // The player's flag is still unset here on its first arrival; setting it earlier would make
    // byPlayer false.
    FrameFacts::Current().arrivals.push_back({racer->Name(),
                                              static_cast<int>(_finishEnteredPlayers.size()),
                                              racer == realPlayer && !_realPlayerEnteredFinish});
    // Without a session realPlayer is null, which no racer equals, so the arrival counts as
    // another's.
    if (_realPlayerEnteredFinish || racer != realPlayer) {
        _otherEntered = true;
        return;
    }

    _realPlayerEnteredFinish = true;
    RealPlayerEnteredFinishEvent.Raise();
    // The confetti is for a win only: any earlier arrival of another racer leaves it out, though
    // the event has been raised.
    if (_otherEntered) return;
    for (const Ref<ParticleSystem>& particles : _particles)
        if (particles) particles->Play();
}

void FinishController::CheckSetup(std::vector<std::string>& problems) const {
    const Collider* volume = GetComponent<Collider>();
    if (!volume)
        problems.push_back("The finish line has no collider, so no racer can ever arrive.");
    else if (!volume->IsTrigger())
        problems.push_back("The finish line's collider is not a trigger, so it stops the racers.");
}

}  // namespace game
