/*
 * Keeps the state of the finish line for one level: who arrived, in which order, and whether the
 * player's racer was among them. TriggerEntered is what changes it; the other parts ask through
 * the getters or subscribe to the event.
 */
#pragma once

#include <string>
#include <vector>

#include "common/SingleBehaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace platform {
class ParticleSystem;
}

namespace game {

class PlayerController;

// The finish line: records every arrival in order and tells whether the player's racer has
// arrived, and whether it arrived first.
class FinishController : public SingleBehaviour<FinishController> {
public:
    const std::vector<platform::Ref<PlayerController>>& FinishEnteredPlayers() const {
        return _finishEnteredPlayers;
    }
    // Tells whether the player was beaten only while the event is being raised; a racer arriving
    // later sets it too.
    bool OtherEntered() const { return _otherEntered; }
    bool Entered() const { return _entered; }
    bool RealPlayerEnteredFinish() const { return _realPlayerEnteredFinish; }
    bool WasPlayerEntered(const PlayerController* player) const;
    platform::Event<> RealPlayerEnteredFinishEvent;

    void Fields(platform::FieldVisitor& v) override;
    void TriggerEntered(platform::Collider& other) override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    std::vector<platform::Ref<platform::ParticleSystem>> _particles;
    // Entries are not taken out when a racer is removed, as the size gives the next place.
    std::vector<platform::Ref<PlayerController>> _finishEnteredPlayers;
    bool _otherEntered = false;
    bool _entered = false;
    bool _realPlayerEnteredFinish = false;
};

}  // namespace game
