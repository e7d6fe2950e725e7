#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace game {

class MultiplierArcController;

// The row of multiplier arcs beyond the finish; reveals them one after another when the player
// arrives first.
class MultiplierController : public platform::Component {
public:
    static constexpr float ShowArcDelay = 0.1f;  // seconds between two arcs appearing

    const std::vector<platform::Ref<MultiplierArcController>>& Arcs() const { return _arcs; }
    const MultiplierArcController* BestUsedArc() const;  // the lit arc of the highest threshold

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;

private:
    void OnRealPlayerEnteredFinish();
    platform::Routine ShowArcs();

    std::vector<platform::Ref<MultiplierArcController>> _arcs;
};

}  // namespace game
