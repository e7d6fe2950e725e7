#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {
class Camera;
class GameObject;
class Scene;
}  // namespace platform

namespace app {

// How much the player sees of the food ahead of its racer: for each item within
// game::SightLine::AheadDistance in front of the racer's body, the share of it on screen that
// neither the player's racer nor a rival hides while drawn opaque (alpha of at least 0.5), averaged
// over the frames it was ahead. Measured on the bodies' shapes, not on pixels, so it needs no
// drawing.
class AheadVisibility {
public:
    // One race frame, seen through the camera on a screen of this size.
    void AddFrame(const platform::Scene& scene, const platform::Camera& camera, int width,
                  int height);
    std::vector<float> ItemShares() const;  // one per item that was ever ahead
    std::string Report() const;             // "ahead visible: min M p10 P mean A", or ""

private:
    struct Item {
        platform::Ref<platform::GameObject> food;
        double shareSum = 0;
        int frames = 0;
        int lastFrame = 0;
    };

    void CloseGoneItems();  // eaten or left behind: their averages are final

    std::vector<Item> _open;
    std::vector<float> _closed;
    int _frame = 0;
};

}  // namespace app
