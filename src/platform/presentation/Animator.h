#pragma once

#include <map>
#include <string>

#include "platform/core/Component.h"

namespace platform {

// A racer's animation state from named triggers and booleans: "Bump" while that boolean is set,
// else the last trigger fired ("Jump", "Roll"), else "Run".
class Animator : public Component {
public:
    void SetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    int TriggerCount(const std::string& name) const;  // how often it has fired
    const std::string& CurrentState() const { return _state; }
    double StateTime() const { return _stateTime; }  // game time when the current state began

private:
    void Settle(bool restart);  // recomputes the state after a trigger or a boolean changed

    std::map<std::string, int> _triggers;
    std::map<std::string, bool> _bools;
    std::string _lastTrigger;
    std::string _state = "Run";
    double _stateTime = 0;
};

}  // namespace platform
