#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/GapSort.h"

namespace platform {

void Scene::AddUpdateWatch(const void* key, std::unique_ptr<UpdateWatch> watch) {
    _updateWatches.emplace_back(key, std::move(watch));
}

UpdateWatch* Scene::FindUpdateWatch(const void* key) const {
    for (const auto& [watchKey, watch] : _updateWatches)
        if (watchKey == key) return watch.get();
    return nullptr;
}

void Scene::CheckWatches() {
    for (size_t i = 0; i < _updateWatches.size(); ++i) _updateWatches[i].second->Check();
}

void Scene::RestUpdates(Component& c) {
    if (c._updatesResting || c._joinOrder == 0 || !(c._hooks & Component::HasUpdate)) return;
    GameObject& owner = *c._owner;
    // A look by z has yet to take this object's last move: until it does, a move tells nobody.
    if (owner._zMoved || owner._destroying) return;
    owner._zWatched = true;  // a move of it wakes the component
    c._updatesResting = true;
    ++owner._restingUpdates;
    if (_walkingUpdates) {
        // Left in the list until the walk is over, so that the walk's place stays put.
        _restedInWalk.insert(
            std::upper_bound(_restedInWalk.begin(), _restedInWalk.end(), c._joinOrder),
            c._joinOrder);
        return;
    }
    EraseGone(_updateList, {c._joinOrder});
}

bool Scene::LeaveRest(Component& c) {
    if (!c._updatesResting) return false;
    c._updatesResting = false;
    GameObject& owner = *c._owner;
    if (--owner._restingUpdates == 0 && !KeptByZ(owner)) owner._zWatched = false;
    if (_walkingUpdates) {
        const auto pending =
            std::lower_bound(_restedInWalk.begin(), _restedInWalk.end(), c._joinOrder);
        if (pending != _restedInWalk.end() && *pending == c._joinOrder) {
            _restedInWalk.erase(pending);  // rested in this walk: still in its place
            return false;
        }
    }
    return true;
}

void Scene::WakeUpdates(Component& c) {
    Component* woken = &c;
    if (LeaveRest(c)) BackIntoWalk({&woken, 1});
}

void Scene::WakeUpdates(const std::vector<Component*>& components) {
    std::vector<Component*> woken;
    for (Component* c : components)
        if (LeaveRest(*c)) woken.push_back(c);
    if (woken.empty()) return;
    GapSort(woken, [](const Component* a, const Component* b) {
        return a->_joinOrder < b->_joinOrder;  // no two alike
    });
    BackIntoWalk(woken);
}

// Each goes back to its place in join order. Behind the walk's place it waits for the next
// frame, as it would have been passed already; ahead of it, it is updated in this one. Either
// way it joined before any component that joined during the walk, so it is inside the walk's end.
void Scene::BackIntoWalk(std::span<Component* const> woken) {
    if (_walkingUpdates) {
        const uint64_t current = _updateList[_updateAt]->_joinOrder;
        for (const Component* c : woken) _updateAt += c->_joinOrder < current ? 1 : 0;
        _updateEnd += woken.size();
    }
    // Merged from the back, each component moving once.
    size_t listed = _updateList.size();
    size_t left = woken.size();
    _updateList.resize(listed + left);
    for (size_t to = _updateList.size(); left > 0;) {
        const bool takeListed =
            listed > 0 && _updateList[listed - 1]->_joinOrder > woken[left - 1]->_joinOrder;
        _updateList[--to] = takeListed ? _updateList[--listed] : woken[--left];
    }
}

uint64_t Scene::UpdateWalksPast(const Component& c) const {
    if (!_inUpdateWalk) return _updateWalks;
    const bool past = _walkingUpdates && _updateAt < _updateList.size() &&
                      c._joinOrder < _updateList[_updateAt]->_joinOrder;
    return past ? _updateWalks : _updateWalks - 1;
}

void Scene::RunUpdates() {
    ++_updateWalks;
    _inUpdateWalk = true;
    CheckWatches();  // what changed since the last walk
    _walkingUpdates = true;
    _updateEnd = _updateList.size();  // components that join during the walk wait a frame
    for (_updateAt = 0; _updateAt < _updateEnd; ++_updateAt) {
        Component* c = _updateList[_updateAt];
        if (!c->_started || !c->_enabled || c->_updatesResting) continue;
        const GameObject& owner = *c->_owner;
        if (owner._destroying || !owner.ActiveInHierarchy()) continue;
        c->Update();
        if (!_updateWatches.empty()) CheckWatches();
    }
    _walkingUpdates = false;
    _inUpdateWalk = false;
    if (!_restedInWalk.empty()) {
        EraseGone(_updateList, _restedInWalk);
        _restedInWalk.clear();
    }
}

}  // namespace platform
