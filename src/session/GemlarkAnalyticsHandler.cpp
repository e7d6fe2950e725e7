/*
 * Passes level starts, losses and wins on to the platform's analytics package. Each report asks
 * the engine for the package again and is dropped when there is none, so callers need no test of
 * their own.
 */
#include "session/GemlarkAnalyticsHandler.h"

#include <optional>

#include "platform/Engine.h"
#include "platform/storage/Analytics.h"

namespace game {

namespace {

// Reports go nowhere when the platform has no analytics package.
platform::Analytics* Package() {
    return platform::Engine::Current().GetAnalytics();
}

}  // namespace

void GemlarkAnalyticsHandler::OnLevelStart(int startedLevel) {
    if (platform::Analytics* analytics = Package())
        analytics->LevelStarted(GetLevelId(startedLevel));
}

void GemlarkAnalyticsHandler::OnLevelFailed(int failedLevel) {
    if (platform::Analytics* analytics = Package())
        analytics->LevelFinished(false, 0.0f, GetLevelId(failedLevel), std::nullopt);
}

void GemlarkAnalyticsHandler::OnLevelComplete(int completedLevel) {
    if (platform::Analytics* analytics = Package())
        analytics->LevelFinished(true, 0.0f, GetLevelId(completedLevel), std::nullopt);
}

// Shared by the reports so that a level's start and end carry the same id: level 3 gives
// "Level_3".
std::string GemlarkAnalyticsHandler::GetLevelId(int level) {
    return "Level_" + std::to_string(level);
}

}  // namespace game
