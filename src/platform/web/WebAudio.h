#pragma once

#include <vector>

#include "platform/audio/Audio.h"

namespace platform {

// The browser's Web Audio: each sound is handed to the page whole and played at once. The page
// starts its audio at the first touch, as browsers require; sounds before that are not heard.
// Only the browser build has it.
class WebAudio : public AudioOutput {
public:
    bool Mixes() const override { return false; }
    void PlaySound(const std::vector<float>& samples) override;
    void Suspend(bool suspended) override;  // the page's audio context, once it has one
    void PlayLoop(const std::vector<float>* samples) override;  // waits for the page's audio
};

}  // namespace platform
