#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Event.h"
#include "platform/core/FrameRecord.h"
#include "platform/core/Scene.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"

namespace platform {

// Runs frames of the active scene and owns the services the game reaches through the facades
// below. One engine is current at a time (the last one constructed).
class Engine {
public:
    static constexpr float PhysicsStepLength = 0.02f;
    static constexpr float DefaultFrameTime = 1.0f / 60.0f;
    static constexpr float MaxFrameTime = 1.0f / 3.0f;
    using SceneBuilder = std::function<void(Scene&)>;

    Engine();
    Engine(const Engine&) = delete;
    ~Engine();
    static Engine& Current();
    static Engine* CurrentOrNull();

    int AddScene(std::string name, SceneBuilder build);  // returns its index
    int AddSceneFile(const std::string& path);  // loading it throws SceneError, checks included
    int SceneCount() const { return static_cast<int>(_sceneList.size()); }
    int ActiveSceneIndex() const { return _activeIndex; }
    void LoadScene(int index);  // during a frame: at its end; otherwise at once
    Scene* ActiveScene() const { return _scene.get(); }
    Event<>& SceneUnloadedEvent() { return _sceneUnloaded; }
    // What the game writes down about each frame, of the one kind it keeps (see FrameRecord).
    // Once RunFrame has returned it holds that frame's, for anyone to read, until the next
    // frame starts or something is written between frames (a scene loaded by a button): then
    // it starts anew, and what is written between frames belongs to the next frame.
    template <class T>
    T& RecordToWrite();
    template <class T>
    const T& Record();
    int64_t ScenesLoaded() const { return _scenesLoaded; }

    void RunFrame(float dt);
    void RunFrames(int count, float dt = DefaultFrameTime);

    float DeltaTime() const { return _clock.inPhysicsStep ? PhysicsStepLength : _frameTime; }
    float FrameTime() const { return _frameTime; }
    double Time() const { return _clock.now; }
    int64_t FrameCount() const { return _clock.frame; }
    int64_t PhysicsStepCount() const { return _clock.step; }
    bool InPhysicsStep() const { return _clock.inPhysicsStep; }
    float PhysicsAlpha() const;  // how far into the next physics step the frame ended, 0..1

    Settings& GetSettings() { return *_settings; }
    void SetSettings(std::unique_ptr<Settings> settings) { _settings = std::move(settings); }
    Analytics* GetAnalytics() const { return _analytics.get(); }
    void SetAnalytics(std::unique_ptr<Analytics> analytics) { _analytics = std::move(analytics); }
    InputSource* GetInputSource() const { return _inputSource.get(); }
    void SetInputSource(std::unique_ptr<InputSource> source) { _inputSource = std::move(source); }
    const PointerState& Pointer() const { return _pointer; }
    Audio& GetAudio() const { return *_audio; }  // mixed up to each frame's end
    Haptics& GetHaptics() const { return *_haptics; }

private:
    void DoLoadScene(int index);
    void StartRecordAnew();  // empties the record if its frame has ended

    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    std::vector<SceneEntry> _sceneList;
    FrameClock _clock;  // the scene's routines read it too, so it outlives the scene
    std::unique_ptr<Scene> _scene;
    int _activeIndex = -1;
    int _pendingLoad = -1;
    int64_t _scenesLoaded = 0;
    bool _inFrame = false;
    Event<> _sceneUnloaded;
    std::unique_ptr<FrameRecord> _record;
    bool _recordDone = false;  // its frame has ended

    float _frameTime = DefaultFrameTime;
    double _accumulator = 0;

    std::unique_ptr<Settings> _settings;
    std::unique_ptr<Analytics> _analytics;
    std::unique_ptr<InputSource> _inputSource;
    std::unique_ptr<Audio> _audio = std::make_unique<Audio>();
    std::unique_ptr<Haptics> _haptics = std::make_unique<Haptics>();
    PointerState _pointer;
    Engine* _previous = nullptr;
};

template <class T>
const T& Engine::Record() {
    static_assert(std::is_base_of_v<FrameRecord, T>);
    if (!_record) _record = std::make_unique<T>();
    return dynamic_cast<T&>(*_record);  // a second kind of record would be a fault: it throws
}

template <class T>
T& Engine::RecordToWrite() {
    if (!_inFrame) StartRecordAnew();
    return const_cast<T&>(Record<T>());
}

// Game time, as the game sees it. In a physics step the delta is the step length.
class Time {
public:
    static float DeltaTime();
    static float FixedDeltaTime() { return Engine::PhysicsStepLength; }
    static double Now();
    static int64_t FrameCount();
};

// The persistent integer store, as the game sees it.
class Store {
public:
    static int GetInt(const std::string& key, int defaultValue);
    static int StoredInt(const std::string& key, int defaultValue);  // as on disk, after flushes
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static void Flush();
};

// Scene list and loading, as the game sees it.
class SceneManager {
public:
    static int ActiveSceneIndex();
    static void LoadScene(int index);
    static Event<>& SceneUnloadedEvent();
    static Scene& ActiveScene();
};

}  // namespace platform
