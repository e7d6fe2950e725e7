#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class ParticleSystem;
}

namespace game {

// A spinning star with a particle trail, shown when a push ends; it hides itself again when
// its effect has run once.
class StarController : public platform::Component {
public:
    void Show();

    void Fields(platform::FieldVisitor& v) override;
    void Update() override;

private:
    platform::Routine Hide(float delay);

    platform::Ref<platform::ParticleSystem> _effect;
    platform::Ref<platform::GameObject> _starView;
    float _rotateSpeed = 0;
    platform::RoutineHandle _hideRoutine;
};

}  // namespace game
