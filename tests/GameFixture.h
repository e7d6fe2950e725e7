/*
 * Builds a racing scene in code and runs it frame by frame, so that a test can choose the pieces,
 * set their scene fields and drive the pointer. At the base is a visitor that walks a component's
 * Fields and writes the one whose path matches; SetSceneField wraps it, and the builders set their
 * components up through it. BuildGameScene turns GameSceneOptions into objects and leaves handles
 * to them in GameScene. GameWorld holds all three together with the engine and its input. The last
 * helpers make a plain camera and coloured meshes for tests that draw.
 */
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/core/Layers.h"
#include "platform/input/ManualInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/GroundPlane.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/Material.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIText.h"
#include "racers/PlayerController.h"
#include "racers/StarController.h"
#include "session/GameController.h"
#include "session/GemlarkAnalyticsHandler.h"
#include "view/CameraController.h"

namespace testing_support {

// Sets one scene field of a component by its scene-file name, the way a scene file does:
// "_moveSpeed", a field of a nested record as "_realControlSettings._moveSpeed", an enumeration by
// the name of its value, a reference by the object (or the object's component of the field's
// type), an array of references by a list of objects. Throws when no field has that name.
class SceneFieldSetter : public platform::FieldVisitor {
public:
    using Value = std::variant<float, int, bool, std::string, platform::Vector2, platform::Vector3,
                               platform::Quaternion, platform::Color, platform::Object*,
                               std::vector<platform::Object*>>;

    // The value must already have the field's exact type, since nothing is converted later: 4.0f
    // for a float field, not 4, and a std::string for an enumeration.
    SceneFieldSetter(std::string path, Value value)
        : _path(std::move(path)), _value(std::move(value)) {}

    // The component offers its fields one by one to the Visit methods below, and _done tells
    // whether one of them took the value. It is not cleared afterwards, so a setter serves one
    // component only.
    void Apply(platform::Component& component) {
        component.Fields(*this);
        if (!_done) throw std::logic_error("no scene field " + _path + " on this component");
    }

    void Visit(const char* name, float& v) override { Assign(name, v); }
    void Visit(const char* name, int& v) override { Assign(name, v); }
    void Visit(const char* name, bool& v) override { Assign(name, v); }
    void Visit(const char* name, std::string& v) override { Assign(name, v); }
    void Visit(const char* name, platform::Vector2& v) override { Assign(name, v); }
    void Visit(const char* name, platform::Vector3& v) override { Assign(name, v); }
    void Visit(const char* name, platform::Quaternion& v) override { Assign(name, v); }
    void Visit(const char* name, platform::Color& v) override { Assign(name, v); }
    // The position of the name in the list is the number stored, so a name found at i = 1 writes
    // 1. The list must therefore follow the numbering of the enumeration.
    void VisitEnum(const char* name, int& v, const platform::EnumNames& names) override {
        if (!Matches(name)) return;
        const std::string& wanted = Expect<std::string>();
        for (int i = 0; i < names.count; ++i)
            if (wanted == names.names[i]) {
                v = i;
                _done = true;
                return;
            }
        // Reached when the field was found but the name was not, which gives a clearer message
        // than the one in Apply.
        throw std::logic_error(_path + " has no value " + wanted);
    }
    void VisitRef(const char* name, platform::RefSlot& r) override {
        // Inside an array the path was already matched by VisitArray, so the element's name is
        // ignored and the current item is used. _done is left to VisitArray, which sets it after
        // the last element.
        if (_element) {
            PointAt(r, *_element);
            return;
        }
        if (!Matches(name)) return;
        PointAt(r, Expect<platform::Object*>());
        _done = true;
    }
    void VisitRecord(const char* name, platform::Record& r) override {
        const std::string full = _prefix + name;
        // Goes into a record only when the path starts with its full name and a dot. For
        // "_realControlSettings._moveSpeed" the prefix becomes "_realControlSettings." and the
        // field "_moveSpeed" then matches. The dot keeps a record whose name merely begins
        // another's from being entered.
        if (_path.rfind(full + ".", 0) != 0) return;
        const std::string outer = _prefix;
        _prefix = full + ".";
        r.Fields(*this);
        // Put back so that fields after this record are compared at their own level again.
        _prefix = outer;
    }
    void VisitArray(const char* name, platform::ArraySlot& a) override {
        if (!Matches(name)) return;
        const auto& items = Expect<std::vector<platform::Object*>>();
        // Resized first so that each item has a slot to go into; an empty list leaves the array
        // empty.
        a.Resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            platform::Object* item = items[i];
            // Hands the item to VisitRef, which is called for the slot while VisitElement runs.
            _element = &item;
            a.VisitElement(*this, i);
        }
        _element = nullptr;
        _done = true;
    }

private:
    // Once a field has been written nothing matches any more, so the first field with the path
    // wins.
    bool Matches(const char* name) const { return !_done && _prefix + name == _path; }
    template <class T>
    const T& Expect() const {
        // get_if checks the exact alternative held, so a value of another kind throws instead of
        // being converted.
        if (const T* v = std::get_if<T>(&_value)) return *v;
        throw std::logic_error("scene field " + _path + " takes another kind of value");
    }
    template <class T>
    void Assign(const char* name, T& field) {
        if (!Matches(name)) return;
        field = Expect<T>();
        _done = true;
    }
    // The target itself is tried first, so a field that holds a GameObject takes the object. Only
    // if the slot refuses it is the object searched for a component the slot accepts; a target
    // that is itself a component has no such second chance.
    void PointAt(platform::RefSlot& r, platform::Object* target) {
        if (r.PointAt(target)) return;
        auto* object = dynamic_cast<platform::GameObject*>(target);
        if (object && r.PointAtObject(object)) return;
        throw std::logic_error("scene field " + _path + " cannot point at that object");
    }

