/*
 * Lays food along the track while the race runs, and measures how wide the ground is at a given
 * depth. FirstFrame starts the Generate coroutine, which holds back each row until the leader is
 * near enough, then reads a racer's current size, may open a chain, and lets the open chains add
 * an item each. The chains in chainsData carry the state from row to row: where their items lie
 * and how many eatable ones they get. An item, once created, grows in routines of its own, so the
 * rows don't wait for it.
 */
#include "level/LevelController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "hud/UIProgressController.h"
#include "level/FoodController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "racers/PlayerController.h"

namespace game {

using namespace platform;

namespace {

// A cast that finds no border adds nothing, so the width stays finite on an open side.
float DistanceToBorder(const Vector3& origin, const Vector3& direction, uint32_t borders) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, direction, hit, Physics::Infinity, borders)) return 0;
    return hit.distance;
}

float SizeOf(const PlayerController& player) {
    return player.Owner().LocalScale().z;
}

}  // namespace

uint32_t LevelController::BorderLayers() {
    static const uint32_t borders = Layers::Mask({BorderLayer});  // a layer keeps its number
    return borders;
}

// The borders never move in a race, yet the width is asked for by every racer in every physics
// step and by the autoplay finger: the last answers are kept, for as long as the physics world
// says rays on the "Border" layer would still give them. Its stamp is never the same for two
// scenes, so nothing kept from one scene or test answers in the next.
float LevelController::GetGroundWidthFor(float z) {
    struct Known {
        uint32_t zBits;  // the depth exactly, bit for bit
        float width;
    };
    static constexpr size_t Kept = 8;
    static uint64_t keptStamp = 0;
    static std::array<Known, Kept> kept;
    static size_t keptCount = 0;
    static size_t nextSlot = 0;

    const uint32_t borders = BorderLayers();
    const uint64_t stamp = Physics::LayerStamp(borders);
    // A new stamp empties the cache by count alone: the old entries stay in the array, but the
    // search below stops at keptCount and so can't reach them.
    if (stamp != keptStamp) {
        keptStamp = stamp;
        keptCount = 0;
        nextSlot = 0;
    }
    uint32_t zBits;
    // Comparing bits instead of floats makes a hit mean exactly the same ray origin. 0 and -0 get
    // an entry each, and a NaN finds its own entry again.
    std::memcpy(&zBits, &z, sizeof zBits);
    for (size_t i = 0; i < keptCount; ++i)
        if (kept[i].zBits == zBits) return kept[i].width;
    // Both rays start on the track's middle line, x = 0, so the width is the sum of the two
    // distances: 4 to the right and 3 to the left give 7.
    const Vector3 origin(0, 0, z);
    const float width = DistanceToBorder(origin, Vector3::Right(), borders) +
                        DistanceToBorder(origin, Vector3::Left(), borders);
    // Nothing is stored under stamp 0. keptStamp also starts at 0, so an entry kept here would be
    // found again by the next call without a world.
    if (stamp == 0) return width;  // no world to ask
    // The slots are used in a ring: the ninth depth overwrites the first one kept, while keptCount
    // stays at 8.
    kept[nextSlot] = {zBits, width};
    nextSlot = (nextSlot + 1) % Kept;
    keptCount = std::min(keptCount + 1, Kept);
    return width;
}

void LevelController::Fields(FieldVisitor& v) {
    Field(v, "_start", _start, {"", "the marker the rows of food are measured from"});
    Field(v, "_finish", _finish, {"", "the marker the rows of food end before"});
    Field(v, "_startOffset", _startOffset,
          {"units of z", "from the start marker to the first row"});
    Field(v, "_finishOffset", _finishOffset,
          {"units of z", "from the last row to the finish marker"});
    Field(v, "_foodTemplate", _foodTemplate, {"", "the template every food item is copied from"});
    Field(v, "_startScale", _startScale, {"size", "what a new item pops up from"});
    Field(v, "_scaleSpeed", _scaleSpeed, {"1/s per unit of size", "how fast a new item grows in"});
    Field(v, "_generationField", _generationField,
          {"leader sizes", "how far ahead of the leader rows are made"});
    Field(v, "_newChainPassPosiibility", _newChainPassPosiibility,
          {"1 in N", "chance per row that one more chain opens"});
    Field(v, "_chainMinLenght", _chainMinLenght, {"items", "fewest eatable items in a chain"});
    Field(v, "_chainMaxLenght", _chainMaxLenght, {"items", "most eatable items in a chain"});
}

void LevelController::LayersLookedFor(std::vector<std::string>& names) const {
    names.push_back(BorderLayer);  // the ground's width is measured against the borders
}

