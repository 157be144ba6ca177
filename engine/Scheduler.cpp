/*
 * Runs delayed calls and coroutine routines against a clock it only reads. RunDue fires due calls,
 * then resumes routines whose wait is over; RunEndOfFrame resumes those waiting for the frame's
 * end. The code they run may itself add or cancel entries, so the loops go by index, cancelled
 * entries are just marked done, and Compact removes them once running_ is back to zero. An
 * exception from a call or routine is logged and ends neither loop.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace engine {

Scheduler::Scheduler(const Time& time, Log& log) : time_(time), log_(log) {
    calls_.reserve(64);
    tasks_.reserve(32);
    due_.reserve(64);
}

Scheduler::~Scheduler() {
    for (auto& t : tasks_)
        if (t.handle)
            t.handle.destroy();
}

void Scheduler::AddCall(Behaviour& owner, const MemberCall& call, const char* name, double delay,
                        double interval) {
    calls_.push_back(
        {&owner, call, name, time_.game + std::max(0.0, delay), interval, nextOrder_++, time_.frame, false});
}

void Scheduler::CancelCalls(const Behaviour& owner, const MemberCall* only) {
    for (auto& c : calls_)
        if (c.owner == &owner && (!only || c.call.SameAs(*only)))
            c.done = true;
    Compact();
}

bool Scheduler::HasCall(const Behaviour& owner, const MemberCall& call) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.done && c.owner == &owner && c.call.SameAs(call); });
}

void Scheduler::AddRoutine(Behaviour& owner, Routine routine, const char* name) {
    Routine::Handle handle = routine.Release();
    if (!handle)
        return;
    // Must precede the first resume: the waits take the time from this pointer.
    handle.promise().scheduler = this;
    tasks_.push_back({&owner, handle, name, false});
    // Resume through the index: the routine may start others, which grows the list.
    size_t index = tasks_.size() - 1;
    // Holds Compact back while the routine runs, so index stays valid even if it starts or stops
    // others.
    ++running_;
    bool finished = Resume(tasks_[index]);
    --running_;
    if (finished)
        tasks_[index].done = true;
    Compact();
}

void Scheduler::StopRoutines(const Behaviour& owner) {
    for (auto& t : tasks_)
        if (t.owner == &owner)
            t.done = true;
    Compact();
}

// Entries keep raw owner pointers, so this has to run before the owner is destroyed.
void Scheduler::RemoveOwner(const Behaviour& owner) {
    CancelCalls(owner);
    StopRoutines(owner);
}

bool Scheduler::Resume(Task task) {
    Routine::Handle handle = task.handle;
    // The ended wait becomes previous, from which a timed wait of the same kind counts on, and
    // wait is cleared for the next co_await to fill.
    handle.promise().previous = std::exchange(handle.promise().wait, {});
    handle.resume();
    if (handle.promise().error) {
        try {
            std::rethrow_exception(handle.promise().error);
        } catch (const std::exception& e) {
            log_.Error(task.owner->Class().name, task.name, e.what());
        } catch (...) {
            log_.Error(task.owner->Class().name, task.name, "unknown error");
        }
        return true;
    }
    return handle.done();
}

bool Scheduler::Ready(const Task& task, bool endOfFrame) const {
    const RoutineWait& w = task.handle.promise().wait;
    // No frame check here: a wait begun earlier in this frame ends at this frame's end.
    if (endOfFrame)
        return w.kind == RoutineWait::Kind::EndOfFrame;
    if (w.frame >= time_.frame)
        return false; // every wait lasts at least until the next frame
    switch (w.kind) {
    case RoutineWait::Kind::GameTime:
        return time_.game >= w.due - Time::Tolerance;
    case RoutineWait::Kind::RealTime:
        return time_.real >= w.due - Time::Tolerance;
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::None:
        return true;
    case RoutineWait::Kind::Result:
        return w.result->IsDone();
    case RoutineWait::Kind::EndOfFrame:
        return false;
    }
    return false;
}

void Scheduler::RunDue() {
    ++running_;
    due_.clear();
    for (size_t i = 0; i < calls_.size(); ++i) {
        const Call& c = calls_[i];
        if (!c.done && c.madeInFrame < time_.frame && time_.game >= c.due - Time::Tolerance)
            due_.push_back(i);
    }
    std::sort(due_.begin(), due_.end(), [&](size_t a, size_t b) {
        return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due
                                              : calls_[a].order < calls_[b].order;
    });
    for (size_t i : due_) {
        if (calls_[i].done)
            continue; // cancelled by an earlier call of this frame
        // A copy, because the call may add others and so move the list.
        Call c = calls_[i];
        // Settled before the call runs, so a cancel made inside it is not overwritten. A repeat
        // counts from its due time, not from now: due at 10.0 with interval 0.5 and run at 10.02,
        // it is next due at 10.5. After a stall it catches up by one run per RunDue.
        if (c.interval < 0)
            calls_[i].done = true;
        else
            calls_[i].due = c.due + c.interval;
        try {
            c.call(*c.owner);
        } catch (const std::exception& e) {
            log_.Error(c.owner->Class().name, c.name, e.what());
        } catch (...) {
            log_.Error(c.owner->Class().name, c.name, "unknown error");
        }
    }
    // Routines started during the loop lie past count; they have already run to their first wait.
    size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        if (tasks_[i].done || !Ready(tasks_[i], false))
            continue;
        if (Resume(tasks_[i]))
            tasks_[i].done = true;
    }
    --running_;
    Compact();
}

void Scheduler::RunEndOfFrame() {
    ++running_;
    size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        if (tasks_[i].done || !Ready(tasks_[i], true))
            continue;
        if (Resume(tasks_[i]))
            tasks_[i].done = true;
    }
    --running_;
    Compact();
}

void Scheduler::Compact() {
    // Erasing now would shift indices in use further up the stack, and could destroy the frame of
    // a routine that is still running.
    if (running_ > 0)
        return;
    std::erase_if(calls_, [](const Call& c) { return c.done; });
    std::erase_if(tasks_, [](Task& t) {
        if (!t.done)
            return false;
        t.handle.destroy();
        return true;
    });
}

// visit must not add or cancel entries, as the lists are walked directly.
void Scheduler::ForEachPending(const std::function<void(const Behaviour&, const char*)>& visit) const {
    for (const auto& c : calls_)
        if (!c.done)
            visit(*c.owner, c.name);
    for (const auto& t : tasks_)
        if (!t.done)
            visit(*t.owner, t.name);
}

} // namespace engine