    std::string _path;
    Value _value;
    std::string _prefix;
    // A pointer to a pointer, so that a null item in a list still differs from not being inside an
    // array.
    platform::Object** _element = nullptr;
    bool _done = false;
};

inline void SetSceneField(platform::Component& component, const std::string& path,
                          SceneFieldSetter::Value value) {
    // A new setter for each call, because one that has written its field matches nothing more.
    SceneFieldSetter(path, std::move(value)).Apply(component);
}

// What a racing scene holds; choose the pieces a test needs.
struct GameSceneOptions {
    // Racers in creation order, and so in registry order.
    std::vector<game::PlayerControlType> racers = {game::PlayerControlType::Real,
                                                   game::PlayerControlType::Fake,
                                                   game::PlayerControlType::Fake};
    bool ground = true;
    bool borders = true;  // "Border" boxes with their inner faces at x = -4 and x = +4
    bool finish = true;
    // Without a Real racer in the list, the controller is given a null _realPlayer.
    bool session = true;  // a GameController with its screens and _realPlayer set
    bool camera = false;  // a camera with a CameraController
    // When false, each racer's _stars is set to an empty list.
    bool stars = true;    // one star per racer
    float starEffectSeconds = 1;
    float borderX = 4;
    // With the defaults the points lie in order along the track: the finish at 30, the racers'
    // targets at 40 and the multiplier point at 60.
    float finishZ = 30;
    float finishTargetZ = 40;  // each racer's finish target marker, at its own lane's x
    float multiplierPointX = 0;
    float multiplierPointZ = 60;
    float laneSpacing = 2;  // racers stand at x = 0, -2, +2, ... in creation order
    float moveSpeed = 250;  // Movement factor: 250 x the 0.02 s step = 5 units per second at size 1
    float xSpeed = 0.5f;
    float moveFinishSpeed = 250;
    float xFinishSpeed = 0.5f;
    // Written to Fake racers only; the builder does not set it on Real ones.
    float rubberBandMultiplier = 0;
    float racerMass = 1;
};

// Handles to the pieces of a built racing scene.
struct GameScene {
    // Runs parallel to GameSceneOptions::racers and to finishTargets: the same index means the
    // same racer in all three.
    std::vector<platform::Ref<game::PlayerController>> racers;  // creation order
    platform::Ref<game::PlayerController> real;                 // the first Real racer
    // Fakes only, so the indices shift: with the default racers, fakes[0] is racers[1].
    std::vector<platform::Ref<game::PlayerController>> fakes;
    std::vector<platform::Ref<platform::GameObject>> finishTargets;  // one per racer
    platform::Ref<platform::GameObject> multiplierPoint;
    platform::Ref<platform::GameObject> damageEffectTemplate;
    platform::Ref<game::FinishController> finish;
    platform::Ref<game::GameController> session;
    platform::Ref<platform::CanvasGroup> winUI;
    platform::Ref<platform::CanvasGroup> loseUI;
    platform::Ref<game::CameraController> camera;
};

