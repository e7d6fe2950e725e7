/*
 * Runs small scenes frame by frame and checks which component hooks fire, in what order and how
 * often. Recorder turns each hook call into a string, and Note appends it to the vector that
 * journal points at. The FrameLoop fixture owns that vector and sets the pointer for the length of
 * a test. Clearing the notes between phases limits a comparison to the calls made since. The last
 * two tests count calls and watch handles instead.
 */
#include <gtest/gtest.h>

#include "Support.h"
#include "platform/core/ComponentRegistry.h"

using namespace platform;

namespace {

// Null outside a FrameLoop test; Note then drops the text.
std::vector<std::string>* journal = nullptr;

void Note(const std::string& s) {
    if (journal) journal->push_back(s);
}

// Reads label when a hook runs, so a test may set it right after AddComponent and still find it in
// the created note.
class Recorder : public Component {
public:
    std::string label = "r";
    void Created() override { Note(label + ".created"); }
    void FirstFrame() override { Note(label + ".first"); }
    void Update() override {
        Note(label + ".update");
        if (startRoutineInUpdate) {
            startRoutineInUpdate = false;
            StartRoutine(Waiter());
        }
    }
    void PhysicsStep() override { Note(label + ".step"); }
    void LateUpdate() override { Note(label + ".late"); }
    void Destroyed() override { Note(label + ".destroyed"); }

