#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

// A UI button bound by name to an action of a component on its target object ("NextLevel").
class Button : public Component {
public:
    void Press();  // the first component of the target that handles the action takes it
    GameObject* Target() const { return _target.Get(); }
    const std::string& Action() const { return _action; }

    void Fields(FieldVisitor& v) override;  // "_target", "_action"
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    Ref<GameObject> _target;
    std::string _action;
};

}  // namespace platform