// Collects every problem it finds instead of stopping at the first, so that a scene can be put
// right in one go.
void LevelController::CheckSetup(std::vector<std::string>& problems) const {
    if (!_start) problems.push_back("The level generator has no start point (_start).");
    if (!_finish) problems.push_back("The level generator has no finish point (_finish).");
    if (!_foodTemplate)
        problems.push_back("The level generator has no food template (_foodTemplate).");
    // The chance is drawn as a whole number from 0 up to, but not including, this value, and a 0
    // opens a chain. With 1 the draw is 0 every time.
    if (_newChainPassPosiibility < 1)
        problems.push_back("The level generator's _newChainPassPosiibility must be at least 1.");
    if (_chainMinLenght < 1)
        problems.push_back("The level generator's _chainMinLenght must be at least 1.");
    if (_chainMaxLenght < _chainMinLenght)
        problems.push_back(
            "The level generator's _chainMaxLenght must not be less than _chainMinLenght.");
    if (_scaleSpeed < 0)
        problems.push_back(
            "The level generator's _scaleSpeed must not be below 0: new items would grow away "
            "from their size without end.");
    // A copy of the generator would fill the track again, and its copies again, without end.
    if (_foodTemplate && _foodTemplate->GetComponentInChildren<LevelController>(true))
        problems.push_back("The level generator's food template (_foodTemplate) '" +
                           _foodTemplate->Path() +
                           "' holds a level generator, which every item would copy.");
}

// The list of racers is taken once, here. Generate reads sizes from this list, so it must be
// filled before the routine starts.
void LevelController::FirstFrame() {
    _players = PlayerController::Players();
    chainsData.clear();
    LogDiagnostic(ChainLinesKey);
    StartRoutine(Generate());
}

Routine LevelController::Generate() {
    // GetZ reads both markers without a test, so this check has to come before the first row.
    if (!_start || !_finish) co_return;
    // Adding 0.02 fifty times in floats may end slightly above 1. The Approximately test still
    // lets that last row through, which makes 51 rows, t = 0 and t = 1 included.
    for (float t = 0; t < 1 || Approximately(t, 1); t += RowStep) {
        // The depth is fixed before the wait, while the racer's size is read after it, so the
        // items suit the size at the moment the row is made. Rows already within reach follow each
        // other in the same frame. When no racer is left, the generation ends for good.
        const float z = GetZ(t);
        while (!IsInReach(z)) co_await NextFrame();

        const PlayerController* player = FirstExistingPlayer();
        if (!player) co_return;
        const float playerSize = SizeOf(*player);
        const float width = GetGroundWidthFor(z);

        // Opening comes before visiting, so that a new chain can lay its first item in this same
        // row.
        OpenChainIfDrawn(t);
        VisitChains(z, playerSize, width);
        ++_rowsMade;
    }
}

PlayerController* LevelController::CurrentLeader() {
    const Ref<UIProgressController>& progress = UIProgressController::Instance();
    return progress ? progress->Leader() : nullptr;
}

// The reach grows with the leader: at z = 20 with size 2 and a _generationField of 10, rows before
// z = 40 are due. Without a leader no row is, and Generate goes on waiting.
bool LevelController::IsInReach(float z) const {
    const PlayerController* leader = CurrentLeader();
    if (!leader) return false;
    return leader->Owner().Position().z + _generationField * SizeOf(*leader) > z;
}

// The captured list keeps a removed racer as an absent entry; every racer carries the same size,
// so the first one still there serves.
PlayerController* LevelController::FirstExistingPlayer() const {
    for (const Ref<PlayerController>& player : _players)
        if (player) return player.Get();
    return nullptr;
}

// With no chain open, the first draw is skipped and counts as won. From the middle of the track
// on, a second draw of 1 in 6 must be won too: with a _newChainPassPosiibility of 4, that is 1 in
// 24 per row while other chains are open and 1 in 6 when none is. A draw won while three chains
// are open is lost, not saved for later.
void LevelController::OpenChainIfDrawn(float t) {
    const bool drawnToOpen = chainsData.empty() || Random::Range(0, _newChainPassPosiibility) == 0;
    if (!drawnToOpen) return;
    if (static_cast<int>(chainsData.size()) >= MaxOpenChains) return;
    if (!(t < LateChainsFrom || Random::Range(0, LateChainOdds) == 0)) return;

    ChainData chain;
    chain.length = Random::RangeInclusive(_chainMinLenght, _chainMaxLenght);
    chainsData.push_back(chain);
}

