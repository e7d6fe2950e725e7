/*
 * Wraps each report in the fields that identify it and makes the ids those fields carry. ForRun
 * settles the install and session ids and hands them to the constructor, which writes the
 * unchanging fields once into _prefix; Wrap then puts a new event id and the clock's time before
 * them. With an id seed, new ids are derived from that seed and a salt, which for an event is its
 * number; without one they are random. An install id already in the settings wins over both. Wrap
 * counts events without a lock, so calls on one envelope must not overlap.
 */
#include "platform/storage/AnalyticsEnvelope.h"

#include <chrono>
#include <random>
#include <utility>

#include "platform/storage/Settings.h"

#ifndef SNACK_VERSION
#error "SNACK_VERSION, the build's version, is set by the build"
#endif

namespace platform {

namespace {

// Salts that keep the session's and the install's ids apart from the events' for one seed.
constexpr uint64_t SessionSalt = 0x5e55105e55105e55u;
constexpr uint64_t InstallSalt = 0x1a57a111a57a1100u;

// Advances state by an odd step, so that it runs through all 2^64 values before repeating, and
// returns a mix of it. Callers draw twice from one state for a 128-bit id.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// high fills the first 16 digits and low the last 16, each from its lowest four bits leftwards:
// Hex(1, 0xab) is fifteen zeros, 1, fourteen zeros, ab.
std::string Hex(uint64_t high, uint64_t low) {
    static const char Digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[15 - i] = Digits[(high >> (4 * i)) & 15];
        text[31 - i] = Digits[(low >> (4 * i)) & 15];
    }
    return text;
}

// Nothing is escaped, so name and value must hold no quote, backslash or control character.
std::string Quoted(const std::string& name, const std::string& value) {
    return "\"" + name + "\":\"" + value + "\",";
}

}  // namespace

const char* const AnalyticsEnvelope::InstallKeys[4] = {"AnalyticsInstall0", "AnalyticsInstall1",
                                                       "AnalyticsInstall2", "AnalyticsInstall3"};

AnalyticsEnvelope::AnalyticsEnvelope(std::string installId, std::string sessionId,
                                     std::string platform, std::optional<uint64_t> seed,
                                     std::optional<uint64_t> idSeed, Clock clock)
    : _installId(std::move(installId)),
      _sessionId(std::move(sessionId)),
      _platform(std::move(platform)),
      _seed(seed),
      _idSeed(idSeed),
      _clock(std::move(clock)) {
    _prefix = Quoted("install_id", _installId) + Quoted("session_id", _sessionId) +
              Quoted("version", Version()) + Quoted("platform", _platform);
    if (_seed) _prefix += "\"seed\":" + std::to_string(*_seed) + ",";
}

AnalyticsEnvelope AnalyticsEnvelope::ForRun(Settings& settings, const std::string& platform,
                                            std::optional<uint64_t> seed, bool repeatable,
                                            Clock clock) {
    // A seed alone is only reported: seed 7 with repeatable false still writes "seed":7 but draws
    // random ids.
    const std::optional<uint64_t> idSeed = repeatable ? seed : std::nullopt;
    std::string installId = InstallIdOf(settings, idSeed);
    std::string sessionId = idSeed ? IdFrom(*idSeed, SessionSalt) : RandomId();
    return AnalyticsEnvelope(std::move(installId), std::move(sessionId), platform, seed, idSeed,
                             std::move(clock));
}

// event_id has to stay first: AnalyticsQueue::EventIdOf finds an id only at the very start of a
// line.
std::string AnalyticsEnvelope::Wrap(const std::string& reportJson) {
    // The report's own fields follow unchanged: only its opening brace is shared.
    std::string line = "{" + Quoted("event_id", NextEventId()) +
                       "\"time_ms\":" + std::to_string(_clock()) + "," + _prefix;
    if (reportJson.size() > 2)
        line.append(reportJson, 1, std::string::npos);
    else {
        line.pop_back();  // an empty report: no comma before the closing brace
        line += "}";
    }
    return line;
}

std::string AnalyticsEnvelope::NextEventId() {
    ++_events;
    return _idSeed ? IdFrom(*_idSeed, _events) : RandomId();
}

const char* AnalyticsEnvelope::Version() {
    return SNACK_VERSION;
}

int64_t AnalyticsEnvelope::WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Kept as four 32-bit numbers beside the level number, since the store holds integers; made
// once, on the first start, and written at once so that a crash later keeps it.
std::string AnalyticsEnvelope::InstallIdOf(Settings& settings,
                                           const std::optional<uint64_t>& seed) {
    // One missing key counts as no id: a new one is made and all four are overwritten.
    bool stored = true;
    for (const char* key : InstallKeys) stored = stored && settings.HasKey(key);
    uint64_t parts[2] = {0, 0};
    if (stored) {
        for (int i = 0; i < 4; ++i) {
            // Through uint32_t first: a stored -1 widened directly would set all 64 bits and spoil
            // the other half.
            const uint32_t bits = static_cast<uint32_t>(settings.GetInt(InstallKeys[i], 0));
            parts[i / 2] |= static_cast<uint64_t>(bits) << (i % 2 == 0 ? 32 : 0);
        }
        return Hex(parts[0], parts[1]);
    }
    uint64_t state = seed ? *seed ^ InstallSalt : std::random_device()();
    if (!seed) state = (state << 32) ^ std::random_device()();
    parts[0] = SplitMix(state);
    parts[1] = SplitMix(state);
    for (int i = 0; i < 4; ++i) {
        const uint32_t bits = static_cast<uint32_t>(parts[i / 2] >> (i % 2 == 0 ? 32 : 0));
        settings.SetInt(InstallKeys[i], static_cast<int>(bits));
    }
    settings.Flush();
    return Hex(parts[0], parts[1]);
}

std::string AnalyticsEnvelope::IdFrom(uint64_t seed, uint64_t salt) {
    uint64_t state = seed * 0x2545f4914f6cdd1du ^ salt;
    // Drawn in its own statement, since the order in which arguments are evaluated is unspecified
    // and could swap the halves of a repeatable id.
    const uint64_t high = SplitMix(state);
    return Hex(high, SplitMix(state));
}

std::string AnalyticsEnvelope::RandomId() {
    // A stream per thread, started once from the system's random source: an id costs no call
    // to the system.
    thread_local uint64_t state = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }();
    const uint64_t high = SplitMix(state);
    return Hex(high, SplitMix(state));
}

}  // namespace platform
