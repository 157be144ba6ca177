// The global operator new and delete of a binary that counts: the C library's malloc and free,
// counted while an AllocationCounter is alive on the calling thread; and, outside sanitizer builds,
// malloc itself, so the C libraries' own allocations can be counted too.
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_SUPPORT_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_SUPPORT_COUNTS_MALLOC 0
#endif
#endif
#ifndef TEST_SUPPORT_COUNTS_MALLOC
// Neither test above saw AddressSanitizer, so this binary defines malloc itself and reaches the
// allocator through __libc_malloc.
#define TEST_SUPPORT_COUNTS_MALLOC 1
#endif

#if TEST_SUPPORT_COUNTS_MALLOC
// glibc's allocator under its exported name; free, calloc, realloc and the rest stay glibc's.
extern "C" void* __libc_malloc(std::size_t size) noexcept;
#endif

namespace {

// All four are per thread, so counting needs no lock and other threads' allocations stay out of a
// test's count.
thread_local int liveCounters = 0;
thread_local int liveMallocCounters = 0;
// The totals only grow and are not reset when a counter starts or ends; each counter subtracts the
// value it saw at construction. If an outer counter starts at 0, three calls follow, and an inner
// one then sees two more, the inner reports 2 and the outer 5.
thread_local std::size_t newCalls = 0;
thread_local std::size_t mallocCalls = 0;

// Operator new goes past the counting malloc below, so that no allocation counts twice.
void* CMalloc(std::size_t size) {
#if TEST_SUPPORT_COUNTS_MALLOC
    return __libc_malloc(size);
#else
    return std::malloc(size);
#endif
}

// Keeps operator new's contract of a usable block or an exception, never null. The call is counted
// once before the loop, so retries after a new handler add nothing, while a call that ends in
// bad_alloc still counts.
void* Allocate(std::size_t size) {
    if (liveCounters > 0)
        ++newCalls;
    // malloc(0) may return null, which the loop below would take for exhausted memory.
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = CMalloc(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        // A handler that returns may have freed memory or installed another handler, so both the
        // allocation and the handler lookup are repeated.
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (liveCounters > 0)
        ++newCalls;
    auto alignment = static_cast<std::size_t>(align);
    // posix_memalign refuses an alignment below the size of a pointer: with 8-byte pointers, a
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

// Turns bad_alloc into the null that the nothrow forms promise. Anything else a new handler throws
// meets noexcept and ends the program.
template <class F> void* NoThrow(F&& allocate) noexcept {
    try {
        return allocate();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace test_support {

AllocationCounter::AllocationCounter(Scope scope)
    : scope_(scope), newStart_(newCalls), mallocStart_(mallocCalls) {
    ++liveCounters;
    if (scope_ == Scope::AlsoCMalloc)
        ++liveMallocCounters;
}

// Must run on the thread that constructed the counter, because the live counts it lowers are that
// thread's own.
AllocationCounter::~AllocationCounter() {
    --liveCounters;
    if (scope_ == Scope::AlsoCMalloc)
        --liveMallocCounters;
}

// The two differences can be added because operator new bypasses the malloc below: two news and
// three direct mallocs give 5 with AlsoCMalloc, and 2 without.
std::size_t AllocationCounter::Count() const {
    std::size_t count = newCalls - newStart_;
    if (scope_ == Scope::AlsoCMalloc)
        count += mallocCalls - mallocStart_;
    return count;
}

bool AllocationCounter::CountsCMalloc() {
    return TEST_SUPPORT_COUNTS_MALLOC != 0;
}

} // namespace test_support

#if TEST_SUPPORT_COUNTS_MALLOC
// Touches nothing but plain thread-local integers, since anything that allocated here would enter
// malloc again.
extern "C" void* malloc(std::size_t size) noexcept {
    if (liveMallocCounters > 0)
        ++mallocCalls;
    return __libc_malloc(size);
}
#endif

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

// One free serves every form of delete, as blocks from malloc, __libc_malloc and posix_memalign
// may all be passed to it; the size and alignment arguments are not needed.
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