void LevelController::VisitChains(float z, float playerSize, float width) {
    // Going from the last chain to the first keeps the index right when one is erased: only chains
    // already visited move down.
    for (int j = static_cast<int>(chainsData.size()) - 1; j >= 0; --j) {
        ChainData& chain = chainsData[j];
        const int count = static_cast<int>(chain.positions.size());
        LogDiagnostic(std::to_string(j) + "::" + std::to_string(count) +
                      "::" + std::to_string(chain.length));

        // A chain of length 3 lays eatable items in three rows and the closing one in the fourth.
        // The test for count > 0 guards the back() below, which needs at least one position.
        if (count >= chain.length && count > 0) {
            const float size = GenerateNotEatableFoodSize(playerSize);
            // The position must be worked out before the erase, because `chain` refers into the
            // vector and is no longer valid after it.
            const Vector3 position(chain.positions.back().x, 0, z);
            chainsData.erase(chainsData.begin() + j);
            CreateFood(position, size);
            continue;
        }

        const float size = GenerateEatableFoodSize(playerSize);
        float x = 0;
        if (count > 0) {
            // The next item shifts sideways by at most its own size: after x = 1, an item of size
            // 2 lands between -1 and 3.
            x = chain.positions.back().x + size * Random::Range(-1.0f, 1.0f);
        } else if (!FindChainStart(size, width, x)) {
            // No free start was found: the chain stays open but empty, still counts towards
            // MaxOpenChains, and tries again in the next row.
            continue;
        }
        const Vector3 position(x, 0, z);
        chain.positions.push_back(position);
        CreateFood(position, size);
    }
}

// For a width of 10 and a size of 1, x is drawn from -4 to 4 and must lie at least 2 from the
// first item of the other chains, wherever those have drifted since. The chain being started is in
// chainsData too, but has no positions yet and is passed over. On false, x holds the last refused
// draw and must not be used.
bool LevelController::FindChainStart(float size, float width, float& x) const {
    const float half = width / 2;
    const float minSpacing = width / StartSpacing;
    for (int attempt = 0; attempt < StartTries; ++attempt) {
        x = Random::Range(size - half, half - size);
        bool tooClose = false;
        for (const ChainData& other : chainsData)
            if (!other.positions.empty() && std::fabs(other.positions.front().x - x) < minSpacing)
                tooClose = true;
        if (!tooClose) return true;
    }
    return false;
}

void LevelController::CreateFood(const Vector3& position, float size) {
    if (!_foodTemplate) return;
    GameObject* food = GetScene().Instantiate(*_foodTemplate, position, GenerateRandomRotation());
    // The item is told its final size now, since its scale starts at _startScale and doesn't show
    // that size until it has grown.
    if (FoodController* item = food->GetComponent<FoodController>()) item->SetFullSize(size);
    StartRoutine(AnimateFood(Ref<GameObject>(food), Vector3(size, size, size)));
}

// An item of size 2 grows to 2.4 and then shrinks back to 2.
Routine LevelController::AnimateFood(Ref<GameObject> food, Vector3 targetScale) {
    if (!food) co_return;
    food->SetLocalScale(Vector3(_startScale, _startScale, _startScale));
    const RoutineHandle overshootRoutine =
        StartRoutine(ToCurrentTarget(food, targetScale * OvershootFactor, targetScale));
    // The second stage must wait for the first: running together, they would pull the same scale
    // towards two targets. If the item is gone by then, the second stage ends at its first test.
    co_await Finished(overshootRoutine);
    StartRoutine(ToCurrentTarget(food, targetScale, targetScale));
}

// Both stages move at a speed set by the final size, so small and large items pop up alike.
Routine LevelController::ToCurrentTarget(Ref<GameObject> food, Vector3 currentTargetScale,
                                         Vector3 targetScale) {
    // The item may be destroyed between two frames, so the reference is tested again each time the
    // routine resumes.
    while (food && !Equal(food->LocalScale(), currentTargetScale)) {
        // With a _scaleSpeed of 3, a final size of 2 and a frame of 0.02 s, the step is 0.12.
        const float step = _scaleSpeed * targetScale.x * Time::DeltaTime();
        food->SetLocalScale(MoveTowards(food->LocalScale(), currentTargetScale, step));
        co_await NextFrame();
    }
}

// Maps 0 to the first row and 1 to the last: with the markers at 0 and 110 and both offsets 10,
// the rows run from 10 to 100, and 0.5 gives 55. Both markers must be set.
float LevelController::GetZ(float z01) const {
    const float a = _start->Position().z + _startOffset;
    const float b = _finish->Position().z - _finishOffset;
    return a + (b - a) * z01;
}

Quaternion LevelController::GenerateRandomRotation() {
    return Quaternion::Yaw(Random::Range(MinYaw, MaxYaw));
}

float LevelController::GenerateEatableFoodSize(float playerSize) {
    return Random::Range(FoodController::EatableRange.x * playerSize,
                         FoodController::EatableRange.y * playerSize);
}

float LevelController::GenerateNotEatableFoodSize(float playerSize) {
    return Random::Range(FoodController::NotEatableRange.x * playerSize,
                         FoodController::NotEatableRange.y * playerSize);
}

}  // namespace game
