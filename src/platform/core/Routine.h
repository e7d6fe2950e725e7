#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"

namespace platform {

class Component;
class RoutineScheduler;

// Names one started routine; a handle is never reused.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : _id(id) {}

    uint64_t Id() const { return _id; }
    explicit operator bool() const { return _id != 0; }
    bool operator==(const RoutineHandle& o) const { return _id == o._id; }

private:
    uint64_t _id = 0;
};

enum class RoutineWait { None, Frame, PhysicsStep, Seconds, Routine };

struct RoutineState {
    uint64_t id = 0;
    RoutineScheduler* scheduler = nullptr;
    std::shared_ptr<Life> ownerLife;
    co::coroutine_handle<> handle;
    RoutineWait wait = RoutineWait::None;
    double wakeTime = 0;
    uint64_t waitFor = 0;
    int64_t suspendedFrame = -1;
    int64_t suspendedStep = -1;
    bool dueThisFrame = false;  // a wait of 0 seconds begun in a physics step
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    std::exception_ptr error;

    void Suspend(RoutineWait kind);
};

// The return type of a frame routine: `Routine Walk() { co_await NextFrame(); }`.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    Handle _handle;
};

// Waits, for use with co_await inside a routine.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().state->Suspend(RoutineWait::Frame); }
    void await_resume() const noexcept {}
};

struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().state->Suspend(RoutineWait::PhysicsStep);
    }
    void await_resume() const noexcept {}
};

// Game time; a wait of 0 seconds still suspends until the next resumption: the routine pass of
// the same frame when it began in a physics step, else the next frame's.
struct Seconds {
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Until another routine has ended (at once when it already has).
struct Finished {
    explicit Finished(RoutineHandle h) : routine(h) {}
    RoutineHandle routine;
    bool await_ready() const noexcept { return !routine; }
    bool await_suspend(Routine::Handle h) const;  // false: it has already ended, go on at once
    void await_resume() const noexcept {}
};

// Where a run is in game time: kept by the engine, read by whatever waits on it.
struct FrameClock {
    int64_t frame = 0;  // frames begun
    int64_t step = 0;   // physics steps begun
    double now = 0;     // seconds of game time
    bool inPhysicsStep = false;
};

// Runs the routines of one scene, by a clock that its owner keeps (until then, a stopped one).
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(const Component& owner, Routine routine);  // first step runs at once
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    void ResumeFrame();        // routines waiting a frame, seconds or an ended routine
    void ResumePhysicsStep();  // routines waiting a physics step
    void EndRoutinesOfDeadOwners();
    void StopAll();
    size_t Count() const { return _byId.size(); }

    void UseClock(const FrameClock& clock) { _clock = &clock; }  // it outlives the scheduler
    bool InPhysicsStep() const { return _clock->inPhysicsStep; }
    int64_t Frame() const { return _clock->frame; }
    int64_t Step() const { return _clock->step; }
    double Now() const { return _clock->now; }

private:
    void ResumeDue(bool physicsPhase);
    void Resume(RoutineState& state);
    void End(RoutineState& state);
    void ResumeWaitersOf(uint64_t id);
    void Compact();
    bool Due(const RoutineState& state, bool physicsPhase) const;

    std::vector<std::unique_ptr<RoutineState>> _states;
    std::unordered_map<uint64_t, RoutineState*> _byId;
    uint64_t _nextId = 1;
    size_t _endedInList = 0;  // ended routines still in _states, for Compact to drop
    int _depth = 0;
    static const FrameClock Stopped;
    const FrameClock* _clock = &Stopped;
};

}  // namespace platform
