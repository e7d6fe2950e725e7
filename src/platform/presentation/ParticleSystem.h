#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace platform {

// A particle effect by kind name. Playing ends once its duration has passed in game time, unless
// it loops; Play restarts it from the beginning.
class ParticleSystem : public Component {
public:
    void Play();
    void Stop();
    bool IsPlaying() const;
    float Duration() const { return _duration; }
    float Elapsed() const;  // seconds of game time since Play while playing, else 0
    const std::string& Effect() const { return _effect; }
    bool Loops() const { return _loop; }
    uint64_t Seed() const { return _seed; }  // the look of this playing, from the looks' stream

    void Fields(FieldVisitor& v) override;  // "_effect", "_duration", "_loop", "_playOnStart"
    void FirstFrame() override;
    void Update() override;

private:
    std::string _effect;
    float _duration = 1;
    bool _loop = false;
    bool _playOnStart = false;
    bool _playing = false;
    double _startTime = 0;
    uint64_t _seed = 0;
};

}  // namespace platform
