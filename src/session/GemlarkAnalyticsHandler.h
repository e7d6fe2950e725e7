#pragma once

#include <string>

#include "platform/core/Component.h"

namespace game {

// Turns the session's level events into reports to the publisher's analytics package.
class GemlarkAnalyticsHandler : public platform::Component {
public:
    void OnLevelStart(int startedLevel);
    void OnLevelFailed(int failedLevel);
    void OnLevelComplete(int completedLevel);
    static std::string GetLevelId(int level);  // as the reports name it: "Level_3"
};

}  // namespace game
