#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "level/EatAnswer.h"
#include "platform/core/Object.h"
#include "platform/core/UpdateWatch.h"

// The page's levels hold a few hundred items at most: its build leaves late painting out (see
// Fade), and its items paint every step of their way in the walk, to the same colours.
#ifndef SNACK_MANY_RESTING
#define SNACK_MANY_RESTING 1
#endif

namespace platform {
class Component;
class LatePainter;
class Scene;
}  // namespace platform

namespace game {

class PlayerController;

// A scene's food items whose colours have settled on the eat test's answer and that have left
// the update walk meanwhile. They are kept by size, for each player's racer (or none) and answer,
// so that a change of the first racer, of its size or of the player's racer wakes exactly those
// whose answer it changes, in time for their next update. An item whose colours are still on
// their way rests too, and owes the steps of the walks it rests through (see Fade): the scene's
// resting items keep the walks' frame times for it.
class FoodResting : public platform::UpdateWatch {
public:
    class Place;
    class Fade;
    static constexpr size_t MaxWalkRuns = 64;  // runs of one frame time kept; every fade is
                                               // painted at once beyond that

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

    struct WalkRun {  // walks from the first one on, up to the next run, of one frame time
        uint64_t firstWalk;
        float time;
    };

    Group& GroupOf(const PlayerController* realPlayer);
    void LogWalk();                       // the walk under way and its frame time
    float WalkTime(uint64_t walk) const;  // of a walk logged and kept

    std::vector<std::unique_ptr<Group>> _groups;  // places keep pointers to them
    const PlayerController* _racer = nullptr;     // the first racer as last looked at...
    EatAnswer _answer;                            // ...and the answer it gave
    bool _checked = false;
    uint64_t _seenRoster = 0;     // the racers' roster as last looked at
    uint64_t _seenTransform = 0;  // the first racer's transform as last looked at
    platform::Scene* _scene = nullptr;
    std::vector<WalkRun> _walkRuns;  // from the oldest fade's first owed walk on
    uint64_t _loggedWalk = 0;
    Fade* _fades = nullptr;  // those under way, the last begun first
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

// An item's colours on their way to the answer it rests on, painted late: it has painted them
// through one walk, and the steps of the walks after it are owed until it catches up.
class FoodResting::Fade {
public:
    Fade() = default;
    Fade(const Fade&) = delete;
    Fade& operator=(const Fade&) = delete;
    ~Fade() { End(); }

    // Painted through the walk under way (begun in an update); the painter is told to catch up
    // when the scene would keep too many frame times for it.
    void Begin(platform::Scene& scene, platform::LatePainter& painter);
    bool UnderWay() const { return _in != nullptr; }
    // Takes step(frame time) for each walk owed up to `through`, in order, until a step says
    // the colours are on target; true then, and the fade is over.
    template <class Step>
    bool CatchUp(uint64_t through, Step&& step);
    // The frame times of the walks owed up to `through`, summed, and the longest of them; a sum
    // of -1 when one of them is not above 0.
    double OwedTime(uint64_t through, float& longest) const;
    void End();

private:
    friend class FoodResting;

    FoodResting* _in = nullptr;  // while under way
    platform::LatePainter* _painter = nullptr;
    uint64_t _through = 0;      // the last walk painted
    Fade* _previous = nullptr;  // among its scene's fades under way
    Fade* _next = nullptr;
};

template <class Step>
bool FoodResting::Fade::CatchUp(uint64_t through, Step&& step) {
    if (!_in) return true;
    for (uint64_t walk = _through + 1; walk <= through; ++walk)
        if (step(_in->WalkTime(walk))) {
            End();
            return true;
        }
    _through = std::max(_through, through);
    return false;
}

inline void FoodResting::Place::Leave() {
    if (_group) Forget();
}

}  // namespace game
