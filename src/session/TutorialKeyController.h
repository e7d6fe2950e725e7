#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Image;
}  // namespace platform

namespace game {

// The tutorial's colour key: a swatch beside "eat" and one beside "dodge", painted at the first
// frame in the food's own colours, so that the key says what the colours mean as they are drawn.
class TutorialKeyController : public platform::Component {
public:
    void Fields(
        platform::FieldVisitor& v) override;  // "_foodTemplate", "_eatSwatch", "_dodgeSwatch"
    void FirstFrame() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    platform::Ref<platform::GameObject> _foodTemplate;
    platform::Ref<platform::Image> _eatSwatch;
    platform::Ref<platform::Image> _dodgeSwatch;
};

}  // namespace game
