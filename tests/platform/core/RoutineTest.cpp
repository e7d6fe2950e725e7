/*
 * Checks when routines started on a component go on, by letting them write to a log while a test
 * world advances frame by frame. StartRoutine runs a routine up to its first wait at once; the
 * kind of wait then decides whether it resumes in a later frame, after game time, in a physics
 * step or when another routine ends. Host supplies the routines and can also start one from inside
 * its own update or physics step, where the order of phases within a frame matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Support.h"

using namespace platform;

namespace {

// Its routines note the frame or step count as they resume, so one comparison of the log covers
// both the order and the moment.
class Host : public Component {
public:
    std::vector<std::string> log;
    int steps = 0;

    // Suspends n times and logs "done" after the last wait; with n = 0 it ends without suspending
    // at all.
    Routine CountFrames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame" + std::to_string(i));
            co_await NextFrame();
        }
        log.push_back("done");
    }
    Routine WaitSeconds(double s) {
        log.push_back("before");
        co_await Seconds(s);
        log.push_back("after@" + std::to_string(Time::FrameCount()));
    }
    Routine WaitSteps(int n) {
        for (int i = 0; i < n; ++i) co_await NextPhysicsStep();
        log.push_back("steps@" + std::to_string(Engine::Current().PhysicsStepCount()));
    }
    Routine Parent(int childFrames) {
        log.push_back("parent-start");
        // The child runs to its first wait while the argument is evaluated, so its "frame0" is
        // logged before the parent starts to wait.
        co_await Finished(StartRoutine(CountFrames(childFrames)));
        log.push_back("parent-after@" + std::to_string(Time::FrameCount()));
    }
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    Routine WaitOneFrame() {
        log.push_back("before");
        co_await NextFrame();
        log.push_back("after@" + std::to_string(Time::FrameCount()));
    }
    void Update() override {
        if (startInUpdate) {
            startInUpdate = false;
            StartRoutine(CountFrames(1));
        }
        // The exchange empties the member before the routine starts, so later updates do not start
        // it again.
        if (waitInUpdate) StartRoutine(std::exchange(waitInUpdate, {})());
    }
    void PhysicsStep() override {
        if (waitInStep) StartRoutine(std::exchange(waitInStep, {})());
    }
    bool startInUpdate = false;
    std::function<Routine()> waitInUpdate;  // started once, in the next update
    std::function<Routine()> waitInStep;    // started once, in the next physics step
};

// host must be declared before world: building the world runs the callback that sets host, and a
// later initializer would put it back to null. The callback holds this, so a RoutineWorld must
// stay where it was made.
struct RoutineWorld {
    Host* host = nullptr;
    testing_support::TestWorld world{
        [this](Scene& s) { host = s.CreateObject("host")->AddComponent<Host>(); }};
    void Frames(int n, float dt = Engine::DefaultFrameTime) { world.Frames(n, dt); }
};

TEST(Routines, FirstStepRunsAtOnce) {
    RoutineWorld w;
    w.host->StartRoutine(w.host->CountFrames(2));
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"frame0"}));
    w.Frames(1);
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"frame0", "frame1"}));
    w.Frames(1);
    EXPECT_EQ(w.host->log.back(), "done");
}

TEST(Routines, SuspendedInAFrameNeverResumesInThatFramesRoutinePhase) {
    RoutineWorld w;
    w.host->startInUpdate = true;
    w.Frames(1);  // started in the update phase, waits a frame
    // If the routine phase took up waits begun in the same frame's update, "done" would be here
    // already.
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"frame0"}));
    w.Frames(1);
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"frame0", "done"}));
}

TEST(Routines, SecondsOfGameTime) {
    struct Case {
        double seconds;
        float frameTime;
        int resumesAtFrame;  // frames counted from 1; started before frame 1
    };
    // Summed single-precision frame times fall a hair short of the wait: 0.3 s is still 18
    // frames of 1/60 s or 15 of 0.02 s. A wait of 0 suspends until the next frame.
    const Case cases[] = {{0.0, 1 / 60.0f, 1},   {0.3, 1 / 60.0f, 18}, {1.0, 1 / 60.0f, 60},
                          {0.31, 1 / 60.0f, 19}, {0.3f, 0.02f, 15},    {1.5, 0.02f, 75}};
    // Each wait is checked one frame before it is due and again when it is, so resuming early
    // fails as well as resuming late. 0.31 s is 18.6 frames of 1/60 s, so it ends in the 19th.
    for (const Case& c : cases) {
        RoutineWorld w;
        w.host->StartRoutine(w.host->WaitSeconds(c.seconds));
        EXPECT_EQ(w.host->log.size(), 1u);
        w.Frames(c.resumesAtFrame - 1, c.frameTime);
        EXPECT_EQ(w.host->log.size(), 1u) << c.seconds;
        w.Frames(1, c.frameTime);
        ASSERT_EQ(w.host->log.size(), 2u) << c.seconds;
        EXPECT_EQ(w.host->log[1], "after@" + std::to_string(c.resumesAtFrame));
    }
}

TEST(Routines, OnlyAZeroWaitBegunInAPhysicsStepResumesInThatFramesRoutinePass) {
    struct Case {
        const char* name;
        bool inStep;
        std::function<Routine(Host&)> wait;
        int resumesAtFrame;  // begun in frame 1
    };
    // Frames last 0.02 s here. Begun in frame 1, a wait of 0.01 s is over by frame 2 and one of
    // 0.04 s, two frames long, in frame 3.
    const Case cases[] = {
        {"0 s in a physics step", true, [](Host& h) { return h.WaitSeconds(0); }, 1},
        {"0 s in an update", false, [](Host& h) { return h.WaitSeconds(0); }, 2},
        {"a frame in a physics step", true, [](Host& h) { return h.WaitOneFrame(); }, 2},
        {"0.01 s in a physics step", true, [](Host& h) { return h.WaitSeconds(0.01); }, 2},
        {"0.04 s in a physics step", true, [](Host& h) { return h.WaitSeconds(0.04); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutineWorld w;
        Host& host = *w.host;
        (c.inStep ? host.waitInStep : host.waitInUpdate) = [&host, &c] { return c.wait(host); };
        // Three frames cover the latest case, so a routine that never resumes fails the size check
        // below instead of looping for ever.
        for (int frame = 1; frame <= 3 && host.log.size() < 2; ++frame) w.Frames(1, 0.02f);
        ASSERT_EQ(host.log.size(), 2u);
        EXPECT_EQ(host.log[1], "after@" + std::to_string(c.resumesAtFrame));
    }
}

TEST(Routines, PhysicsStepWaitsResumeInPhysicsSteps) {
    RoutineWorld w;
    w.host->StartRoutine(w.host->WaitSteps(3));
    w.Frames(3, 0.02f);
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"steps@3"}));
}

TEST(Routines, WaitingForAnotherRoutineResumesWhenItEnds) {
    RoutineWorld w;
    w.host->StartRoutine(w.host->Parent(2));
    w.Frames(2);
    // "done" and the parent's next line fall in the same frame: the parent loses no frame after
    // its child ends.
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"parent-start", "frame0", "frame1", "done",
                                                     "parent-after@2"}));
    // A child that ends in its first step lets the parent go on at once.
    w.host->log.clear();
    w.host->StartRoutine(w.host->Parent(0));
    // Still @2, because no frame has run since the log was cleared.
    EXPECT_EQ(w.host->log, (std::vector<std::string>{"parent-start", "done", "parent-after@2"}));
}

TEST(Routines, StopEndsARoutineAndNothingMoreRuns) {
    RoutineWorld w;
    const RoutineHandle h = w.host->StartRoutine(w.host->Forever());
    w.Frames(3);
    // One pass at the start and one in each of the three frames.
    EXPECT_EQ(w.host->steps, 4);
    EXPECT_TRUE(w.host->IsRoutineRunning(h));
    w.host->StopRoutine(h);
    EXPECT_FALSE(w.host->IsRoutineRunning(h));
    w.Frames(3);
    EXPECT_EQ(w.host->steps, 4);
    w.host->StopRoutine(h);  // stopping twice is harmless
    EXPECT_NE(w.host->StartRoutine(w.host->Forever()), h) << "handles are never reused";
}

TEST(Routines, EndWithTheirObject) {
    int steps = 0;
    Host* victim = nullptr;
    testing_support::TestWorld w(
        [&](Scene& s) { victim = s.CreateObject("v")->AddComponent<Host>(); });
    victim->StartRoutine(victim->Forever());
    w.Frames(2);
    // Copied out now, because the component goes with its object in the next frame and cannot be
    // read after that.
    steps = victim->steps;
    EXPECT_EQ(w.Scene().Routines().Count(), 1u);
    w.Scene().Destroy(victim->Owner());
    // Destroy takes effect when the frame runs, and the routine leaves the scene's list with its
    // object.
    w.Frames(1);
    EXPECT_EQ(w.Scene().Routines().Count(), 0u);
    EXPECT_EQ(steps, 3);
}

}  // namespace
