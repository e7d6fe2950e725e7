#pragma once

namespace game {

// The eat test's answer for every size at once: an item can be eaten while there is a racer to
// measure it by and the item's size is below the limit (FoodController::EatLimit times the
// racer's size). This is the one place where the comparison is written: the eat test asks it of
// one item, and the resting items are kept sorted by it.
struct EatAnswer {
    bool measured = false;  // there is a racer to measure by
    float limit = 0;

    bool Eatable(float size) const { return measured && size < limit; }
};

}  // namespace game
