#pragma once
// Counts heap allocations, for tests that pin "this allocates nothing" and for the benchmarks'
// allocs/frame.
//
// A binary that uses it gets this library's global operator new and delete (AllocationCounter.cpp),
// which forward to the C library and count a call only on a thread where a counter is alive, so code
// outside a counter runs as before. Use it around the code under test and read the count before
// asserting (gtest's own failure messages allocate):
//
//     test_support::AllocationCounter counter;
//     engine.Frame(dt, dt);
//     std::size_t allocations = counter.Count();
//     EXPECT_EQ(allocations, 0u);
//
// Counters may nest; each counts from its own construction. By default only operator new is seen.
// With Scope::AlsoCMalloc, malloc called directly (the C libraries the game links, SDL's or ICU's)
// counts too, once per call, so a frame's whole cost shows; calloc and realloc are not seen. Sanitizer
// builds own malloc: there CountsCMalloc() is false and such a counter sees operator new only. Under
// ASan every block is still checked through malloc, but a new/delete mismatch (new[] freed with
// delete) is no longer reported in a binary that uses it.
#include <cstddef>

namespace test_support {

class AllocationCounter {
public:
    enum class Scope { OperatorNew, AlsoCMalloc };

    explicit AllocationCounter(Scope scope = Scope::OperatorNew);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations on this thread since this counter was made.
    std::size_t Count() const;

    // Whether a Scope::AlsoCMalloc counter sees C-library mallocs in this build.
    static bool CountsCMalloc();

private:
    Scope scope_;
    std::size_t newStart_;
    std::size_t mallocStart_;
};

} // namespace test_support
