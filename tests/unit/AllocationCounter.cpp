// The test binary's global operator new and delete: malloc and free, counted while an
// AllocationCounter is alive on the calling thread.
#include "tests/unit/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// A depth, not a flag: when a nested counter is destroyed the outer one still holds it above zero,
// so counting goes on.
thread_local int liveCounters = 0;
// Running total for the thread, never reset; each counter subtracts the value it saw at
// construction, which is what lets counters nest.
thread_local std::size_t allocations = 0;

void* Allocate(std::size_t size) {
    // Counted once per request, ahead of the loop, so rounds repeated after a new-handler add
    // nothing; a request that ends in bad_alloc has still been counted.
    if (liveCounters > 0)
        ++allocations;
    // malloc(0) may return null, which the loop would take for exhausted memory, while operator
    // new must return a non-null pointer even for zero bytes.
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = std::malloc(size))
            return p;
        // Fetched again on each round, because a handler may install another one or none; with
        // none left the loop ends in bad_alloc.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (liveCounters > 0)
        ++allocations;
    auto alignment = static_cast<std::size_t>(align);
    // posix_memalign rejects an alignment below the size of a pointer: on a 64-bit platform a
    // request for 4 is raised to 8.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, alignment, size == 0 ? 1 : size) == 0)
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// Turns only bad_alloc into null; any other exception leaving a new-handler meets noexcept and
// terminates the program.
template <class F> void* NoThrow(F&& allocate) noexcept {
    try {
        return allocate();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace testsupport {

AllocationCounter::AllocationCounter() : start_(allocations) {
    ++liveCounters;
}

AllocationCounter::~AllocationCounter() {
    --liveCounters;
}

// Meaningful only on the thread that built the counter, as the total is per thread. If an outer
// counter starts at 0 and an inner one at 2, one more allocation gives 3 and 1.
std::size_t AllocationCounter::Count() const {
    return allocations - start_;
}

} // namespace testsupport

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NoThrow([size] { return Allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NoThrow([size] { return Allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NoThrow([size, align] { return AllocateAligned(size, align); });
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NoThrow([size, align] { return AllocateAligned(size, align); });
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Memory from posix_memalign is released by plain free, so the aligned forms need no path of their
// own.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
