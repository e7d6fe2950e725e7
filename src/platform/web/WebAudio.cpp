/*
 * Plays the game's sounds and one loop through an audio context that the page owns. A sound is
 * dropped if the context is not running, while a loop is kept and started later. The loop's state
 * lives in window variables: the playing source, the start function still waiting, and a timer
 * that retries it. Asking for a new loop first stops the old one and forgets any that waits.
 */
#ifdef __EMSCRIPTEN__

#include "platform/web/WebAudio.h"

#include <emscripten.h>

namespace platform {

namespace {

// window.snackSprintAudio is the page's audio context, made at the first touch.
// clang-format off
EM_JS(void, PlayOnPage, (const float* samples, int count, int rate), {
    window.snackSprintSounds = (window.snackSprintSounds || 0) + 1;
    const context = window.snackSprintAudio;
    if (!context || context.state !== "running" || count <= 0) return;
    const buffer = context.createBuffer(1, count, rate);
    buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start();
    window.snackSprintSoundsHeard = (window.snackSprintSoundsHeard || 0) + 1;
});

// A context the page suspended is resumed; one that has not started waits for its first touch.
EM_JS(void, SuspendOnPage, (bool suspended), {
    const context = window.snackSprintAudio;
    if (!context) return;
    if (suspended && context.state === "running") {
        context.suspend();
        // Records that the suspension was made here, so that only such a suspension is undone by
        // the resume below.
        window.snackSprintAudioSuspended = true;
    } else if (!suspended && window.snackSprintAudioSuspended) {
        window.snackSprintAudioSuspended = false;
        context.resume();
    }
});

// The loop waits for the context to run (the first touch) and then plays from its start.
EM_JS(void, LoopOnPage, (const float* samples, int count, int rate), {
    if (window.snackSprintLoop) window.snackSprintLoop.stop();
    window.snackSprintLoop = null;
    window.snackSprintLoopWaiting = null;
    if (count <= 0) return;
    const kept = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
    const start = function() {
        const ctx = window.snackSprintAudio;
        // The comparison lets only the latest requested loop start: a newer request, or a stop,
        // has replaced or cleared the waiting function.
        if (!ctx || ctx.state !== "running" || window.snackSprintLoopWaiting !== start) return;
        // Cleared before playing so that the timer does not start the same loop a second time.
        window.snackSprintLoopWaiting = null;
        const buffer = ctx.createBuffer(1, kept.length, rate);
        // Uses the copy taken at the request, because this may run long after the call, when the
        // program's memory may hold something else.
        buffer.copyToChannel(kept, 0);
        const source = ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = true;
        source.connect(ctx.destination);
        source.start();
        window.snackSprintLoop = source;
    };
    window.snackSprintLoopWaiting = start;
    start();
    if (window.snackSprintLoopWaiting === start)
        window.snackSprintLoopTimer = window.snackSprintLoopTimer ||
            setInterval(function() {
                // Reads the window variable rather than its own start, so one timer serves every
                // later loop too. A waiting loop begins about 250 ms at most after the context
                // runs, unless the browser slows the page's timers.
                if (window.snackSprintLoopWaiting) window.snackSprintLoopWaiting();
            }, 250);
});
// clang-format on

}  // namespace

void WebAudio::PlaySound(const std::vector<float>& samples) {
    PlayOnPage(samples.data(), static_cast<int>(samples.size()), Audio::SampleRate);
}

void WebAudio::Suspend(bool suspended) {
    SuspendOnPage(suspended);
}

// A null pointer becomes a count of 0, which stops the current loop and starts none; an empty
// vector does the same.
void WebAudio::PlayLoop(const std::vector<float>* samples) {
    LoopOnPage(samples ? samples->data() : nullptr, samples ? static_cast<int>(samples->size()) : 0,
               Audio::SampleRate);
}

}  // namespace platform

#endif
