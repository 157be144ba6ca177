#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/MemberCall.h"
#include "engine/Routine.h"

namespace engine {

class ClassInfo;
class Engine;

// The base of every game controller. The engine calls the hooks in its frame order; a behaviour owns
// its delayed calls and routines, which end when it is destroyed.
class Behaviour : public Component {
public:
    static constexpr const char* TypeName = "Behaviour";

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnShown() {}
    virtual void OnHidden() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDestroy() {}
    // After the layout data is bound: what is wrong with it (a per-stage table too short...), or empty.
    virtual std::string CheckLayout() const { return {}; }

    Engine& GetEngine() const { return *engine_; }
    const ClassInfo& Class() const { return *class_; }
    bool Started() const { return started_; }

    template <class T> void Invoke(void (T::*fn)(), double delay) { AddCall(MemberCall::Of(fn), delay, -1); }
    template <class T> void InvokeRepeating(void (T::*fn)(), double delay, double interval) {
        AddCall(MemberCall::Of(fn), delay, interval);
    }
    template <class T> void CancelInvoke(void (T::*fn)()) {
        MemberCall call = MemberCall::Of(fn);
        CancelCalls(&call);
    }
    void CancelInvoke() { CancelCalls(nullptr); }
    template <class T> bool IsInvoking(void (T::*fn)()) const { return HasCall(MemberCall::Of(fn)); }

    // Starts a routine of this behaviour, which runs at once to its first wait.
    template <class T, class... Params, class... Args>
    void StartRoutine(Routine (T::*fn)(Params...), Args&&... args) {
        const char* name = NameOf(&fn, sizeof(fn));
        AddRoutine((static_cast<T*>(this)->*fn)(std::forward<Args>(args)...), name);
    }
    void StopAllRoutines();

private:
    friend class Engine;
    friend class World;
    void AddCall(const MemberCall& call, double delay, double interval);
    void CancelCalls(const MemberCall* only);
    bool HasCall(const MemberCall& call) const;
    void AddRoutine(Routine routine, const char* name);
    const char* NameOf(const void* member, std::size_t size) const;

    Engine* engine_ = nullptr;
    const ClassInfo* class_ = nullptr;
    bool awake_ = false;
    bool started_ = false;
    bool shownNotified_ = false;
    uint64_t startFrame_ = 0; // the first frame whose start phase may start it
};

} // namespace engine
