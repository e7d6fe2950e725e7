#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace game {

using namespace platform;

class MultiplierArcController;

// The row of multiplier arcs beyond the finish; reveals them one after another when the player
// arrives first.
class MultiplierController : public Component {
public:
    static constexpr float ShowArcDelay = 0.1f;  // seconds between two arcs appearing

    void Fields(FieldVisitor& v) override;
    void FirstFrame() override;

private:
    void OnRealPlayerEnteredFinish();
    Routine ShowArcs();

    std::vector<Ref<MultiplierArcController>> _arcs;
};

}  // namespace game