    Routine Waiter() {
        Note(label + ".routine-start");
        co_await NextFrame();
        Note(label + ".routine-resumed");
    }
    bool startRoutineInUpdate = false;
};

class FrameLoop : public ::testing::Test {
protected:
    // The fixture's vector outlives a world local to the test body, so hooks run during that
    // world's teardown still have somewhere to write.
    void SetUp() override { journal = &notes; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> notes;
};

TEST_F(FrameLoop, HooksRunInTheDocumentedOrderAndCreationOrder) {
    testing_support::TestWorld world([](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>()->label = "a";
        s.CreateObject("b")->AddComponent<Recorder>()->label = "b";
    });
    EXPECT_EQ(notes, (std::vector<std::string>{"a.created", "b.created"}));
    notes.clear();
    // 0.02 s frames: exactly one physics step each.
    world.Frames(1, 0.02f);
    // Grouped by hook, not by object: both components finish one hook before either starts the
    // next.
    EXPECT_EQ(notes, (std::vector<std::string>{"a.first", "b.first", "a.step", "b.step", "a.update",
                                               "b.update", "a.late", "b.late"}));
}

TEST_F(FrameLoop, PhysicsStepsFollowTheAccumulatedTime) {
    testing_support::TestWorld world(
        [](Scene& s) { s.CreateObject("a")->AddComponent<Recorder>(); });
    world.Frames(60);  // one second at 60 Hz
    // A step covers 0.02 s, so 1 s gives 50. A frame of about 0.0167 s is shorter than a step, so
    // the remainder has to carry over between frames.
    EXPECT_EQ(world.engine.PhysicsStepCount(), 50);
    world.Frames(1, 0.1f);
    EXPECT_EQ(world.engine.PhysicsStepCount(), 55);
}

TEST_F(FrameLoop, DisabledComponentsAndInactiveObjectsGetNoUpdates) {
    Recorder* disabled = nullptr;
    GameObject* inactiveParent = nullptr;
    testing_support::TestWorld world([&](Scene& s) {
        disabled = s.CreateObject("d")->AddComponent<Recorder>();
        disabled->label = "d";
        disabled->SetEnabled(false);
        inactiveParent = s.CreateObject("p");
        inactiveParent->SetActive(false);
        s.CreateObject("c", inactiveParent)->AddComponent<Recorder>()->label = "c";
    });
    notes.clear();
    world.Frames(3);
    EXPECT_TRUE(notes.empty());
    inactiveParent->SetActive(true);
    world.Frames(1, 0.02f);
    // FirstFrame was held back, not lost, while the parent was inactive. The earlier frames left
    // 0.05 - 2 * 0.02 = 0.01 s over; adding 0.02 s still makes one step.
    EXPECT_EQ(notes, (std::vector<std::string>{"c.first", "c.step", "c.update", "c.late"}));
}

TEST_F(FrameLoop, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
    GameObject* parent = nullptr;
    Ref<GameObject> child;
    Ref<Recorder> childRecorder;
    testing_support::TestWorld world([&](Scene& s) {
        parent = s.CreateObject("parent");
        parent->AddComponent<Recorder>()->label = "p";
        child = s.CreateObject("child", parent);
        childRecorder = child->AddComponent<Recorder>();
        childRecorder->label = "c";
    });
    // The raw pointer can't tell that its object is gone; the Ref can.
    Ref<GameObject> parentRef(parent);
    world.Frames(1);
    world.Scene().Destroy(*parent);
    EXPECT_TRUE(parentRef) << "destroy takes effect at the next flush";
    notes.clear();
    world.Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(child);
    EXPECT_FALSE(childRecorder);
    EXPECT_TRUE(childRecorder == nullptr);
    EXPECT_TRUE(childRecorder == Ref<Recorder>());
    EXPECT_EQ(world.Scene().Roots().size(), 0u);
    // Parent before child, and no step or update for either in the frame that removes them.
    EXPECT_EQ(notes, (std::vector<std::string>{"p.destroyed", "c.destroyed"}));
}

// Overrides that end by calling the base hooks, as a subclass may do out of habit.
class CallsBase : public Component {
public:
    void Update() override {
        ++updates;
        Component::Update();
    }
    void PhysicsStep() override {
        ++steps;
        Component::PhysicsStep();
    }
    void LateUpdate() override {
        ++lates;
        Component::LateUpdate();
    }
    int updates = 0;
    int steps = 0;
    int lates = 0;
};

class InheritsHooks : public CallsBase {};  // overrides nothing itself

// Makes the component four ways: added by type, inherited by a subclass, created from its
// registered name, and copied from a template. The counts must agree for all four.
TEST_F(FrameLoop, OverridesThatCallTheBaseHookKeepBeingCalledHoweverTheComponentWasMade) {
    ComponentRegistry::Register<CallsBase>("CallsBase");
    std::vector<CallsBase*> made;
    testing_support::TestWorld world([&](Scene& s) {
        made.push_back(s.CreateObject("added")->AddComponent<CallsBase>());
        made.push_back(s.CreateObject("inherited")->AddComponent<InheritsHooks>());
        GameObject* byName = s.CreateObject("byName");
        made.push_back(
            static_cast<CallsBase*>(byName->AddComponent(ComponentRegistry::Create("CallsBase"))));
        GameObject* prototype = s.CreateTemplate("prototype");
        prototype->AddComponent<CallsBase>();
        made.push_back(s.Instantiate(*prototype)->GetComponent<CallsBase>());
    });
    world.Frames(3, 0.02f);  // one physics step a frame
    for (const CallsBase* c : made) {
        SCOPED_TRACE(c->Owner().Name());
        EXPECT_EQ(c->updates, 3);
        EXPECT_EQ(c->steps, 3);
        EXPECT_EQ(c->lates, 3);
    }
}

TEST_F(FrameLoop, SceneReloadEndsTheOldSceneAndRaisesUnloaded) {
    Engine engine;
    int built = 0;
    engine.AddScene("level", [&](Scene& s) {
        ++built;
        s.CreateObject("a")->AddComponent<Recorder>();
    });
    engine.LoadScene(0);
    Ref<Recorder> first = engine.ActiveScene()->FindFirst<Recorder>();
    int unloaded = 0;
    // Connected after the first load, so only the unload caused by the reload counts.
    const Connection counting = engine.SceneUnloadedEvent().Connect([&] { ++unloaded; });
    engine.RunFrame(0.02f);
    engine.LoadScene(0);  // outside a frame: at once
    EXPECT_EQ(built, 2);
    EXPECT_EQ(unloaded, 1);
    // A Ref follows one component, not the one that takes its place in the new scene.
    EXPECT_FALSE(first);
    EXPECT_TRUE(engine.ActiveScene()->FindFirst<Recorder>() != nullptr);
}

}  // namespace
