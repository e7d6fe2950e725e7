#include "level/FoodResting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "level/FoodController.h"
#include "platform/Engine.h"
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
    made._scene = &scene;
    made._loggedWalk = scene.UpdateWalks();  // a walk under way has no fade begun before it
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
#if SNACK_MANY_RESTING
    if (_scene->UpdateWalks() != _loggedWalk) LogWalk();
#endif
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
    // Those woken leave their places a run at a time: each run lies together in its list.
    std::vector<Component*> woken;
    auto wake = [&woken](Items& items, Items::iterator from, Items::iterator to) {
        for (auto it = from; it != to; ++it) {
            woken.push_back(it->second->_item);
            it->second->_group = nullptr;
        }
        items.erase(from, to);
    };
    for (const std::unique_ptr<Group>& each : _groups) {
        Group& group = *each;
        group.wasPlaying = static_cast<bool>(group.realPlayer);
        // Without the player's racer nothing is eatable: an item's update asks for both.
        const EatAnswer answer = group.wasPlaying ? now : EatAnswer{};
        // Each list in size order splits where the answer does: the eatable ones first.
        wake(group.eatable, group.eatable.lower_bound(answer), group.eatable.end());
        wake(group.warning, group.warning.begin(), group.warning.lower_bound(answer));
    }
    _scene->WakeUpdates(woken);
}

void FoodResting::LogWalk() {
    _loggedWalk = _scene->UpdateWalks();
    const float time = Time::DeltaTime();
    if (_walkRuns.empty() || std::memcmp(&_walkRuns.back().time, &time, sizeof time) != 0)
        _walkRuns.push_back({_loggedWalk, time});
    if (_walkRuns.size() > MaxWalkRuns)
        for (Fade* fade = _fades; fade;) {
            Fade* next = fade->_next;  // painting may end it
            fade->_painter->PaintNow();
            fade = next;
        }
    // With every fade painted through the last walk, only this walk's run is still owed.
    if (!_fades || _walkRuns.size() > MaxWalkRuns)
        _walkRuns.erase(_walkRuns.begin(), _walkRuns.end() - 1);
}

float FoodResting::WalkTime(uint64_t walk) const {
    const auto after =
        std::upper_bound(_walkRuns.begin(), _walkRuns.end(), walk,
                         [](uint64_t w, const WalkRun& run) { return w < run.firstWalk; });
    return after == _walkRuns.begin() ? 0 : std::prev(after)->time;
}

void FoodResting::Fade::Begin(Scene& scene, platform::LatePainter& painter) {
    End();
    _in = &Of(scene);
    _painter = &painter;
    _through = scene.UpdateWalks();
    _next = _in->_fades;
    if (_next) _next->_previous = this;
    _in->_fades = this;
}

double FoodResting::Fade::OwedTime(uint64_t through, float& longest) const {
    longest = 0;
    if (!_in || through <= _through) return 0;
    const std::vector<WalkRun>& runs = _in->_walkRuns;
    double sum = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const uint64_t first = std::max(runs[i].firstWalk, _through + 1);
        const uint64_t last =
            i + 1 < runs.size() ? std::min(runs[i + 1].firstWalk - 1, through) : through;
        if (first > last) continue;
        if (!(runs[i].time > 0)) return -1;
        sum += static_cast<double>(last - first + 1) * runs[i].time;
        longest = std::max(longest, runs[i].time);
    }
    return sum;
}

void FoodResting::Fade::End() {
    if (!_in) return;
    (_previous ? _previous->_next : _in->_fades) = _next;
    if (_next) _next->_previous = _previous;
    _previous = _next = nullptr;
    _in = nullptr;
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
