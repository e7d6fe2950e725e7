#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class Component;
class GameObject;

// The components of one type by stretch of z, each stretch in join order: a look a little way
// ahead costs the items there, not all of them. Each placed component knows its stretch, and one
// not yet placed (just joined) has none until the next look.
class ZStretches {
public:
    explicit ZStretches(std::vector<Component*> unplaced) : _unplaced(std::move(unplaced)) {}

    void Join(Component& c) { _unplaced.push_back(&c); }  // placed at the next look
    void Leave(const Component& c);
    void PlaceMoved(const std::vector<GameObject*>& moved);  // and those that joined since
    // The components at zMin..zMax, a stretch to either side, and those off every stretch, in
    // join order. The list is kept for the next look.
    std::vector<Component*> Near(float zMin, float zMax);
    // Visits the components Near would give, in no given order, until `visit` returns true;
    // true then. Nothing is gathered or sorted.
    template <class F>
    bool AnyNear(float zMin, float zMax, F&& visit) const;

private:
    struct Member {  // its join order beside it: kept in that order without reading them
        uint64_t joinOrder;
        Component* component;
    };
    using Stretch = std::vector<Member>;
    static int64_t StretchAt(float z);
    static bool ByJoinOrder(const Member& a, const Member& b);
    static void Enlist(Stretch& stretch, Component& c);  // in join order
    static void Unlist(Stretch& stretch, const Component& c);

    std::unordered_map<int64_t, Stretch> _stretches;
    std::unordered_map<const Component*, int64_t> _stretchOf;  // placed ones
    std::vector<Component*> _unplaced;
    std::vector<Member> _gathered;  // room for a look's members, kept from look to look
};

template <class F>
bool ZStretches::AnyNear(float zMin, float zMax, F&& visit) const {
    auto any = [&](const Stretch& stretch) {
        for (const Member& m : stretch)
            if (visit(m.component)) return true;
        return false;
    };
    const int64_t first = StretchAt(zMin < zMax ? zMin : zMax) - 1;  // as Near's
    const int64_t last = StretchAt(zMin < zMax ? zMax : zMin) + 1;
    if (static_cast<uint64_t>(last - first) < _stretches.size()) {
        for (int64_t at = first; at <= last; ++at) {
            auto stretch = _stretches.find(at);
            if (stretch != _stretches.end() && any(stretch->second)) return true;
        }
    } else {
        for (const auto& [at, stretch] : _stretches)
            if (at >= first && at <= last && any(stretch)) return true;
    }
    auto anywhere = _stretches.find(StretchAt(NAN));
    return anywhere != _stretches.end() && any(anywhere->second);
}

}  // namespace platform
