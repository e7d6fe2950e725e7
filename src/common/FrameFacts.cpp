/*
 * Hands out the running engine's record of the frame's events, to write or to read, and resets or
 * tests it. Clear and Empty must both cover each field: one left out of Clear would carry old
 * facts into a later frame.
 */
#include "common/FrameFacts.h"

#include "platform/Engine.h"

namespace game {

FrameFacts& FrameFacts::Current() {
    return platform::Engine::Current().RecordToWrite<FrameFacts>();
}

const FrameFacts& FrameFacts::Latest() {
    return platform::Engine::Current().Record<FrameFacts>();
}

void FrameFacts::Clear() {
    levelLoaded = false;
    contacts.clear();
    newItems.clear();
    arcsLit.clear();
    arrivals.clear();
    racersLost.clear();
    screensShown.clear();
    levelReports.clear();
}

}  // namespace game

namespace game {

bool FrameFacts::Empty() const {
    return !levelLoaded && contacts.empty() && newItems.empty() && arcsLit.empty() &&
           arrivals.empty() && racersLost.empty() && screensShown.empty() && levelReports.empty();
}

}  // namespace game
