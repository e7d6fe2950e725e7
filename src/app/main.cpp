#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "session/GameComponents.h"

namespace {

const char* const Usage =
    "Usage: snacksprint [options] SCENE.json\n"
    "\n"
    "Runs the game headless on a scene file.\n"
    "\n"
    "Options:\n"
    "  --frames N     run N frames (default 600), then exit\n"
    "  --seed N       seed the random generator, for a repeatable run\n"
    "  --help         show this text\n";

bool ParseCount(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 600;
    long seed = -1;
    std::string scenePath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if ((arg == "--frames" || arg == "--seed") && i + 1 < argc) {
            long value = 0;
            if (!ParseCount(argv[++i], value)) {
                std::fprintf(stderr, "snacksprint: %s needs a whole number, not '%s'\n",
                             arg.c_str(), argv[i]);
                return 2;
            }
            (arg == "--frames" ? frames : seed) = value;
        } else if (!arg.empty() && arg[0] != '-' && scenePath.empty()) {
            scenePath = arg;
        } else {
            std::fprintf(stderr, "snacksprint: unknown argument '%s'\n%s", arg.c_str(), Usage);
            return 2;
        }
    }
    if (scenePath.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }

    game::RegisterGameComponents();
    if (seed >= 0)
        platform::Random::Seed(static_cast<uint64_t>(seed));
    else
        platform::Random::SeedFromClock();
    try {
        platform::Engine engine;
        engine.AddSceneFile(scenePath);
        engine.LoadScene(0);
        engine.RunFrames(static_cast<int>(frames));
    } catch (const platform::SceneError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: %s\n", e.what());
        return 1;
    }
    return 0;
}
