#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Image;
}  // namespace platform

namespace game {

using namespace platform;

// The tutorial's colour key: a swatch beside "eat" and one beside "dodge", painted at the first
// frame in the food's own colours, so that the key says what the colours mean as they are drawn.
class TutorialKeyController : public Component {
public:
    void Fields(FieldVisitor& v) override;  // "_foodTemplate", "_eatSwatch", "_dodgeSwatch"
    void FirstFrame() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    Ref<GameObject> _foodTemplate;
    Ref<Image> _eatSwatch;
    Ref<Image> _dodgeSwatch;
};

}  // namespace game
