#pragma once

#include <functional>
#include <string>

#include "platform/audio/SoundRecipe.h"

namespace platform {

// The sound effects by name, as the game gives them at start. A cue's recipe turns a step into
// its notes, so that one cue can climb (each quick bite a tone higher, say).
class SoundCues {
public:
    using Recipe = std::function<SoundRecipe(int step)>;

    static const char* const ButtonPress;  // the cue a pressed screen button plays

    static void Add(const std::string& name, Recipe recipe);  // replaces one of the same name
    static const Recipe* Find(const std::string& name);       // null when none was added
};

}  // namespace platform
