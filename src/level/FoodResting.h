#pragma once

#include <map>
#include <memory>
#include <vector>

#include "level/EatAnswer.h"
#include "platform/core/Object.h"
#include "platform/core/UpdateWatch.h"

namespace platform {
class Component;
class Scene;
}  // namespace platform

namespace game {

class PlayerController;

// A scene's food items whose colours have settled on the eat test's answer and that have left
// the update walk meanwhile. They are kept by size, for each player's racer (or none) and answer,
// so that a change of the first racer, of its size or of the player's racer wakes exactly those
// whose answer it changes, in time for their next update.
class FoodResting : public platform::UpdateWatch {
public:
    class Place;

    static FoodResting& Of(platform::Scene& scene);  // made the first time it is asked for
    FoodResting();
    ~FoodResting() override;
    void Check() override;

private:
    // By size, and against an answer: the items it finds eatable come before those it does not.
    struct BySize {
        using is_transparent = void;
        bool operator()(float a, float b) const { return a < b; }
        bool operator()(float size, const EatAnswer& answer) const { return answer.Eatable(size); }
        bool operator()(const EatAnswer& answer, float size) const { return !answer.Eatable(size); }
    };
    using Items = std::multimap<float, Place*, BySize>;
    struct Group;  // those resting with one player's racer

    Group& GroupOf(const PlayerController* realPlayer);

    std::vector<std::unique_ptr<Group>> _groups;  // places keep pointers to them
    const PlayerController* _racer = nullptr;     // the first racer as last looked at...
    EatAnswer _answer;                            // ...and the answer it gave
    bool _checked = false;
    uint64_t _seenRoster = 0;     // the racers' roster as last looked at
    uint64_t _seenTransform = 0;  // the first racer's transform as last looked at
};

// An item's place among its scene's resting items: it has one while it rests on an answer.
class FoodResting::Place {
public:
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() { Leave(); }

    // Rests the item's updates while the answer stays `eatable`, kept by size among its scene's
    // resting items. The answer was taken against what the scene's check last saw: the check
    // wakes the item on any change from there.
    void Rest(platform::Component& item, float size, const PlayerController* realPlayer,
              bool eatable);
    void Leave();  // forgets the place, as a woken item does

private:
    friend class FoodResting;

    void Forget();

    platform::Component* _item = nullptr;
    FoodResting* _in = nullptr;  // its scene's, once it has rested there
    Group* _group = nullptr;     // while it has a place...
    bool _eatable = false;       // ...on this answer...
    Items::iterator _entry;      // ...by its size there
};

inline void FoodResting::Place::Leave() {
    if (_group) Forget();
}

}  // namespace game
