#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Where the game's sound goes: a sound device, a WAV file, a browser's audio.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual bool Heard() const { return true; }  // a player hears it, so muting silences it
    virtual bool Mixes() const { return true; }  // takes the mix in blocks; else each sound whole
    virtual void Write(const int16_t* /*samples*/, size_t /*count*/) {}
    virtual void PlaySound(const std::vector<float>& /*samples*/) {}
    // While the game is paused: what is still to be heard stops until the game plays on.
    virtual void Suspend(bool /*suspended*/) {}
    virtual void PlayLoop(const std::vector<float>* /*samples*/) {}  // over and over; null: stop
};

// The engine's sound: plays the cues the game has given (SoundCues) and mixes them in game time,
// one block per frame, for the outputs attached, over a loop (a cue played again and again, end
// to start, the music) if one is playing. Muting silences the loop with the cues. With no
// output attached (a headless run) it makes no sound at all.
class Audio {
public:
    static constexpr int SampleRate = 44100;  // mono

    void Play(const std::string& cue, int step = 0);  // a cue never given plays nothing
    void PlayLoop(const std::string& cue);  // the loop playing already plays on, not from its start
    void StopLoop();
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }
    void AddOutput(AudioOutput* output);     // kept, not owned, until removed
    void RemoveOutput(AudioOutput* output);  // one that takes whole sounds stops the loop
    void Advance(double gameTime);           // mixes from the last advance up to this time
    double SecondsStillSounding() const;     // until the longest sound playing now has ended
    int64_t CuesPlayed() const { return _cuesPlayed; }

private:
    using Samples = std::shared_ptr<const std::vector<float>>;
    struct Voice {
        Samples samples;
        size_t next = 0;
    };
    const Samples* Sound(const std::string& cue, int step);  // null for a cue never given
    void StartLoop();  // makes the loop once there is an output to hear it, from its start
    void HandLoop(AudioOutput& output) const;  // to an output that takes whole sounds

    std::vector<AudioOutput*> _outputs;
    std::map<std::pair<std::string, int>, Samples> _sounds;  // made once, played many times
    std::vector<Voice> _voices;
    std::string _loopCue;
    Voice _loop;  // no samples while none plays
    std::vector<int16_t> _block;
    std::vector<int16_t> _silence;
    int64_t _mixed = 0;
    int64_t _cuesPlayed = 0;
    bool _muted = false;
};

// The engine's sound, as the game sees it.
class Sound {
public:
    static void Play(const std::string& cue, int step = 0);  // a cue never given plays nothing
    static void PlayLoop(const std::string& cue);            // the music, under every cue
    static void StopLoop();
    static void SetMuted(bool muted);
    static bool Muted();
};

}  // namespace platform
