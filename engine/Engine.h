#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace platform {
struct Services;
}

namespace engine {

class AudioOutput;
class Button;

// The small 2D engine the game runs on. A backend feeds it input and time and calls Frame(); the frame
// runs in a fixed order of phases (see Frame). It reads no clock and makes no OS call of its own.
class Engine : private World::Listener {
public:
    Engine(Registry& registry, platform::Services& services, AudioOutput* audio);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the app is running; game code with class-wide operations reaches its services here.
    static Engine& Current();
    static bool HasCurrent();

    Registry& GetRegistry() { return registry_; }
    platform::Services& Services() { return services_; }
    World& GetWorld() { return world_; }
    Scheduler& GetScheduler() { return scheduler_; }
    const Time& GetTime() const { return time_; }
    Input& GetInput() { return input_; }
    Log& GetLog() { return log_; }
    AudioOutput* Audio() { return audio_; }
    // The game's generator (seeded for tournaments) and the one for looks and sound variants.
    Random& GetRandom() { return random_; }
    Random& GetCosmeticRandom() { return cosmetic_; }

    // Screens by number. The builder creates a screen's objects (from its layout data) and returns.
    void SetScreenBuilder(std::function<void(Engine&, int screen)> builder) {
        screenBuilder_ = std::move(builder);
    }
    // Takes effect at the start of the next frame; the last request of a frame wins.
    void LoadScreen(int screen);
    int ActiveScreen() const { return activeScreen_; }

    // Templates: objects defined once in layout data and created on demand.
    void SetTemplateBuilder(std::function<GameObject*(Engine&, std::string_view)> builder) {
        templateBuilder_ = std::move(builder);
    }
    GameObject* Instantiate(std::string_view templateName);

    // Creates a behaviour of a registered class on an object, and wakes it when the object is awake.
    template <class T> T& AddBehaviour(GameObject& object) {
        const ClassInfo* info = registry_.Find(typeid(T));
        if (!info)
            throw Error("class not registered");
        auto& behaviour = static_cast<T&>(world_.AddBehaviour(object, *info));
        Wake(object);
        return behaviour;
    }
    // Wakes every behaviour of the subtree that is not yet awake, in tree order.
    void Wake(GameObject& root);

    // The live instance of a class (the first, when several), or null.
    template <class T> T* FindInstance() const {
        const ClassInfo* info = registry_.Find(typeid(T));
        return info && !info->instances.empty() ? static_cast<T*>(info->instances.front()) : nullptr;
    }

    // Platform events of the next frame's first phase, in this order: answers of services, outside
    // events (deep links, notifications, pause and resume), then actions queued for the next update.
    void PostServiceAnswer(std::function<void()> answer);
    void PostOutsideEvent(std::function<void()> event);
    // May be called from any thread.
    void QueueForNextUpdate(std::function<void()> action);
    // The app goes to the background (true) or returns; delivered as an outside event.
    void PostPause(bool paused);
    // Run at the start of every frame's first phase, to poll services that deliver answers.
    void AddPoller(std::function<void()> poll) { pollers_.push_back(std::move(poll)); }
    // Phase 8.
    std::function<void()> render;

    // One frame. gameDelta and realDelta are the time since the previous frame; the first frame runs
    // at time 0 whatever they are.
    void Frame(double gameDelta, double realDelta);

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }
    const std::string& VersionName() const { return versionName_; }
    void SetVersionName(std::string name) { versionName_ = std::move(name); }
    void SetFixedStep(double step) { time_.fixedStep = step; }

    // Runs a callback of the game; what escapes it is logged as "ERROR Owner.Operation: message".
    template <class F> void Guard(std::string_view owner, std::string_view operation, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            log_.Error(owner, operation, e.what());
        } catch (...) {
            log_.Error(owner, operation, "unknown error");
        }
    }

private:
    void BehaviourAdded(Behaviour& behaviour) override;
    void BehaviourRemoved(Behaviour& behaviour) override;
    void ShownChanged(Behaviour& behaviour, bool shown) override;

    void PlatformEvents();
    void HandleButtons();
    Button* ButtonAt(Vec2 layoutPoint) const;
    void LoadPendingScreen(int screen);
    void StartBehaviours();
    void FixedSteps(bool firstFrame);
    void UpdateBehaviours();
    void Animate();
    void Compact();

    Registry& registry_;
    platform::Services& services_;
    AudioOutput* audio_;
    Time time_;
    Log log_;
    Input input_;
    Random random_;
    Random cosmetic_;
    World world_;
    Scheduler scheduler_;

    std::vector<Behaviour*> behaviours_; // creation order; null where destroyed until compacted
    std::size_t removed_ = 0;
    std::size_t unstarted_ = 0; // behaviours not started yet: none, and a frame has none to look for
    std::function<void(Engine&, int)> screenBuilder_;
    std::function<GameObject*(Engine&, std::string_view)> templateBuilder_;
    int activeScreen_ = -1;
    int pendingScreen_ = -1;
    double fixedAccumulator_ = 0;
    bool firstFrameDone_ = false;
    bool loadingScreen_ = false;

    std::vector<std::function<void()>> answers_, events_, pollers_, running_;
    std::mutex nextUpdateMutex_;
    std::vector<std::function<void()>> nextUpdate_;
    std::atomic<bool> nextUpdateQueued_{false}; // nextUpdate_ holds some
    ObjectRef pressed_;
    std::vector<Button*> clicks_;

    bool quitRequested_ = false;
    int targetFrameRate_ = 60;
    std::string versionName_;
};

} // namespace engine