// Builds a racing scene in code: ground plane, borders, finish line with its trigger, racers with
// body, collider, animator, name label, crown point and control settings, the finish markers,
// and optionally the session controller and the follow camera.
inline void BuildGameScene(platform::Scene& scene, const GameSceneOptions& options,
                           GameScene& out) {
    using namespace platform;
    using game::PlayerControlType;
    // The game's component types are registered before any of them is added to an object.
    app::RegisterGameComponents();
    // Clears the handles of an earlier build, since pieces switched off in the options are not
    // written below and would keep pointing into the old scene.
    out = GameScene();

    if (options.ground) scene.CreateObject("Ground")->AddComponent<GroundPlane>();

    if (options.borders) {
        const int borderLayer = Layers::IndexOf("Border");
        for (const float side : {-1.0f, 1.0f}) {
            // Boxes about 40 units long, one after another along the track.
            for (int piece = 0; piece < 4; ++piece) {
                GameObject* border = scene.CreateObject(side < 0 ? "BorderLeft" : "BorderRight");
                border->SetLayer(borderLayer);
                // The box is 1 wide, so its centre stands half a unit beyond borderX: 4 + 0.5 =
                // 4.5 puts the inner face at 4. Along the track the centres are at z = 0, 40, 80
                // and 120, so the four boxes join without a gap from -20 to 140.
                border->SetLocalPosition(
                    Vector3(side * (options.borderX + 0.5f), 1, -20 + 40 * piece + 20));
                SetSceneField(*border->AddComponent<BoxCollider>(), "_size", Vector3(1, 2, 40));
            }
        }
    }

    // One template for the whole scene: each racer's damage effect field points at this same
    // object, which is why it is made before the racers.
    GameObject* effect = scene.CreateTemplate("DamageEffect");
    SetSceneField(*effect->AddComponent<ParticleSystem>(), "_duration", 0.5f);
    out.damageEffectTemplate = effect;

    // Made even without a finish line, because the settings of a Real racer refer to it.
    GameObject* multiplierPoint = scene.CreateObject("MultiplierPoint");
    multiplierPoint->SetLocalPosition(
        Vector3(options.multiplierPointX, 0, options.multiplierPointZ));
    out.multiplierPoint = multiplierPoint;

    if (options.finish) {
        GameObject* finish = scene.CreateObject("Finish");
        finish->SetLocalPosition(Vector3(0, 1, options.finishZ));
        auto* trigger = finish->AddComponent<BoxCollider>();
        // As wide as the gap between the borders, so that a racer cannot pass beside it: 2 * 4 = 8
        // covers x from -4 to 4. Centred at y = 1 and 2 high, it reaches down to y = 0.
        SetSceneField(*trigger, "_size", Vector3(2 * options.borderX, 2, 0.5f));
        SetSceneField(*trigger, "_isTrigger", true);
        out.finish = finish->AddComponent<game::FinishController>();
    }

    // The integer division pairs the racers up: i = 1 and 2 both give 1, so x = -2 and +2, while i
    // = 3 gives 2 and x = -4. With the default spacing a fourth racer thus stands on the inner
    // face of the left border, so larger fields need a bigger borderX or a smaller laneSpacing.
    for (size_t i = 0; i < options.racers.size(); ++i) {
        const PlayerControlType type = options.racers[i];
        const bool real = type == PlayerControlType::Real;
        // Lanes 0, -2, +2, -4, ...
        const float lane =
            (i % 2 == 1 ? -1.0f : 1.0f) * options.laneSpacing * static_cast<float>((i + 1) / 2);
        // The number is the place in the whole racer list, not among the bots: the default scene
        // has Player, Bot1 and Bot2.
        GameObject* racer = scene.CreateObject(real ? "Player" : "Bot" + std::to_string(i));
        racer->SetLocalPosition(Vector3(lane, 1, 0));
        auto* body = racer->AddComponent<RigidBody>();
        SetSceneField(*body, "_mass", options.racerMass);
        // With all three axes frozen, contacts can push a racer about but not tip or turn it.
        SetSceneField(*body, "_freezeRotationX", true);
        SetSceneField(*body, "_freezeRotationY", true);
        SetSceneField(*body, "_freezeRotationZ", true);
        racer->AddComponent<CapsuleCollider>();
        racer->AddComponent<Animator>();

        GameObject* name = scene.CreateObject("Name", racer);
        name->SetLocalPosition(Vector3(0, 1.5f, 0));
        name->AddComponent<TextLabel>();
        GameObject* crown = scene.CreateObject("CrownPoint", racer);
        crown->SetLocalPosition(Vector3(0, 1.3f, 0));

        std::vector<Object*> stars;
        if (options.stars) {
            GameObject* star = scene.CreateObject("Star", racer);
            // Stars start switched off, and the trail below goes with its star because it is a
            // child of it.
            star->SetActive(false);
            GameObject* trail = scene.CreateObject("Trail", star);
            auto* particles = trail->AddComponent<ParticleSystem>();
            SetSceneField(*particles, "_duration", options.starEffectSeconds);
            auto* starController = star->AddComponent<game::StarController>();
            SetSceneField(*starController, "_effect", particles);
            // The star object serves as its own view, so there is no separate model to look for in
            // a test.
            SetSceneField(*starController, "_starView", star);
            stars.push_back(starController);
        }

        GameObject* target = scene.CreateObject("FinishTarget" + std::to_string(i));
        target->SetLocalPosition(Vector3(lane, 0, options.finishTargetZ));
        out.finishTargets.push_back(target);

        // Added after the name, crown point, stars and target, because the fields set next refer
        // to them.
        auto* player = racer->AddComponent<game::PlayerController>();
        SetSceneField(*player, "_stars", stars);
        SetSceneField(*player, "_nameField", name);
        SetSceneField(*player, "_crownPoint", crown);
        SetSceneField(*player, "_receiveDamageEffectTemplate", effect);
        // The name is looked up by the value's number here, and VisitEnum turns it back into that
        // number. It is wrapped in a std::string because that is the kind VisitEnum expects.
        SetSceneField(*player, "_controlType",
                      std::string(game::PlayerControlTypeNames[int(type)]));
        // Only the record for the racer's own control type is filled; the other keeps its default
        // values. For a Real racer the first path below is "_realControlSettings._moveSpeed".
        const std::string settings = real ? "_realControlSettings." : "_fakeControlSettings.";
        SetSceneField(*player, settings + "_moveSpeed", options.moveSpeed);
        SetSceneField(*player, settings + "_xSpeed", options.xSpeed);
        SetSceneField(*player, settings + "_moveFinishSpeed", options.moveFinishSpeed);
        SetSceneField(*player, settings + "_xFinishSpeed", options.xFinishSpeed);
        SetSceneField(*player, settings + "_inFinishTargetPoint", target);
        if (real)
            SetSceneField(*player, settings + "_inFinishRealPlayerMultiplierPoint",
                          multiplierPoint);
        else
            SetSceneField(*player, settings + "_rubberBandMultiplier",
                          options.rubberBandMultiplier);

        out.racers.push_back(player);
        if (!real)
            out.fakes.push_back(player);
        else if (!out.real)
            out.real = player;
    }

    // Comes after the racers, since the controller needs out.real, which the loop above fills in.
    if (options.session) {
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* tutorial = scene.CreateObject("TutorialUI", canvas);
        // Makes a result screen that is hidden twice over, inactive and with alpha 0, so showing
        // it takes both changes.
        auto screen = [&](const char* name) {
            GameObject* ui = scene.CreateObject(name, canvas);
            ui->SetActive(false);
            auto* group = ui->AddComponent<CanvasGroup>();
            SetSceneField(*group, "_alpha", 0.0f);
            return group;
        };
        CanvasGroup* win = screen("WinUI");
        CanvasGroup* lose = screen("LoseUI");
        auto label = [&](const char* name, GameObject* parent) {
            return scene.CreateObject(name, parent)->AddComponent<UIText>();
        };
        // Both result screens have a child called LevelNum, so a lookup has to go through the
        // parent to tell them apart.
        UIText* winLevel = label("LevelNum", &win->Owner());
        UIText* loseLevel = label("LevelNum", &lose->Owner());
        UIText* hudLevel = label("LevelNumHUD", canvas);

        GameObject* sessionObject = scene.CreateObject("Game");
        sessionObject->AddComponent<game::GemlarkAnalyticsHandler>();
        auto* session = sessionObject->AddComponent<game::GameController>();
        SetSceneField(*session, "_tutorialUI", tutorial);
        SetSceneField(*session, "_winUI", win);
        SetSceneField(*session, "_winUILevelNum", winLevel);
        SetSceneField(*session, "_loseUI", lose);
        SetSceneField(*session, "_loseUILevelNum", loseLevel);
        SetSceneField(*session, "_levelNumUI", hudLevel);
        SetSceneField(*session, "_realPlayer", out.real.Get());
        out.session = session;
        out.winUI = win;
        out.loseUI = lose;
    }

    if (options.camera) {
        GameObject* cameraObject = scene.CreateObject("Camera");
        // This is the first racer's start (0, 1, 0) plus the offset (0, 5, -8), so the camera
        // begins at its offset from that racer. The two offsets below are equal.
        cameraObject->SetLocalPosition(Vector3(0, 6, -8));
        cameraObject->SetLocalRotation(Quaternion::Euler(25, 0, 0));
        cameraObject->AddComponent<Camera>();
        auto* camera = cameraObject->AddComponent<game::CameraController>();
        SetSceneField(*camera, "_offset", Vector3(0, 5, -8));
        SetSceneField(*camera, "_raceOffset", Vector3(0, 5, -8));
        SetSceneField(*camera, "_followSpeed", 4.0f);
        SetSceneField(*camera, "_finishFollowSpeed", 2.0f);
        out.camera = camera;
    }
}

