/*
 * Runs presentation and UI components inside small scenes and checks what they hold after frames
 * pass, after calls on them and after copying. Each test gets its own TestWorld, filled either by
 * code or from JSON text through SceneText, then looks objects up by name and works on the
 * components it finds. Time moves only through world.Frames, so a test that depends on time states
 * how many frames pass and how long each is. Setup needed while a scene is being built, such as
 * registering a component type, has to come before the TestWorld is constructed.
 */
#include <gtest/gtest.h>

#include "Support.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneCheck.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIText.h"

using namespace platform;

namespace {

// Quarter-second frames keep game time exact in binary.
constexpr float Quarter = 0.25f;

// The returned function holds its own copy of the text, so it stays valid after the argument,
// often a temporary made from a literal, is gone.
std::function<void(Scene&)> SceneText(const std::string& text) {
    return [text](Scene& s) { BuildSceneFromText(s, text, "menu.json"); };
}

// Copies are made from the template, then from a copy, and after a change, so sharing at any of
// these steps would show up as a colour leaking from one renderer to another.
TEST(PresentationMaterials, EveryCopyOwnsItsMaterialInstances) {
    testing_support::TestWorld world([](Scene& s) {
        auto* renderer = s.CreateTemplate("Food")->AddComponent<MeshRenderer>();
        renderer->Materials() = {Material("Skin", {1, 0, 0}), Material("Eyes", {0, 0, 1})};
    });
    Scene& scene = world.Scene();
    const MeshRenderer& food = *scene.Find("Food")->GetComponent<MeshRenderer>();
    MeshRenderer& a = *scene.Instantiate(food.Owner())->GetComponent<MeshRenderer>();
    // b is copied from a, not from the template, so a copy of a copy must own its materials too.
    MeshRenderer& b = *scene.Instantiate(a.Owner())->GetComponent<MeshRenderer>();
    // The assertion stops the test here on a wrong count, before MaterialAt(1) is asked for a
    // material that may not exist.
    ASSERT_EQ(b.MaterialCount(), 2u);
    EXPECT_EQ(b.MaterialAt(1).name, "Eyes");
    EXPECT_EQ(b.MaterialAt(1).color, Color(0, 0, 1));

    a.MaterialAt(0).color = Color(0, 1, 0);
    EXPECT_EQ(b.MaterialAt(0).color, Color(1, 0, 0));
    EXPECT_EQ(food.MaterialAt(0).color, Color(1, 0, 0));
    MeshRenderer& c = *scene.Instantiate(a.Owner())->GetComponent<MeshRenderer>();
    EXPECT_EQ(c.MaterialAt(0).color, Color(0, 1, 0)) << "a copy takes the current colour";
    // This writes through the Materials() list instead of MaterialAt, so both ways of reaching a
    // material are shown to stay within one renderer.
    c.Materials()[0].color = Color(0, 0, 0);
    EXPECT_EQ(a.MaterialAt(0).color, Color(0, 1, 0));
}

// Burst neither loops nor plays on start, so it stays idle until a test calls Play. Smoke does
// both. Each has a duration of one second.
class PresentationParticles : public ::testing::Test {
protected:
    PresentationParticles()
        : world(SceneText(R"({"objects": [
            {"name": "Burst", "components": [{"type": "ParticleSystem", "_duration": 1}]},
            {"name": "Smoke", "components": [{"type": "ParticleSystem", "_duration": 1,
                                              "_loop": true, "_playOnStart": true}]}]})")),
          burst(*world.Scene().Find("Burst")->GetComponent<ParticleSystem>()),
          smoke(*world.Scene().Find("Smoke")->GetComponent<ParticleSystem>()) {}
    // Must stay declared before the two references: members are initialised in declaration order,
    // and burst and smoke are looked up in this world's scene. They are valid only while it lives.
    testing_support::TestWorld world;
    ParticleSystem& burst;
    ParticleSystem& smoke;
};

// Frames before Play do not count. After it, three frames give 0.75 s and the effect still plays;
// the fourth reaches the full 1 s, which stops it and puts Elapsed back to 0.
TEST_F(PresentationParticles, PlayingEndsAfterTheDurationInGameTime) {
    world.Frames(2, Quarter);
    EXPECT_FALSE(burst.IsPlaying());
    burst.Play();
    world.Frames(3, Quarter);
    EXPECT_TRUE(burst.IsPlaying());
    EXPECT_FLOAT_EQ(burst.Elapsed(), 0.75f);
    world.Frames(1, Quarter);
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_EQ(burst.Elapsed(), 0);

    burst.Play();
    EXPECT_TRUE(burst.IsPlaying()) << "Play starts over";
    EXPECT_EQ(burst.Elapsed(), 0);
    world.Frames(2, Quarter);
    burst.Stop();
    EXPECT_FALSE(burst.IsPlaying());
}

