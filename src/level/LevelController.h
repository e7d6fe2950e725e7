#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/SingleBehaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace game {

class PlayerController;

// Fills the track with food as the race runs: 51 rows between start and finish, each made when
// the leader comes within reach of it, most items in chains closed by one too large to eat.
class LevelController : public SingleBehaviour<LevelController> {
public:
    static constexpr int RowCount = 51;      // rows from the start to the finish, both ends made
    static constexpr float RowStep = 0.02f;  // of the track's length between two rows
    static constexpr int MaxOpenChains = 3;  // chains growing at once
    static constexpr int StartTries = 5;     // draws for a chain start clear of the others
    static constexpr int LateChainOdds = 6;  // 1 in 6 past the middle of the track
    static constexpr float LateChainsFrom = 0.5f;   // row parameter where new chains get rarer
    static constexpr float StartSpacing = 5;        // chain starts stay a fifth of the width apart
    static constexpr float OvershootFactor = 1.2f;  // a new item pops to this many times its size
    static constexpr float MinYaw = -120;           // degrees
    static constexpr float MaxYaw = -60;            // degrees

    static constexpr const char* BorderLayer = "Border";

    static float GetGroundWidthFor(float z);  // measured sideways against the "Border" layer
    static uint32_t BorderLayers();           // the mask of the "Border" layer

    platform::Routine Generate();
    void CreateFood(const platform::Vector3& position, float size);
    platform::Routine AnimateFood(platform::Ref<platform::GameObject> food,
                                  platform::Vector3 targetScale);
    float GetZ(float z01) const;
    static platform::Quaternion GenerateRandomRotation();
    static float GenerateEatableFoodSize(float playerSize);
    static float GenerateNotEatableFoodSize(float playerSize);
    int RowsMade() const { return _rowsMade; }
    // Said once a level, before the generator's per-row lines, so that they can be read.
    static constexpr const char* ChainLinesKey =
        "food rows: one line per open chain and row, CHAIN::LAID::LENGTH = the chain's index "
        "among the open chains (the last is visited first), the items laid in it so far, and "
        "the eatable items it gets before one too big to eat ends it";

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void CheckSetup(std::vector<std::string>& problems) const override;
    void LayersLookedFor(std::vector<std::string>& names) const override;

private:
    struct ChainData {
        std::vector<platform::Vector3> positions;
        int length = 0;
    };

    platform::Routine ToCurrentTarget(platform::Ref<platform::GameObject> food,
                                      platform::Vector3 currentTargetScale,
                                      platform::Vector3 targetScale);
    static PlayerController* CurrentLeader();  // none when there is no progress bar
    bool IsInReach(float z) const;
    PlayerController* FirstExistingPlayer() const;
    void OpenChainIfDrawn(float t);
    void VisitChains(float z, float playerSize, float width);
    bool FindChainStart(float size, float width, float& x) const;

    platform::Ref<platform::GameObject> _start;
    platform::Ref<platform::GameObject> _finish;
    float _startOffset = 0;
    float _finishOffset = 0;
    platform::Ref<platform::GameObject> _foodTemplate;
    float _startScale = 0;
    float _scaleSpeed = 1;
    float _generationField = 10;
    int _newChainPassPosiibility = 1;
    int _chainMinLenght = 1;
    int _chainMaxLenght = 1;
    std::vector<platform::Ref<PlayerController>> _players;
    std::vector<ChainData> chainsData;
    int _rowsMade = 0;
};

}  // namespace game
