#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace platform {

namespace {
// Time comparisons allow for the rounding of summed single-precision frame times: 18 frames of
// 1/60 s, or 15 of 0.02 s, are 0.3 s.
constexpr double TimeEpsilon = 1e-6;
}  // namespace

void RoutineState::Suspend(RoutineWait kind) {
    wait = kind;
    suspendedFrame = scheduler->Frame();
    suspendedStep = scheduler->Step();
    dueThisFrame = false;
}

void Seconds::await_suspend(Routine::Handle h) const {
    RoutineState* state = h.promise().state;
    state->Suspend(RoutineWait::Seconds);
    state->wakeTime = state->scheduler->Now() + seconds;
    // What a physics step asks to do "at once" (a racer's removal after its loss) happens in
    // this frame's routine pass, before the frame's other routines and hooks see it again.
    state->dueThisFrame = seconds <= 0 && state->scheduler->InPhysicsStep();
}

bool Finished::await_suspend(Routine::Handle h) const {
    RoutineState* state = h.promise().state;
    if (!state->scheduler->IsRunning(routine)) return false;
    state->Suspend(RoutineWait::Routine);
    state->waitFor = routine.Id();
    return true;
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(const Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    auto state = std::make_unique<RoutineState>();
    state->id = _nextId++;
    state->scheduler = this;
    state->ownerLife = owner.LifeToken();
    state->handle = h;
    h.promise().state = state.get();
    RoutineState* raw = state.get();
    _states.push_back(std::move(state));
    _byId[raw->id] = raw;
    const RoutineHandle handle(raw->id);
    Resume(*raw);
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = _byId.find(handle.Id());
    if (it == _byId.end()) return;
    RoutineState& state = *it->second;
    if (state.running) {
        state.stopRequested = true;  // ends when it next suspends
        return;
    }
    End(state);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return _byId.find(handle.Id()) != _byId.end();
}

const FrameClock RoutineScheduler::Stopped;

bool RoutineScheduler::Due(const RoutineState& state, bool physicsPhase) const {
    if (state.done || state.running) return false;
    if (physicsPhase) return state.wait == RoutineWait::PhysicsStep && state.suspendedStep < Step();
    // Never in the frame it suspended in, but for a wait of 0 seconds begun in a physics step.
    if (state.suspendedFrame >= Frame() && !state.dueThisFrame) return false;
    switch (state.wait) {
        case RoutineWait::Frame:
            return true;
        case RoutineWait::Seconds:
            return Now() + TimeEpsilon >= state.wakeTime;
        case RoutineWait::Routine:
            return _byId.find(state.waitFor) == _byId.end();
        default:
            return false;
    }
}

void RoutineScheduler::ResumeFrame() {
    ResumeDue(false);
}

void RoutineScheduler::ResumePhysicsStep() {
    ResumeDue(true);
}

void RoutineScheduler::ResumeDue(bool physicsPhase) {
    ++_depth;
    // Routines started during this pass ran their first step already and wait for the next.
    const size_t count = _states.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& state = *_states[i];
        if (!state.done && !state.ownerLife->alive) {
            End(state);
            continue;
        }
        if (Due(state, physicsPhase)) Resume(state);
    }
    --_depth;
    Compact();
}

void RoutineScheduler::EndRoutinesOfDeadOwners() {
    for (auto& state : _states)
        if (!state->done && !state->ownerLife->alive) End(*state);
    Compact();
}

void RoutineScheduler::StopAll() {
    for (auto& state : _states)
        if (!state->done) {
            state->handle.destroy();
            state->done = true;
        }
    _states.clear();
    _byId.clear();
    _endedInList = 0;
}

void RoutineScheduler::Resume(RoutineState& state) {
    state.wait = RoutineWait::None;
    state.running = true;
    ++_depth;
    state.handle.resume();
    --_depth;
    state.running = false;
    if (state.error) {
        std::exception_ptr error = state.error;
        End(state);
        std::rethrow_exception(error);
    }
    if (state.handle.done() || state.stopRequested) {
        const bool finishedNormally = state.handle.done();
        const uint64_t id = state.id;
        End(state);
        if (finishedNormally) ResumeWaitersOf(id);
    }
}

void RoutineScheduler::End(RoutineState& state) {
    if (state.done) return;
    state.done = true;
    state.handle.destroy();
    state.handle = nullptr;
    _byId.erase(state.id);
    ++_endedInList;
}

void RoutineScheduler::ResumeWaitersOf(uint64_t id) {
    std::vector<RoutineState*> waiters;
    for (auto& state : _states)
        if (!state->done && !state->running && state->wait == RoutineWait::Routine &&
            state->waitFor == id)
            waiters.push_back(state.get());
    for (RoutineState* waiter : waiters) {
        if (waiter->done) continue;
        if (!waiter->ownerLife->alive) {
            End(*waiter);
            continue;
        }
        Resume(*waiter);
    }
}

// Most passes end nothing: the list is walked only when something has ended.
void RoutineScheduler::Compact() {
    if (_depth != 0 || _endedInList == 0) return;
    _endedInList = 0;
    _states.erase(std::remove_if(_states.begin(), _states.end(),
                                 [](const std::unique_ptr<RoutineState>& s) { return s->done; }),
                  _states.end());
}

}  // namespace platform
