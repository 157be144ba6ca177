#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/MemberCall.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class Behaviour;
class Log;

// Delayed and repeating calls and routines, each owned by a behaviour and ended with it.
class Scheduler {
public:
    Scheduler(const Time& time, Log& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    const Time& GetTime() const { return time_; }

    // interval < 0: once. A delay of zero or less runs in the next frame.
    void AddCall(Behaviour& owner, const MemberCall& call, const char* name, double delay, double interval);
    // All the owner's calls, or only those of one operation.
    void CancelCalls(const Behaviour& owner, const MemberCall* only = nullptr);
    bool HasCall(const Behaviour& owner, const MemberCall& call) const;

    // Runs the routine to its first wait at once; keeps it when it waits.
    void AddRoutine(Behaviour& owner, Routine routine, const char* name);
    void StopRoutines(const Behaviour& owner);

    void RemoveOwner(const Behaviour& owner);

    // Phase 6 of a frame: due calls by due time then by age, then routines whose wait ended.
    void RunDue();
    // Phase 9: routines waiting for the end of the frame.
    void RunEndOfFrame();

    // "Owner.Operation" of everything that waits, calls first.
    void ForEachPending(const std::function<void(const Behaviour&, const char*)>& visit) const;

private:
    struct Call {
        Behaviour* owner;
        MemberCall call;
        const char* name;
        double due;
        double interval;
        uint64_t order;
        uint64_t madeInFrame;
        bool done;
    };
    struct Task {
        Behaviour* owner;
        Routine::Handle handle;
        const char* name;
        bool done;
    };
    // By value: the routine may start others, which can move the list.
    bool Resume(Task task);
    bool Ready(const Task& task, bool endOfFrame) const;
    void Compact();

    const Time& time_;
    Log& log_;
    std::vector<Call> calls_;
    std::vector<Task> tasks_;
    std::vector<size_t> due_;
    uint64_t nextOrder_ = 0;
    int running_ = 0; // depth of RunDue / RunEndOfFrame: entries are only marked done meanwhile
};

} // namespace engine
