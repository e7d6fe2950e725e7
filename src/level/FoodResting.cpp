#include "level/FoodResting.h"

#include <cmath>
#include <cstring>

#include "level/FoodController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "racers/PlayerController.h"

namespace game {

using namespace platform;

// The resting items of one player's racer (or of none), by size: those resting on an eatable
// answer, and those resting on a too-large one.
struct FoodResting::Group {
    Ref<PlayerController> realPlayer;
    Items eatable;
    Items warning;
    bool wasPlaying = false;  // what the last check saw of realPlayer
};

namespace {

const char restingKey = 0;  // the scene keeps its resting items under this key

}  // namespace

FoodResting::FoodResting() = default;
FoodResting::~FoodResting() = default;

FoodResting& FoodResting::Of(Scene& scene) {
    if (UpdateWatch* watch = scene.FindUpdateWatch(&restingKey))
        return static_cast<FoodResting&>(*watch);
    auto resting = std::make_unique<FoodResting>();
    FoodResting& made = *resting;
    scene.AddUpdateWatch(&restingKey, std::move(resting));
    return made;
}

FoodResting::Group& FoodResting::GroupOf(const PlayerController* realPlayer) {
    for (const std::unique_ptr<Group>& group : _groups)
        if (group->realPlayer.Get() == realPlayer) return *group;
    _groups.push_back(std::make_unique<Group>());
    Group& group = *_groups.back();
    group.realPlayer = Ref<PlayerController>(const_cast<PlayerController*>(realPlayer));
    group.wasPlaying = realPlayer != nullptr;
    return group;
}

// Wakes the items of every group whose answer is no longer the one they rest on, when the first
// racer, its size or a group's player's racer has changed since the last look.
void FoodResting::Check() {
    // Run after every update: while the racers are the same ones and the first one has not been
    // moved or rescaled, nothing the eat test reads can have changed.
    const uint64_t roster = PlayerController::RosterVersion();
    if (_checked && roster == _seenRoster &&
        (!_racer || _racer->Owner().TransformVersion() == _seenTransform))
        return;
    _seenRoster = roster;
    const PlayerController* first = FoodController::FirstRacer();
    _seenTransform = first ? first->Owner().TransformVersion() : 0;
    const EatAnswer now = FoodController::EatAnswerBy(first);
    bool changed = !_checked || first != _racer ||
                   std::memcmp(&now.limit, &_answer.limit, sizeof now.limit) != 0;
    for (const std::unique_ptr<Group>& group : _groups)
        changed = changed || static_cast<bool>(group->realPlayer) != group->wasPlaying;
    if (!changed) return;
    _checked = true;
    _racer = first;
    _answer = now;
    std::vector<Place*> woken;
    for (const std::unique_ptr<Group>& each : _groups) {
        Group& group = *each;
        group.wasPlaying = static_cast<bool>(group.realPlayer);
        // Without the player's racer nothing is eatable: an item's update asks for both.
        const EatAnswer answer = group.wasPlaying ? now : EatAnswer{};
        // Each list in size order splits where the answer does: the eatable ones first.
        for (auto it = group.eatable.lower_bound(answer); it != group.eatable.end(); ++it)
            woken.push_back(it->second);
        const auto tooLarge = group.warning.lower_bound(answer);
        for (auto it = group.warning.begin(); it != tooLarge; ++it) woken.push_back(it->second);
    }
    for (Place* place : woken) {
        Component& item = *place->_item;
        place->Leave();
        item.WakeUpdates();
    }
}

void FoodResting::Place::Rest(Component& item, float size, const PlayerController* realPlayer,
                              bool eatable) {
    if (std::isnan(size)) return;  // it has no place by size
    if (!_in) _in = &Of(item.GetScene());
    item.RestUpdates();
    if (!item.UpdatesResting()) return;  // it stays in the walk this frame
    Group& group = _in->GroupOf(realPlayer);
    _item = &item;
    _group = &group;
    _eatable = eatable;
    _entry = (eatable ? group.eatable : group.warning).emplace(size, this);
}

void FoodResting::Place::Forget() {
    (_eatable ? _group->eatable : _group->warning).erase(_entry);
    _group = nullptr;
}

}  // namespace game
