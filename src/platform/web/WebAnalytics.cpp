#ifdef __EMSCRIPTEN__

#include "platform/web/WebAnalytics.h"

#include <emscripten.h>

namespace platform {

namespace {

// A throwing hook of the embedding page must not stop the game.
// clang-format off
EM_JS(void, SendReport, (const char* json), {
    const line = UTF8ToString(json);
    console.log(line);
    if (typeof window.snackSprintAnalytics === "function") {
        try {
            window.snackSprintAnalytics(JSON.parse(line));
        } catch (e) {
            console.error(e);
        }
    }
});
// clang-format on

}  // namespace

void WebAnalytics::LevelStarted(const std::string& levelId) {
    SendReport(LevelStartedJson(levelId).c_str());
}

void WebAnalytics::LevelFinished(bool completed, float score, const std::string& levelId,
                                 const std::optional<AnalyticsProperties>& extra) {
    SendReport(LevelFinishedJson(completed, score, levelId, extra).c_str());
}

}  // namespace platform

#endif
