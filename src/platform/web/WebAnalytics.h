#pragma once

#include "platform/storage/Analytics.h"

namespace platform {

// Reports in the browser: one JSON line each on the console, and the report as an object to
// window.snackSprintAnalytics when the embedding page has set that function. Browser build only.
class WebAnalytics : public Analytics {
public:
    void LevelStarted(const std::string& levelId) override;
    void LevelFinished(bool completed, float score, const std::string& levelId,
                       const std::optional<AnalyticsProperties>& extra) override;
};

}  // namespace platform