// The effect is idle until the first frame has run, since play on start takes hold there. The 20
// further frames last 5 s, five times the duration, so only looping can keep it playing.
TEST_F(PresentationParticles, LoopsPlayFromTheFirstFrameUntilStopped) {
    EXPECT_FALSE(smoke.IsPlaying());
    world.Frames(1, Quarter);
    EXPECT_TRUE(smoke.IsPlaying());
    world.Frames(20, Quarter);
    EXPECT_TRUE(smoke.IsPlaying());
    smoke.Stop();
    EXPECT_FALSE(smoke.IsPlaying());
}

TEST_F(PresentationParticles, SummedFrameTimesStillEndOnTime) {
    // Fifty 0.02 s frames add up to a little under one second.
    ParticleSystem* quick = &burst;
    // This frame runs before Play, so the effect gets exactly 49 + 1 frames. It must still play at
    // about 0.98 s and end on the fiftieth frame, although the plain sum falls just short of the
    // duration; a strict comparison would run one frame too long.
    world.Frames(1, 0.02f);
    quick->Play();
    world.Frames(49, 0.02f);
    EXPECT_TRUE(quick->IsPlaying());
    world.Frames(1, 0.02f);
    EXPECT_FALSE(quick->IsPlaying());
}

// A bool named Bump overrides the triggered state while it is on. A trigger fired meanwhile is
// remembered: Roll, set at 0.75, shows only once Bump goes off at 1.25, and its state time is then
// 1.25, not 0.75.
TEST(PresentationAnimator, StatesFollowTriggersAndTheBumpFlag) {
    testing_support::TestWorld world(
        [](Scene& s) { s.CreateObject("Racer")->AddComponent<Animator>(); });
    Animator& animator = *world.Scene().Find("Racer")->GetComponent<Animator>();
    EXPECT_EQ(animator.CurrentState(), "Run");
    enum Op { Trigger, BoolOn, BoolOff };
    struct Step {
        Op op;
        const char* name;
        const char* state;
        // The game time at which the current state was entered, not the time spent in it. Setting
        // Shiny at 1.0 changes no state, so it stays 0.5; triggering Roll again while in Roll
        // restarts it at 1.5.
        double stateTime;
    };
    // One step per quarter-second frame: step i runs at game time (i + 1) / 4.
    const Step steps[] = {
        {Trigger, "Jump", "Jump", 0.25}, {BoolOn, "Bump", "Bump", 0.5},
        {Trigger, "Roll", "Bump", 0.5},  {BoolOn, "Shiny", "Bump", 0.5},
        {BoolOff, "Bump", "Roll", 1.25}, {Trigger, "Roll", "Roll", 1.5},
        {BoolOff, "Shiny", "Roll", 1.5},
    };
    // The frame runs before the operation, so the first step already happens at 0.25.
    for (const Step& s : steps) {
        world.Frames(1, Quarter);
        if (s.op == Trigger)
            animator.SetTrigger(s.name);
        else
            animator.SetBool(s.name, s.op == BoolOn);
        EXPECT_EQ(animator.CurrentState(), s.state) << "after " << s.name << " at " << Time::Now();
        EXPECT_EQ(animator.StateTime(), s.stateTime) << "after " << s.name << " at " << Time::Now();
    }
    EXPECT_EQ(animator.TriggerCount("Jump"), 1);
    // Counts both Roll triggers, including the one that arrived while Bump held the state.
    EXPECT_EQ(animator.TriggerCount("Roll"), 2);
    // Bump was only ever set as a bool, and that does not count as a trigger.
    EXPECT_EQ(animator.TriggerCount("Bump"), 0);
    EXPECT_FALSE(animator.GetBool("Bump"));
    EXPECT_FALSE(animator.GetBool("Shiny"));
    // A name that was never set reads as false.
    EXPECT_FALSE(animator.GetBool("Never"));
}

// A menu that handles one named action and counts how often it did.
class Menu : public Component {
public:
    std::string handles;
    int invoked = 0;
    // Returning true marks the action as taken, which ends the search; false lets the button go on
    // to the next component of its target.
    bool InvokeAction(const std::string& action) override {
        if (action != handles) return false;
        ++invoked;
        return true;
    }
    // Answers whether the action is known without running it, so invoked stays unchanged.
    bool HasAction(const std::string& action) const override { return action == handles; }
};

