#pragma once

#include <string>
#include <vector>

#include "platform/core/FrameRecord.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {
class GameObject;
}

namespace game {

// What happened in the game this frame, written once where it happened and read once the frame
// has ended by the trace, the runner and the effects (the way a physics world hands out a step's
// contact events). The engine keeps the record and empties it, but the kinds of fact are the
// game's, so they are declared here, under every part that writes one; each list is in the order
// the facts happened.
class FrameFacts : public platform::FrameRecord {
public:
    struct FoodContact {  // a racer touched an item: it ate it, or bumped into it and it burst
        std::string racer;
        platform::Ref<platform::GameObject> racerBody;  // gone when the racer has been lost
        bool eaten;
        bool byPlayer;               // the player's racer
        float size;                  // the item's
        platform::Vector3 position;  // the item's
        platform::Color color;       // its main colour at the time
        bool burst;                  // bumped into, it burst into pieces
    };
    struct NewItem {  // an item made this frame: laid out in the scene, in a row, or a piece
        platform::Ref<platform::GameObject> item;
        bool piece;
    };
    struct ArcLit {
        float threshold;  // the size the player's racer passed it at, or above
    };
    struct Arrival {
        std::string racer;
        int place;  // from 1
        bool byPlayer;
    };
    struct RacerLost {
        std::string racer;
        bool player;
        float size;  // its target size as it went below the least
    };
    enum class Screen { Win, Lose };
    enum class LevelNews { Started, Failed, Complete };
    struct LevelReport {
        LevelNews news;
        int level;
    };

    static FrameFacts& Current();  // the running engine's
    void Clear() override;
    bool Empty() const;

    bool levelLoaded = false;  // a level's scene was built: what showed the last one is over
    std::vector<FoodContact> contacts;
    std::vector<NewItem> newItems;
    std::vector<ArcLit> arcsLit;
    std::vector<Arrival> arrivals;
    std::vector<RacerLost> racersLost;
    std::vector<Screen> screensShown;
    std::vector<LevelReport> levelReports;  // a level started, or ended won or lost
};

}  // namespace game
