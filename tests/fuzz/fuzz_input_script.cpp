// Feeds arbitrary text to the input-script parser; a script that loads is played for a few
// frames. A script may be refused with an InputScriptError; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto script = platform::ScriptedInput::FromText(text, "fuzz.json");
        platform::PointerState state{};
        for (int64_t frame = 1; frame <= 4 && !script->Finished(); ++frame)
            script->Sample(frame, frame / 60.0, state);
    } catch (const platform::InputScriptError&) {
    }
    return 0;
}