// A fresh engine running a racing scene, with the pointer driven by the test.
class GameWorld {
public:
    explicit GameWorld(GameSceneOptions sceneOptions = {})
        : options(std::move(sceneOptions)),
          world([this](platform::Scene& scene) { BuildGameScene(scene, options, pieces); }) {
        // The engine takes ownership of the source, so its plain pointer is kept before the move;
        // input stays usable as long as the engine holds that source.
        auto source = std::make_unique<platform::ManualInput>();
        input = source.get();
        world.engine.SetInputSource(std::move(source));
    }

    platform::Scene& Scene() { return world.Scene(); }
    void Frames(int n, float dt = platform::Engine::DefaultFrameTime) { world.Frames(n, dt); }
    // Runs frames of dt until the condition holds; false when it never did within maxFrames.
    template <class Condition>
    bool RunUntil(Condition condition, int maxFrames,
                  float dt = platform::Engine::PhysicsStepLength) {
        // The condition is tested before each frame and once more after the last: maxFrames = 3
        // gives up to four tests and three frames. One that already holds runs no frame, and
        // maxFrames = 0 still tests once. By default a frame lasts one physics step, so
        // short-lived states are less easily stepped over.
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            world.Frames(1, dt);
        }
        return condition();
    }

    // Needs a Real racer in the options, since the handle is followed without a check.
    game::PlayerController& Real() { return *pieces.real; }
    // Counts Fake racers only, in creation order; at() throws when there are not that many.
    game::PlayerController& Fake(size_t i) { return *pieces.fakes.at(i); }

    // The order of these members matters: they are constructed from top to bottom, and the
    // function given to world reads options and fills pieces, so both must exist before world
    // does.
    GameSceneOptions options;
    GameScene pieces;
    TestWorld world;
    platform::ManualInput* input = nullptr;
};

