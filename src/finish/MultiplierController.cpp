/*
 * Reveals the arcs one after another once the player's racer has won, and finds the highest one it
 * lit. FirstFrame subscribes to the finish line's event, whose handler starts the ShowArcs routine
 * unless another racer arrived before.
 */
#include "finish/MultiplierController.h"

#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void MultiplierController::Fields(FieldVisitor& v) {
    Field(v, "_arcs", _arcs, {"", "the arcs beyond the finish line"});
}

const MultiplierArcController* MultiplierController::BestUsedArc() const {
    const MultiplierArcController* best = nullptr;
    for (const Ref<MultiplierArcController>& ref : _arcs) {
        const MultiplierArcController* arc = ref.Get();
        // The highest threshold wins whatever the list's order, and the earlier arc on a tie; null
        // if none is lit.
        if (arc && arc->Used() && (!best || arc->PlayerScale() > best->PlayerScale())) best = arc;
    }
    return best;
}

void MultiplierController::FirstFrame() {
    FinishController* finish = FinishController::Instance().Get();
    if (!finish) return;
    finish->RealPlayerEnteredFinishEvent.Subscribe(*this, [this] { OnRealPlayerEnteredFinish(); });
}

void MultiplierController::OnRealPlayerEnteredFinish() {
    const FinishController* finish = FinishController::Instance().Get();
    if (finish && finish->OtherEntered()) return;
    StartRoutine(ShowArcs());
}

Routine MultiplierController::ShowArcs() {
    // A copy, so that changes to _arcs between the delays cannot upset the walk.
    const std::vector<Ref<MultiplierArcController>> arcs = _arcs;
    for (size_t next = 0; next < arcs.size(); ++next) {
        if (MultiplierArcController* arc = arcs[next].Get()) arc->Show();
        // Waits after a missing arc as well, which keeps the rhythm of the others.
        co_await Seconds(ShowArcDelay);
    }
}

}  // namespace game