TEST(PresentationButton, APressReachesTheFirstComponentThatHandlesTheAction) {
    // The scene text names the type "Menu", so it has to be registered before the world is built
    // from that text.
    ComponentRegistry::Register<Menu>("Menu");
    testing_support::TestWorld world(SceneText(R"({"objects": [
        {"name": "Menus", "components": [{"type": "Menu"}, {"type": "Menu"}, {"type": "Menu"}]},
        {"name": "Next", "components": [{"type": "Button", "_target": "Menus",
                                         "_action": "NextLevel"}]},
        {"name": "Typo", "components": [{"type": "Button", "_target": "Menus",
                                         "_action": "NxtLevel"}]},
        {"name": "Loose", "components": [{"type": "Button", "_action": "NextLevel"}]}]})"));
    Scene& scene = world.Scene();
    std::vector<Menu*> menus = scene.Find("Menus")->GetComponents<Menu>();
    menus[0]->handles = "Retry";
    // Two menus handle the same action, so the counts below tell the first handler from a later
    // one.
    menus[1]->handles = menus[2]->handles = "NextLevel";

    // Only Next finds a handler. Typo's action matches no menu and Loose has no target, so those
    // two presses must pass without raising any count.
    scene.Find("Next")->GetComponent<Button>()->Press();
    scene.Find("Typo")->GetComponent<Button>()->Press();
    scene.Find("Loose")->GetComponent<Button>()->Press();
    EXPECT_EQ(menus[0]->invoked, 0);
    EXPECT_EQ(menus[1]->invoked, 1);
    EXPECT_EQ(menus[2]->invoked, 0) << "the action was already taken";

    // The menus' handles are already set here, so Next passes the check. The whole list is
    // compared, so an extra message or a different order also fails.
    EXPECT_EQ(CheckSceneSetup(scene, "menu.json"),
              (std::vector<std::string>{
                  "menu.json: object 'Typo', component 'Button': no component of 'Menus' "
                  "handles the action 'NxtLevel'",
                  "menu.json: object 'Loose', component 'Button': the button has no target"}));
}