// The background colour of the scenes the drawing tests make.
inline const platform::Color TestBackground{0.1f, 0.1f, 0.12f, 1};

// A camera at the origin looking along +z, so whatever stands on the z axis is in the middle.
inline void AddTestCamera(platform::Scene& scene) {
    // Left at the default position and rotation, which gives the place and direction the drawing
    // tests count on.
    platform::GameObject* eye = scene.CreateObject("Camera");
    SetSceneField(*eye->AddComponent<platform::Camera>(), "_background", TestBackground);
}

// An object drawn with a mesh of the library, both its materials in one colour.
inline platform::MeshRenderer* AddTestMesh(platform::Scene& scene, const std::string& mesh,
                                           const platform::Vector3& position,
                                           const platform::Color& color,
                                           platform::GameObject* parent = nullptr) {
    // The object is named after its mesh, so two with the same mesh and parent share a path; use
    // the returned renderer to tell them apart.
    platform::GameObject* object = scene.CreateObject(mesh, parent);
    object->SetLocalPosition(position);
    platform::MeshRenderer* renderer = object->AddComponent<platform::MeshRenderer>();
    SetSceneField(*renderer, "_mesh", std::string(mesh));
    // Replaces the whole list, so a mesh that uses a second material shows the same colour there
    // and a test can look for just one.
    renderer->Materials() = {platform::Material("Main", color),
                             platform::Material("Second", color)};
    return renderer;
}

}  // namespace testing_support
