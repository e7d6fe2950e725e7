/*
 * Turns cue names into cached samples and sends them out along two paths. Outputs that mix share
 * one block per Advance, summed from _voices and _loop; the others get whole sounds at once, from
 * Play and HandLoop. Muting leaves voices and loop position running and changes only what outputs
 * with Heard() true receive.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundCues.h"
#include "platform/audio/SoundSynth.h"

namespace platform {

// Samples are cached per cue and step. The returned pointer is to a map element, which stays valid
// as the map grows. An unknown cue is not cached, so it can be found once its recipe has been
// added.
const Audio::Samples* Audio::Sound(const std::string& cue, int step) {
    const auto made = _sounds.find({cue, step});
    if (made != _sounds.end()) return &made->second;
    const SoundCues::Recipe* recipe = SoundCues::Find(cue);
    if (!recipe) return nullptr;
    return &_sounds
                .emplace(std::make_pair(cue, step),
                         std::make_shared<const std::vector<float>>(
                             SoundSynth::Make((*recipe)(step), SampleRate)))
                .first->second;
}

void Audio::Play(const std::string& cue, int step) {
    if (_outputs.empty()) return;
    const Samples* found = Sound(cue, step);
    if (!found) return;
    ++_cuesPlayed;
    const Samples& sound = *found;
    bool mixed = false;
    for (AudioOutput* output : _outputs) {
        if (output->Mixes())
            mixed = true;
        else if (!(_muted && output->Heard()))
            output->PlaySound(*sound);
    }
    // One voice serves all mixing outputs, since they share a block. It is queued even when muted,
    // so unmuting midway lets the rest be heard.
    if (mixed) _voices.push_back({sound, 0});
}

void Audio::PlayLoop(const std::string& cue) {
    if (cue == _loopCue) return;
    // The name is kept even if StartLoop can't make samples yet, so that AddOutput can start the
    // loop later.
    _loopCue = cue;
    _loop = {};
    StartLoop();
}

void Audio::StartLoop() {
    if (_loopCue.empty() || _loop.samples || _outputs.empty()) return;
    const Samples* found = Sound(_loopCue, 0);
    if (!found) return;
    _loop = {*found, 0};
    for (AudioOutput* output : _outputs) HandLoop(*output);
}

void Audio::StopLoop() {
    if (_loopCue.empty()) return;
    _loopCue.clear();
    _loop = {};
    for (AudioOutput* output : _outputs) HandLoop(*output);
}

void Audio::SetMuted(bool muted) {
    if (muted == _muted) return;
    _muted = muted;
    for (AudioOutput* output : _outputs) HandLoop(*output);
}

void Audio::HandLoop(AudioOutput& output) const {
    if (output.Mixes()) return;
    const bool heard = _loop.samples && !(_muted && output.Heard());
    output.PlayLoop(heard ? _loop.samples.get() : nullptr);
}

void Audio::AddOutput(AudioOutput* output) {
    if (std::find(_outputs.begin(), _outputs.end(), output) != _outputs.end()) return;
    _outputs.push_back(output);
    // A loop already under way goes to the new output alone; StartLoop would hand it to all of
    // them.
    if (_loop.samples)
        HandLoop(*output);
    else
        StartLoop();
}

void Audio::RemoveOutput(AudioOutput* output) {
    const auto found = std::find(_outputs.begin(), _outputs.end(), output);
    if (found == _outputs.end()) return;
    _outputs.erase(found);
    if (!output->Mixes() && _loop.samples) output->PlayLoop(nullptr);
}

void Audio::Advance(double gameTime) {
    // Counted from the start of the run, so frames of any length never drift from game time.
    const int64_t until = std::llround(gameTime * SampleRate);
    // At 0.5 s until is 22050; with 21315 already mixed, count is 735. If time has not moved on,
    // nothing is written and _mixed stays.
    const int64_t count = until - _mixed;
    if (count <= 0) return;
    _mixed = until;
    const bool mixing = std::any_of(_outputs.begin(), _outputs.end(),
                                    [](const AudioOutput* o) { return o->Mixes(); });
    const size_t loopLength = _loop.samples ? _loop.samples->size() : 0;
    if (!mixing) {
        _voices.clear();
        // The loop moves on unheard, so a mixing output added later joins it in step: length 1000,
        // next 900 and count 735 give 635.
        if (loopLength > 0) _loop.next = (_loop.next + static_cast<size_t>(count)) % loopLength;
        return;
    }
    _block.assign(static_cast<size_t>(count), 0);
    for (size_t i = 0; i < _block.size(); ++i) {
        float sum = 0;
        if (loopLength > 0) {
            sum = (*_loop.samples)[_loop.next];
            _loop.next = (_loop.next + 1) % loopLength;
        }
        for (Voice& voice : _voices)
            if (voice.next < voice.samples->size()) sum += (*voice.samples)[voice.next++];
        // Clamping comes before scaling because overlapping sounds can sum past 1, which would not
        // fit in 16 bits.
        _block[i] = static_cast<int16_t>(std::lround(std::clamp(sum, -1.0f, 1.0f) * 32767));
    }
    _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                 [](const Voice& v) { return v.next >= v.samples->size(); }),
                  _voices.end());
    // Silence of the same length keeps a muted output in time with the game.
    if (_muted) _silence.assign(_block.size(), 0);
    for (AudioOutput* output : _outputs) {
        if (!output->Mixes()) continue;
        const std::vector<int16_t>& block = _muted && output->Heard() ? _silence : _block;
        output->Write(block.data(), block.size());
    }
}

double Audio::SecondsStillSounding() const {
    size_t left = 0;
    // The loop is left out, as it has no end. next never passes size, so the unsigned subtraction
    // can't wrap.
    for (const Voice& voice : _voices) left = std::max(left, voice.samples->size() - voice.next);
    return static_cast<double>(left) / SampleRate;
}

}  // namespace platform
