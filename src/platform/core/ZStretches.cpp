#include "platform/core/ZStretches.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {

namespace {

constexpr float StretchLength = 2;                                 // of z, in world units
constexpr int64_t Anywhere = std::numeric_limits<int64_t>::min();  // an object off every stretch

}  // namespace

int64_t ZStretches::StretchAt(float z) {
    if (!std::isfinite(z)) return Anywhere;
    return static_cast<int64_t>(std::floor(std::clamp(z, -1e15f, 1e15f) / StretchLength));
}

bool ZStretches::ByJoinOrder(const Member& a, const Member& b) {
    return a.joinOrder < b.joinOrder;
}

void ZStretches::Enlist(Stretch& stretch, Component& c) {
    const Member member{c._joinOrder, &c};
    stretch.insert(std::upper_bound(stretch.begin(), stretch.end(), member, ByJoinOrder), member);
}

void ZStretches::Unlist(Stretch& stretch, const Component& c) {
    stretch.erase(std::find_if(stretch.begin(), stretch.end(),
                               [&c](const Member& m) { return m.component == &c; }));
}

void ZStretches::Leave(const Component& c) {
    auto placed = _stretchOf.find(&c);
    if (placed != _stretchOf.end()) {
        Unlist(_stretches[placed->second], c);
        _stretchOf.erase(placed);
        return;
    }
    _unplaced.erase(std::remove(_unplaced.begin(), _unplaced.end(), &c), _unplaced.end());
}

void ZStretches::PlaceMoved(const std::vector<GameObject*>& moved) {
    for (GameObject* o : moved)
        for (const auto& owned : o->Components()) {
            Component* c = owned.get();
            auto placed = _stretchOf.find(c);
            if (placed == _stretchOf.end()) continue;
            const int64_t now = StretchAt(o->Position().z);
            if (now == placed->second) continue;
            Unlist(_stretches[placed->second], *c);
            Enlist(_stretches[now], *c);
            placed->second = now;
        }
    for (Component* c : _unplaced) {
        const int64_t at = StretchAt(c->Owner().Position().z);
        Enlist(_stretches[at], *c);
        _stretchOf[c] = at;
    }
    _unplaced.clear();
}

std::vector<Component*> ZStretches::Near(float zMin, float zMax) {
    std::vector<Member>& members = _gathered;
    members.clear();
    auto take = [&](const Stretch& stretch) {
        members.insert(members.end(), stretch.begin(), stretch.end());
    };
    // A stretch to either side as well: an object on the edge of one is in by the caller's own
    // sums, whatever the rounding of the stretch's.
    const int64_t first = StretchAt(std::min(zMin, zMax)) - 1;
    const int64_t last = StretchAt(std::max(zMin, zMax)) + 1;
    if (static_cast<uint64_t>(last - first) < _stretches.size()) {
        for (int64_t at = first; at <= last; ++at) {
            auto stretch = _stretches.find(at);
            if (stretch != _stretches.end()) take(stretch->second);
        }
    } else {
        for (const auto& [at, stretch] : _stretches)
            if (at >= first && at <= last) take(stretch);
    }
    auto anywhere = _stretches.find(Anywhere);
    if (anywhere != _stretches.end()) take(anywhere->second);
    // A component is in one stretch only and no two join at the same place in the order, so
    // the order is the one join order whatever way it is sorted.
    std::sort(members.begin(), members.end(), ByJoinOrder);
    std::vector<Component*> near;
    near.reserve(members.size());
    for (const Member& m : members) near.push_back(m.component);
    return near;
}

}  // namespace platform
