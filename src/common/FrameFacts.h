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

class MultiplierArcController;

// What happened in the game this frame, written once where it happened and read after the
// physics steps (the way a physics world hands out a step's contact events): by the sound late
// in the frame, by the runner, its trace and the drawing's effects once the frame has run. The
// engine keeps the record and starts it anew, but the kinds of fact are the game's, so they are
// declared here, below every part that writes one; each list is in the order things happened.
class FrameFacts : public platform::FrameRecord {
public:
    struct FoodContact {  // a racer touched an item: it ate it, or bumped into it and it burst
        std::string racer;
        platform::Ref<platform::GameObject> racerBody;  // gone when the racer has been lost
        bool eaten;
        bool byPlayer;               // the player's racer
        bool felt;                   // it took it: it was not on its way out after a loss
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
        platform::Ref<MultiplierArcController> arc;
        float threshold;  // the size the player's racer passed it at, or above
    };
    struct Arrival {
        std::string racer;
        int place;      // from 1
        bool byPlayer;  // the player's racer, arriving for the first time
    };
    struct RacerLost {
        std::string racer;
        bool player;
        float size;                  // its target size as it went below the least
        platform::Vector3 position;  // where it stood, and how big it was drawn there
        float scale;
        platform::Color color;  // its body's colour
    };
    enum class Screen { Win, Lose };
    enum class LevelNews { Started, Failed, Complete };
    struct LevelReport {
        LevelNews news;
        int level;
    };

    static FrameFacts& Current();       // the running engine's, to write in
    static const FrameFacts& Latest();  // to read: this frame's so far, or the last frame's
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
