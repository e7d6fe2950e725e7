/*
 * Builds a run's analytics package and picks its sinks, or returns none when analytics is off. A
 * consent given for this run is stored before the switch is read, so it takes effect at once. Make
 * gives the page sink away, so a set-up serves one call.
 */
#include "app/runner/AnalyticsSetUp.h"

#include <cstdio>
#include <utility>

#include "platform/storage/Settings.h"
#ifndef __EMSCRIPTEN__
#include "platform/storage/HttpAnalytics.h"
#endif

namespace app {

using namespace platform;

namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* PlatformName = "page";
#else
constexpr const char* PlatformName = "native";
#endif

}  // namespace

std::unique_ptr<AnalyticsPackage> AnalyticsSetUp::Make(Settings& settings,
                                                       AnalyticsEnvelope::Clock clock) {
    if (on) {
        // The key says off, so consent is stored inverted: true writes 0. An absent key counts as
        // on.
        settings.SetInt(AnalyticsPackage::OffKey, *on ? 0 : 1);
        settings.Flush();
    }
    const std::string queuePath = dataDir.empty() ? std::string() : dataDir + "/" + QueueFile;
    if (settings.GetInt(AnalyticsPackage::OffKey, 0) != 0) {
        if (!queuePath.empty()) std::remove(queuePath.c_str());
        if (pageSink) pageSink->Forget();
        return nullptr;
    }
    auto package = std::make_unique<AnalyticsPackage>(
        AnalyticsEnvelope::ForRun(settings, PlatformName, seed, repeatable, std::move(clock)));
    if (pageSink) package->AddSink(std::move(pageSink));
#ifndef __EMSCRIPTEN__
    // The else reaches past the #endif: natively the events file is the fallback for no url, while
    // on the page it needs only a data folder.
    if (!url.empty())
        package->AddSink(std::make_unique<HttpAnalytics>(url, queuePath));
    else
#endif
        if (!dataDir.empty())
        package->AddSink(std::make_unique<FileAnalytics>(dataDir + "/" + EventsFile));
    return package;
}

}  // namespace app
