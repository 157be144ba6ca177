#pragma once
// Stepwise work (meters, blinking, waiting for a server) as C++20 coroutines that wait between steps.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Scheduler;

// Something a routine can wait for that the platform completes later (an HTTP transfer, say).
class PendingResult {
public:
    virtual ~PendingResult() = default;
    virtual bool IsDone() const = 0;
};

struct RoutineWait {
    enum class Kind { None, GameTime, RealTime, EndOfFrame, NextFrame, Result };
    Kind kind = Kind::None;
    double due = 0;
    uint64_t frame = 0; // the frame in which the wait began
    const PendingResult* result = nullptr;
};

// Coroutine frames come from a pool of fixed-size blocks, so starting a routine in play allocates
// nothing once the pool has warmed up.
namespace routine_pool {
void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;
} // namespace routine_pool

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        RoutineWait wait;
        RoutineWait previous; // the wait that ended last, which a timed wait of its kind counts on from
        std::exception_ptr error;

        static void* operator new(std::size_t size) { return routine_pool::Allocate(size); }
        static void operator delete(void* block, std::size_t size) noexcept {
            routine_pool::Free(block, size);
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// What a routine can co_await. Each one resumes no earlier than the next frame. A timed wait that
// follows one of its own kind keeps the schedule: it is due its length after the previous due time,
// so a step that resumed a frame late does not push every later step back. When that time has
// already passed (a stall, or frames longer than the wait) it counts from now instead, so the
// routine does not catch up in a burst.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct WaitForSeconds : WaitBase { // game time
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    void await_suspend(Routine::Handle handle) const;
};
struct WaitForSecondsRealtime : WaitBase { // real time, which keeps going when game time is held
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    void await_suspend(Routine::Handle handle) const;
};
struct WaitForEndOfFrame : WaitBase { // after this frame's rendering
    void await_suspend(Routine::Handle handle) const;
};
struct WaitForNextFrame : WaitBase {
    void await_suspend(Routine::Handle handle) const;
};
struct WaitFor : WaitBase { // a platform result
    const PendingResult& result;
    explicit WaitFor(const PendingResult& r) : result(r) {}
    void await_suspend(Routine::Handle handle) const;
};

} // namespace engine
