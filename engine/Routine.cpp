/*
 * Provides the frame pool behind routines and the suspend step of each wait. A co_await records
 * its kind, due time and starting frame in the promise, and the scheduler later reads that record
 * to decide when to resume. The promise's scheduler must be set before the first resume, since the
 * waits read the clock through it.
 */
#include "engine/Routine.h"

#include <array>
#include <new>

#include "engine/Scheduler.h"
#include "engine/Time.h"

namespace engine {

namespace routine_pool {
namespace {
// Size classes of coroutine frames; larger frames fall back to the heap.
constexpr std::array<std::size_t, 4> kSizes = {256, 512, 1024, 4096};

// A free block holds the list link in its own first bytes, so the lists need no storage beyond
// their heads.
struct FreeBlock {
    FreeBlock* next;
};
std::array<FreeBlock*, kSizes.size()> freeLists{};

// Picks the smallest class that fits: 300 bytes gives 1 (512), 5000 gives -1, the heap.
int ClassOf(std::size_t size) {
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        if (size <= kSizes[i])
            return static_cast<int>(i);
    return -1;
}
} // namespace

void* Allocate(std::size_t size) {
    int c = ClassOf(size);
    if (c < 0)
        return ::operator new(size);
    if (FreeBlock* block = freeLists[c]) {
        freeLists[c] = block->next;
        return block;
    }
    // Takes the full class size, not the requested one, so that any later frame of this class can
    // reuse the block.
    return ::operator new(kSizes[c]);
}

void Free(void* block, std::size_t size) noexcept {
    int c = ClassOf(size);
    if (c < 0) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = freeLists[c];
    freeLists[c] = free;
}
} // namespace routine_pool

namespace {
void Set(Routine::Handle handle, RoutineWait::Kind kind, double due, const PendingResult* result = nullptr) {
    auto& promise = handle.promise();
    promise.wait.kind = kind;
    promise.wait.due = due;
    promise.wait.result = result;
    promise.wait.frame = promise.scheduler->GetTime().frame;
}

double Scheduled(const RoutineWait& previous, RoutineWait::Kind kind, double now, double seconds) {
    if (previous.kind == kind) {
        double onSchedule = previous.due + seconds;
        if (onSchedule > now + Time::Tolerance)
            return onSchedule;
    }
    return now + seconds;
}
} // namespace

void WaitForSeconds::await_suspend(Routine::Handle handle) const {
    auto& promise = handle.promise();
    Set(handle, RoutineWait::Kind::GameTime,
        Scheduled(promise.previous, RoutineWait::Kind::GameTime, promise.scheduler->GetTime().game, seconds));
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle handle) const {
    auto& promise = handle.promise();
    Set(handle, RoutineWait::Kind::RealTime,
        Scheduled(promise.previous, RoutineWait::Kind::RealTime, promise.scheduler->GetTime().real, seconds));
}
void WaitForEndOfFrame::await_suspend(Routine::Handle handle) const {
    Set(handle, RoutineWait::Kind::EndOfFrame, 0);
}
void WaitForNextFrame::await_suspend(Routine::Handle handle) const {
    Set(handle, RoutineWait::Kind::NextFrame, 0);
}
// Only the address is kept, so the result must live until the wait ends.
void WaitFor::await_suspend(Routine::Handle handle) const {
    Set(handle, RoutineWait::Kind::Result, 0, &result);
}

} // namespace engine
