/*
 * Carries out a frame: it advances the clocks, runs queued work and button clicks, swaps screens,
 * starts and updates behaviours, ticks animation, and draws before it destroys what was marked.
 * The world reports behaviours as they come, go, show and hide, and behaviours_ collects them for
 * the phases to walk. Those walks go by index and read each slot afresh, since a hook may add
 * behaviours or destroy them; a destroyed one leaves a null that Compact removes after the phases.
 * Hooks run through Guard, so one that throws does not stop the others.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/AudioSource.h"
#include "engine/Button.h"

namespace engine {

namespace {
// Set by the engine constructed last and cleared by that engine's own destructor.
Engine* current = nullptr;
// The cosmetic generator starts from the same value at every launch, so sound variants and particle
// jitter are the same on every run of a script.
constexpr uint64_t kCosmeticSeed = 0x7e55a21;

// The rectangle is centred on the world position and includes its edges: a size of 100 by 40 with
// scale 1 at the origin covers x from -50 to 50 and y from -20 to 20. The absolute value keeps the
// half extents positive under a negative scale. An object without a size covers nothing.
bool Covers(const GameObject& o, Vec2 p) {
    if (o.size.x <= 0 || o.size.y <= 0)
        return false;
    Vec2 c = o.WorldPosition();
    float hw = o.size.x * std::abs(o.scale.x) / 2, hh = o.size.y * std::abs(o.scale.y) / 2;
    return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
}

// The walk starts at the parent, so an object does not count as within itself.
bool IsWithin(const GameObject& o, const GameObject& ancestor) {
    for (const GameObject* at = o.Parent(); at; at = at->Parent())
        if (at == &ancestor)
            return true;
    return false;
}

// The queue is moved into running before the first call, because a call may post to the same queue
// and would grow it under the loop. What it posts there waits for the next frame. The last clear
// releases whatever the finished calls had captured.
template <class List> void RunAll(List& list, List& running, Engine& engine, const char* what) {
    running.clear();
    running.swap(list);
    for (auto& f : running)
        engine.Guard("Platform", what, f);
    running.clear();
}
} // namespace

Engine::Engine(Registry& registry, platform::Services& services, AudioOutput* audio)
    : registry_(registry), services_(services), audio_(audio), random_(1), cosmetic_(kCosmeticSeed),
      world_(*this), scheduler_(time_, log_) {
    behaviours_.reserve(256);
    clicks_.reserve(8);
    answers_.reserve(16);
    events_.reserve(16);
    running_.reserve(16);
    current = this;
}

Engine::~Engine() {
    // Behaviours see a whole engine while they are destroyed.
    while (!world_.Roots().empty())
        world_.DestroyNow(*world_.Roots().back());
    // An engine constructed later may have taken this place, and its entry must stay.
    if (current == this)
        current = nullptr;
}

Engine& Engine::Current() {
    if (!current)
        throw Error("no engine is running");
    return *current;
}

bool Engine::HasCurrent() {
    return current != nullptr;
}

// A negative number means no load, so it also withdraws a request made earlier in the frame.
void Engine::LoadScreen(int screen) {
    pendingScreen_ = screen;
}

GameObject* Engine::Instantiate(std::string_view templateName) {
    if (!templateBuilder_)
        throw Error("no templates are loaded");
    GameObject* object = templateBuilder_(*this, templateName);
    if (object)
        Wake(*object);
    return object;
}

// Safe to repeat on a subtree, as awake_ lets each behaviour through once. The flag is set before
// the hook runs because Awake may add a behaviour to the same object, which calls Wake again from
// inside.
void Engine::Wake(GameObject& root) {
    auto wake = [this](GameObject& o) {
        for (size_t i = 0; i < o.Components().size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(o.Components()[i].get());
            if (!b || b->awake_)
                continue;
            b->awake_ = true;
            Guard(b->Class().name, "Awake", [b] { b->Awake(); });
            // Awake may have shown the object itself, in which case ShownChanged has already sent
            // OnShown and set the flag.
            if (o.IsShown() && !b->shownNotified_) {
                b->shownNotified_ = true;
                Guard(b->Class().name, "OnShown", [b] { b->OnShown(); });
            }
        }
    };
    World::Visit(root, wake);
}

void Engine::BehaviourAdded(Behaviour& behaviour) {
    behaviour.engine_ = this;
    // A loaded screen's objects start in their load frame; anything else in the next frame.
    behaviour.startFrame_ = loadingScreen_ ? time_.frame : time_.frame + 1;
    behaviours_.push_back(&behaviour);
    ++unstarted_;
    // Instances are kept in creation order, so FindInstance gives the oldest live one.
    if (ClassInfo* info = registry_.FindMutable(behaviour.Class().type))
        info->instances.push_back(&behaviour);
}

// OnDestroy runs first, while the behaviour is still listed and its calls still exist; anything it
// schedules there goes with RemoveOwner just after. A behaviour that never woke gets no OnDestroy.
void Engine::BehaviourRemoved(Behaviour& behaviour) {
    if (behaviour.awake_)
        Guard(behaviour.Class().name, "OnDestroy", [&] { behaviour.OnDestroy(); });
    scheduler_.RemoveOwner(behaviour);
    if (!behaviour.started_)
        --unstarted_;
    auto it = std::find(behaviours_.begin(), behaviours_.end(), &behaviour);
    // The slot is emptied, not erased, because a phase may be walking the list by index and
    // erasing would shift the rest past it.
    if (it != behaviours_.end()) {
        *it = nullptr;
        ++removed_;
    }
    if (ClassInfo* info = registry_.FindMutable(behaviour.Class().type))
        std::erase(info->instances, &behaviour);
}

// Hooks alternate strictly: a repeated state is dropped, and a behaviour that is not awake hears
// nothing until Wake tells it. The flag changes before the hook, so a hook that shows or hides its
// own object is compared with the new state.
void Engine::ShownChanged(Behaviour& behaviour, bool shown) {
    if (!behaviour.awake_ || behaviour.shownNotified_ == shown)
        return;
    behaviour.shownNotified_ = shown;
    if (shown)
        Guard(behaviour.Class().name, "OnShown", [&] { behaviour.OnShown(); });
    else
        Guard(behaviour.Class().name, "OnHidden", [&] { behaviour.OnHidden(); });
}

void Engine::PostServiceAnswer(std::function<void()> answer) {
    answers_.push_back(std::move(answer));
}

void Engine::PostOutsideEvent(std::function<void()> event) {
    events_.push_back(std::move(event));
}

void Engine::QueueForNextUpdate(std::function<void()> action) {
    std::lock_guard lock(nextUpdateMutex_);
    nextUpdate_.push_back(std::move(action));
    // Raised while the lock is held, so the frame cannot empty the list and lower the flag between
    // the push and this store.
    nextUpdateQueued_.store(true, std::memory_order_release);
}

// Being awake is enough here: hidden behaviours and those not yet started are told too.
void Engine::PostPause(bool paused) {
    PostOutsideEvent([this, paused] {
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->awake_)
                Guard(b->Class().name, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
        }
    });
}

void Engine::Frame(double gameDelta, double realDelta) {
    ++time_.frame;
    bool first = !firstFrameDone_;
    firstFrameDone_ = true;
    if (first) {
        time_.deltaTime = 0;
        time_.realDeltaTime = 0;
    } else {
        // A long stall reaches the game as at most MaxGameDelta, which also bounds the fixed steps
        // of one frame. Real time is not capped, so the two clocks drift apart after a stall.
        time_.deltaTime = std::clamp(gameDelta, 0.0, Time::MaxGameDelta);
        time_.realDeltaTime = std::max(0.0, realDelta);
        time_.game += time_.deltaTime;
        time_.real += time_.realDeltaTime;
    }

    // A load asked for from here on, even by this frame's platform events, belongs to the next frame.
    int load = std::exchange(pendingScreen_, -1);
    PlatformEvents();        // 1
    LoadPendingScreen(load); // 2
    StartBehaviours();       // 3
    FixedSteps(first);       // 4
    UpdateBehaviours();      // 5
    scheduler_.RunDue();     // 6
    Animate();               // 7
    if (render)              // 8
        render();
    scheduler_.RunEndOfFrame(); // 9
    // Objects marked during the frame are freed after the last scheduled calls. Compact has to
    // follow, since this step leaves nulls in behaviours_.
    world_.DestroyPending();
    Compact();
}

void Engine::PlatformEvents() {
    log_.TakeQueued();
    input_.BeginFrame();
    for (auto& poll : pollers_)
        Guard("Platform", "Poll", poll);
    RunAll(answers_, running_, *this, "ServiceAnswer");
    RunAll(events_, running_, *this, "OutsideEvent");
    // Queued from other threads, rarely: a frame with none queued takes no lock.
    if (nextUpdateQueued_.load(std::memory_order_acquire)) {
        // The actions are taken out under the lock and run without it, so an action may queue
        // another without blocking on the mutex it would already hold. That one runs in the next
        // frame.
        std::vector<std::function<void()>> actions;
        {
            std::lock_guard lock(nextUpdateMutex_);
            actions.swap(nextUpdate_);
            nextUpdateQueued_.store(false, std::memory_order_relaxed);
        }
        for (auto& a : actions)
            Guard("Platform", "NextUpdate", a);
    }
    HandleButtons();
}

// Walks the whole tree and keeps the last hit. An object that blocks presses hides a button found
// before it, unless it lies inside that button, as a picture on its face would. A button that is
// not interactable still counts, so it covers those beneath it.
Button* Engine::ButtonAt(Vec2 p) const {
    Button* top = nullptr;
    world_.ForEach([&](GameObject& o) {
        if (!o.IsShown() || o.IsBeingDestroyed() || !Covers(o, p))
            return;
        // Later in tree order is drawn on top.
        if (Button* b = o.Get<Button>())
            top = b;
        else if (o.blocksPresses && top && !IsWithin(o, top->Object()))
            top = nullptr;
    });
    return top;
}

// Works in two passes: the frame's events are matched against the screen first and the callbacks
// run afterwards, so no callback changes what a later event of the frame hits. pressed_ lasts
// between frames, so press and release may fall in different ones.
void Engine::HandleButtons() {
    clicks_.clear();
    for (const auto& e : input_.FramePointerEvents()) {
        Button* under = ButtonAt(input_.ToLayout(e.x, e.y));
        if (e.kind == Input::PointerEvent::Kind::Down) {
            pressed_ = under ? ObjectRef(&under->Object()) : ObjectRef();
        } else {
            GameObject* pressedObject = pressed_.Get();
            pressed_ = ObjectRef();
            if (under && pressedObject == &under->Object() && under->interactable)
                clicks_.push_back(under);
        }
    }
    for (size_t i = 0; i < clicks_.size(); ++i) {
        Button* b = clicks_[i];
        if (b->onClick)
            Guard("Button", b->Object().Name(), b->onClick);
    }
    clicks_.clear();
}

// A press begun before the load is forgotten, so it cannot become a click after it. ActiveScreen
// still gives the old number while DestroyScreenObjects runs.
void Engine::LoadPendingScreen(int screen) {
    if (screen < 0)
        return;
    pressed_ = ObjectRef();
    world_.DestroyScreenObjects();
    activeScreen_ = screen;
    time_.levelLoadGame = time_.game;
    if (!screenBuilder_)
        throw Error("no screens are registered");
    // While this is set, BehaviourAdded lets new behaviours start in the current frame. It must be
    // lowered on a throw too, or later objects would also start a frame early.
    loadingScreen_ = true;
    try {
        screenBuilder_(*this, screen);
    } catch (...) {
        loadingScreen_ = false;
        throw;
    }
    loadingScreen_ = false;
}

// A behaviour created by another's Start is appended and met by this same loop, but its start
// frame is the next one, so it is passed over until then.
void Engine::StartBehaviours() {
    if (unstarted_ == 0)
        return;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->awake_ || b->startFrame_ > time_.frame || b->Object().IsBeingDestroyed())
            continue;
        b->started_ = true;
        --unstarted_;
        Guard(b->Class().name, "Start", [b] { b->Start(); });
    }
}

void Engine::FixedSteps(bool first) {
    if (first)
        return;
    fixedAccumulator_ += time_.deltaTime;
    // With a step of 0.02 and a delta of 0.05 this runs twice and carries 0.01 into the next
    // frame. The tolerance lets a sum that rounding left just short of a step count as whole. The
    // step must be positive for the loop to end.
    while (fixedAccumulator_ >= time_.fixedStep - Time::Tolerance) {
        fixedAccumulator_ -= time_.fixedStep;
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && b->Object().IsShown() && !b->Object().IsBeingDestroyed())
                Guard(b->Class().name, "FixedUpdate", [b] { b->FixedUpdate(); });
        }
    }
}

void Engine::UpdateBehaviours() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        // Checked at each turn, so a behaviour hidden or marked for destruction by an earlier
        // Update is skipped in the same pass. One started this frame is updated this frame.
        if (b && b->started_ && b->Object().IsShown() && !b->Object().IsBeingDestroyed())
            Guard(b->Class().name, "Update", [b] { b->Update(); });
    }
}

void Engine::Animate() {
    TickContext context{time_.deltaTime, time_.realDeltaTime, cosmetic_};
    const std::vector<Component*>* ticking = &world_.Ticking();
    for (size_t i = 0; i < ticking->size(); ++i) {
        Component* component = (*ticking)[i];
        // Taken before Tick, so that a change to the tree made inside it shows as a difference.
        const uint64_t shape = world_.Shape();
        component->Tick(context);
        if (world_.Shape() != shape) {
            // What it made (through a callback it set off) is reached in its place in the tree after
            // it, as a walk of the tree would; what it destroys goes at the end of the frame.
            ticking = &world_.Ticking();
            // The walk resumes from the component's new place in the list; if it is no longer
            // there, the walk ends for this frame.
            i = static_cast<size_t>(std::find(ticking->begin(), ticking->end(), component) -
                                    ticking->begin());
        }
    }
}

// Shifts the entries, so it must not run while a phase is walking the list.
void Engine::Compact() {
    if (removed_ == 0)
        return;
    std::erase(behaviours_, nullptr);
    removed_ = 0;
}

} // namespace engine
