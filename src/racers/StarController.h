#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class ParticleSystem;
}

namespace game {

using namespace platform;

// A spinning star with a particle trail, shown when a push ends; it hides itself again when
// its effect has run once.
class StarController : public Component {
public:
    void Show();

    void Fields(FieldVisitor& v) override;
    void Update() override;

private:
    Routine Hide(float delay);

    Ref<ParticleSystem> _effect;
    Ref<GameObject> _starView;
    float _rotateSpeed = 0;
    RoutineHandle _hideRoutine;
};

}  // namespace game