// The same checks run on the templates and on copies of them, so a field that loads but is not
// carried over fails only under the label "copy".
TEST(PresentationScene, ComponentsLoadTheirFieldsAndCopiesCarryThem) {
    testing_support::TestWorld world(SceneText(R"({"templates": [
      {"name": "Hud", "components": [
        {"type": "Canvas", "_referenceWidth": 1080, "_referenceHeight": 1920},
        {"type": "CanvasGroup", "_alpha": 0.25}],
       "children": [
        {"name": "Bar", "components": [{"type": "Slider", "_value": 1.5, "_fillRect": "Hud/Bar/Fill"}],
         "children": [{"name": "Fill", "components": [{"type": "RectTransform", "_anchor": [0, 1],
            "_anchoredPosition": [12, -40], "_width": 300, "_height": 24, "_pivot": [0, 0.5]}]}]},
        {"name": "Icon", "components": [{"type": "Image", "_color": [1, 0.5, 0], "_sprite": "Crown"}]},
        {"name": "Place", "components": [{"type": "UIText", "_text": "1st", "_color": [0, 0, 0],
                                          "_fontSize": 48}]}]},
      {"name": "Racer", "components": [
        {"type": "MeshRenderer", "_mesh": "Food1", "_materials": [{"_name": "Skin", "_color": [1, 0, 0]}]},
        {"type": "SpriteRenderer", "_sprite": "Shadow", "_color": [0, 0, 0, 0.5]},
        {"type": "ParticleSystem", "_effect": "Crumbs", "_duration": 0.5, "_loop": true},
        {"type": "TextLabel", "_text": "You", "_color": [0, 1, 0], "_size": 2},
        {"type": "Camera", "_fieldOfView": 50, "_near": 0.5, "_far": 300, "_background": [0, 0, 1]},
        {"type": "Animator"}]}]})"));
    Scene& scene = world.Scene();
    auto check = [](const GameObject& hud, const GameObject& racer) {
        const std::string where = hud.IsTemplate() ? "template" : "copy";
        const Canvas& canvas = *hud.GetComponent<Canvas>();
        EXPECT_EQ(canvas.ReferenceWidth(), 1080) << where;
        EXPECT_EQ(canvas.ReferenceHeight(), 1920) << where;
        EXPECT_EQ(hud.GetComponent<CanvasGroup>()->Alpha(), 0.25f) << where;
        // Child indices follow the order in the text: Bar is 0, Icon 1 and Place 2.
        const Slider& bar = *hud.Child(0)->GetComponent<Slider>();
        EXPECT_EQ(bar.Value(), 1) << where << ": values above 1 read as full";
        const RectTransform& fill = *hud.Child(0)->Child(0)->GetComponent<RectTransform>();
        // Compares addresses, not contents: for a copy, the reference loaded from the path
        // "Hud/Bar/Fill" must lead to the Fill under that same copy, not to the template's.
        EXPECT_EQ(bar.FillRect(), &fill) << where << ": the copy points at its own fill";
        EXPECT_EQ(fill.Anchor(), Vector2(0, 1)) << where;
        EXPECT_EQ(fill.AnchoredPosition(), Vector2(12, -40)) << where;
        EXPECT_EQ(fill.Width(), 300) << where;
        EXPECT_EQ(fill.Height(), 24) << where;
        EXPECT_EQ(fill.Pivot(), Vector2(0, 0.5f)) << where;
        const Image& icon = *hud.Child(1)->GetComponent<Image>();
        EXPECT_EQ(icon.GetColor(), Color(1, 0.5f, 0)) << where;
        EXPECT_EQ(icon.Sprite(), "Crown") << where;
        const UIText& place = *hud.Child(2)->GetComponent<UIText>();
        EXPECT_EQ(place.Text(), "1st") << where;
        EXPECT_EQ(place.GetColor(), Color(0, 0, 0)) << where;
        EXPECT_EQ(place.FontSize(), 48) << where;

        const MeshRenderer& mesh = *racer.GetComponent<MeshRenderer>();
        EXPECT_EQ(mesh.Mesh(), "Food1") << where;
        // A failed assertion leaves only this lambda, so MaterialAt(0) is not reached and the
        // check of the other pair still runs.
        ASSERT_EQ(mesh.MaterialCount(), 1u) << where;
        EXPECT_EQ(mesh.MaterialAt(0).name, "Skin") << where;
        EXPECT_EQ(mesh.MaterialAt(0).color, Color(1, 0, 0)) << where;
        const SpriteRenderer& shadow = *racer.GetComponent<SpriteRenderer>();
        EXPECT_EQ(shadow.Sprite(), "Shadow") << where;
        EXPECT_EQ(shadow.GetColor(), Color(0, 0, 0, 0.5f)) << where;
        const ParticleSystem& crumbs = *racer.GetComponent<ParticleSystem>();
        EXPECT_EQ(crumbs.Effect(), "Crumbs") << where;
        EXPECT_EQ(crumbs.Duration(), 0.5f) << where;
        EXPECT_TRUE(crumbs.Loops()) << where;
        const TextLabel& name = *racer.GetComponent<TextLabel>();
        EXPECT_EQ(name.Text(), "You") << where;
        EXPECT_EQ(name.GetColor(), Color(0, 1, 0)) << where;
        EXPECT_EQ(name.Size(), 2) << where;
        const Camera& camera = *racer.GetComponent<Camera>();
        EXPECT_EQ(camera.FieldOfView(), 50) << where;
        EXPECT_EQ(camera.NearClip(), 0.5f) << where;
        EXPECT_EQ(camera.FarClip(), 300) << where;
        EXPECT_EQ(camera.Background(), Color(0, 0, 1)) << where;
        EXPECT_NE(racer.GetComponent<Animator>(), nullptr) << where;
    };
    // Both are looked up before anything is instantiated, so the names can only mean the
    // templates.
    const GameObject& hud = *scene.Find("Hud");
    const GameObject& racer = *scene.Find("Racer");
    check(hud, racer);
    check(*scene.Instantiate(hud), *scene.Instantiate(racer));
}

TEST(PresentationScene, OpacityAndSliderValuesStayInRange) {
    testing_support::TestWorld world([](Scene& s) {
        GameObject* hud = s.CreateObject("Hud");
        hud->AddComponent<CanvasGroup>();
        hud->AddComponent<Slider>();
    });
    CanvasGroup& group = *world.Scene().Find("Hud")->GetComponent<CanvasGroup>();
    Slider& slider = *world.Scene().Find("Hud")->GetComponent<Slider>();
    EXPECT_EQ(group.Alpha(), 1);
    struct Case {
        float set, expected;
    };
    // One value inside the range, one below, one above and both limits: -0.5 is held at 0 and 1.5
    // at 1, while 0 and 1 themselves pass unchanged.
    const Case cases[] = {{0.4f, 0.4f}, {-0.5f, 0}, {1.5f, 1}, {0, 0}, {1, 1}};
    for (const Case& c : cases) {
        group.SetAlpha(c.set);
        slider.SetValue(c.set);
        EXPECT_EQ(group.Alpha(), c.expected) << c.set;
        EXPECT_EQ(slider.Value(), c.expected) << c.set;
    }
}

}  // namespace
