/*
 * Keeps the list of scenes, loads one at a time and drives it frame by frame. RunFrame advances
 * the clock, runs as many fixed physics steps as the time allows, samples the input, then runs
 * updates, routines and late updates, and only after those carries out a scene load asked for
 * meanwhile. The static calls of Time, Store, SceneManager and Input at the end forward to the
 * engine that is current, so they throw when none is running.
 */
#include "platform/Engine.h"

#include <stdexcept>

#include "platform/PlatformComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/presentation/PresentationComponents.h"
#include "platform/scenefile/SceneFile.h"

namespace platform {

namespace {
Engine* current = nullptr;
// Summed frame times carry rounding; a step that is due within this margin runs now.
constexpr double StepEpsilon = 1e-6;
}  // namespace

// Engines can nest: the newest is the current one, and it hands back to the one before when it
// ends.
Engine::Engine() : _settings(std::make_unique<Settings>("")), _previous(current) {
    current = this;
    RegisterPresentationComponents();
    RegisterPhysicsComponents();
}

Engine::~Engine() {
    // Ending the engine unloads its scene: static state tied to the scene is let go as well.
    if (_scene) {
        // The scene is destroyed before the event is raised, so listeners find no scene left. This
        // engine is still the current one then, because the pointer is handed back last.
        _scene.reset();
        _sceneUnloaded.Raise();
    }
    if (current == this) current = _previous;
}

Engine& Engine::Current() {
    if (!current) throw std::logic_error("no engine is running");
    return *current;
}

Engine* Engine::CurrentOrNull() {
    return current;
}

int Engine::AddScene(std::string name, SceneBuilder build) {
    _sceneList.push_back({std::move(name), std::move(build)});
    return static_cast<int>(_sceneList.size() - 1);
}

int Engine::AddSceneFile(const std::string& path) {
    // A scene that the scene check refuses is not played either: it would only play wrongly.
    return AddScene(path, [path](Scene& scene) {
        // This runs at each load, not when the scene is added, so the path is captured by value
        // and the file is read anew every time.
        BuildSceneFromFile(scene, path);
        const std::vector<std::string> problems = CheckSceneSetup(scene, path);
        if (problems.empty()) return;
        std::string message;
        for (const std::string& p : problems) message += (message.empty() ? "" : "\n") + p;
        throw SceneError(message, problems);
    });
}

// A wrong index throws at once, even during a frame. A load asked for inside a frame waits until
// its end, as the code running then still uses the scene; of several requests in one frame the
// last one wins.
void Engine::LoadScene(int index) {
    if (index < 0 || index >= SceneCount())
        throw std::out_of_range("no scene with index " + std::to_string(index));
    if (_inFrame)
        _pendingLoad = index;
    else
        DoLoadScene(index);
}

void Engine::DoLoadScene(int index) {
    // Build the whole new scene first: a broken scene leaves the running one as it was.
    auto fresh = std::make_unique<Scene>(_sceneList[index].name);
    _sceneList[index].build(*fresh);
    if (_scene) {
        _scene.reset();
        _sceneUnloaded.Raise();
    }
    _scene = std::move(fresh);
    _activeIndex = index;
    ++_scenesLoaded;
    // The scene's routines get the engine's own clock, which runs on from one scene to the next,
    // before FinishConstruction is called.
    _scene->Routines().UseClock(_clock);
    _scene->FinishConstruction();
}

// The share of a physics step that has built up but has not been simulated yet.
float Engine::PhysicsAlpha() const {
    return static_cast<float>(_accumulator / PhysicsStepLength);
}

void Engine::RunFrame(float dt) {
    if (!_scene) throw std::logic_error("no scene is loaded");
    StartRecordAnew();
    _inFrame = true;
    _frameTime = dt;
    _clock.now += dt;
    ++_clock.frame;
    Scene& scene = *_scene;

    scene.RunFirstFrames();

    _accumulator += dt;
    // Time left over is carried to the next frame: with a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01. A short frame may run none.
    while (_accumulator + StepEpsilon >= PhysicsStepLength) {
        _accumulator -= PhysicsStepLength;
        // The margin can let a step run slightly early, which would leave a tiny negative rest.
        if (_accumulator < 0) _accumulator = 0;
        ++_clock.step;
        _clock.inPhysicsStep = true;
        scene.RunPhysicsStepHooks();
        scene.Physics().Step(PhysicsStepLength);
        scene.Routines().ResumePhysicsStep();
        // Destroyed objects are flushed after each step, so that the next step of the same frame
        // runs without them.
        scene.FlushDestroys();
        _clock.inPhysicsStep = false;
    }

    // The pointer is sampled after the physics steps, so first frames and step hooks still see the
    // last frame's state.
    if (_inputSource) {
        _inputSource->Sample(_clock.frame, _clock.now, _pointer);
    } else {
        // Without a source, down and up are cleared so that a press or release lasts no longer
        // than one frame; held and position stay as they were.
        _pointer.down = _pointer.up = false;
    }

    scene.RunUpdates();
    scene.Routines().ResumeFrame();
    scene.RunLateUpdates();
    scene.FlushDestroys();
    _inFrame = false;

    if (_pendingLoad >= 0) {
        const int index = _pendingLoad;
        // The request is cleared before the load, so a scene that fails to build is not tried
        // again in each following frame. `scene` must not be used after the load, which destroys
        // what it refers to.
        _pendingLoad = -1;
        DoLoadScene(index);
    }
    _audio->Advance(_clock.now);
    _recordDone = true;
}

// Clears the record only if a frame has finished since the last call, so a further call before
// that keeps what has been recorded.
void Engine::StartRecordAnew() {
    if (_record && _recordDone) _record->Clear();
    _recordDone = false;
}

void Engine::RunFrames(int count, float dt) {
    for (int i = 0; i < count; ++i) RunFrame(dt);
}

float Time::DeltaTime() {
    return Engine::Current().DeltaTime();
}
double Time::Now() {
    return Engine::Current().Time();
}
int64_t Time::FrameCount() {
    return Engine::Current().FrameCount();
}

int Store::GetInt(const std::string& key, int defaultValue) {
    return Engine::Current().GetSettings().GetInt(key, defaultValue);
}
int Store::StoredInt(const std::string& key, int defaultValue) {
    return Engine::Current().GetSettings().StoredInt(key, defaultValue);
}
bool Store::HasKey(const std::string& key) {
    return Engine::Current().GetSettings().HasKey(key);
}
void Store::SetInt(const std::string& key, int value) {
    Engine::Current().GetSettings().SetInt(key, value);
}
void Store::Flush() {
    Engine::Current().GetSettings().Flush();
}

int SceneManager::ActiveSceneIndex() {
    return Engine::Current().ActiveSceneIndex();
}
void SceneManager::LoadScene(int index) {
    Engine::Current().LoadScene(index);
}
Event<>& SceneManager::SceneUnloadedEvent() {
    return Engine::Current().SceneUnloadedEvent();
}
// Needs a loaded scene, since the pointer is dereferenced without a test.
Scene& SceneManager::ActiveScene() {
    return *Engine::Current().ActiveScene();
}

bool Input::PointerDown() {
    return Engine::Current().Pointer().down;
}
bool Input::PointerHeld() {
    return Engine::Current().Pointer().held;
}
bool Input::PointerUp() {
    return Engine::Current().Pointer().up;
}
Vector2 Input::PointerPosition() {
    return Engine::Current().Pointer().position;
}
int Input::ScreenWidth() {
    const InputSource* source = Engine::Current().GetInputSource();
    return source ? source->ScreenWidth() : InputSource::DefaultScreenWidth;
}
int Input::ScreenHeight() {
    const InputSource* source = Engine::Current().GetInputSource();
    return source ? source->ScreenHeight() : InputSource::DefaultScreenHeight;
}

}  // namespace platform
