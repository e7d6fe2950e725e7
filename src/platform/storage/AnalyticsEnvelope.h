#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Settings;

// What every report carries before its own fields, so that a publisher can tell when, for whom
// and from which build it came:
// {"event_id":"<32 hex>","time_ms":N,"install_id":"<32 hex>","session_id":"<32 hex>",
//  "version":"0.1.0","platform":"native","seed":7,"event":"level_started","level":"Level_1"}
// A repeatable envelope (a seeded headless run) takes its time from the given clock and its ids
// from the seed, so that the same run writes the same lines.
class AnalyticsEnvelope {
public:
    using Clock = std::function<int64_t()>;  // UTC milliseconds since 1970

    static constexpr int64_t RepeatableEpochMs = 1767225600000;  // 2026-01-01T00:00:00Z
    static const char* const InstallKeys[4];  // the install id's 4 x 32 bits in the settings

    // Event ids come from idSeed when it is given, else from the system's random source.
    AnalyticsEnvelope(std::string installId, std::string sessionId, std::string platform,
                      std::optional<uint64_t> seed, std::optional<uint64_t> idSeed, Clock clock);
    // A fresh session of this install; repeatable when a seed is given for that purpose.
    static AnalyticsEnvelope ForRun(Settings& settings, const std::string& platform,
                                    std::optional<uint64_t> seed, bool repeatable, Clock clock);

    std::string Wrap(const std::string& reportJson);  // the report's line, envelope first
    const std::string& InstallId() const { return _installId; }
    const std::string& SessionId() const { return _sessionId; }

    static const char* Version();  // this build's version
    static int64_t WallClockMs();  // now, UTC
    static std::string InstallIdOf(Settings& settings, const std::optional<uint64_t>& seed);
    static std::string IdFrom(uint64_t seed, uint64_t salt);  // 32 hex digits
    static std::string RandomId();                            // 32 hex digits

private:
    std::string NextEventId();

    std::string _installId;
    std::string _sessionId;
    std::string _platform;
    std::optional<uint64_t> _seed;
    std::optional<uint64_t> _idSeed;
    Clock _clock;
    uint64_t _events = 0;
    std::string _prefix;  // the fields that stay the same for the whole session
};

}  // namespace platform
