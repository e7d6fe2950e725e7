/*
 * Holds the cue recipes in one map for the whole process, built on first use so that Add works
 * even during static initialization.
 */
#include "platform/audio/SoundCues.h"

#include <map>

namespace platform {

namespace {

std::map<std::string, SoundCues::Recipe>& Table() {
    static std::map<std::string, SoundCues::Recipe> table;
    return table;
}

}  // namespace

const char* const SoundCues::ButtonPress = "ButtonPress";

void SoundCues::Add(const std::string& name, Recipe recipe) {
    Table()[name] = std::move(recipe);
}

const SoundCues::Recipe* SoundCues::Find(const std::string& name) {
    const auto it = Table().find(name);
    // Points into the map, so adding other names leaves it valid.
    return it == Table().end() ? nullptr : &it->second;
}

}  // namespace platform
