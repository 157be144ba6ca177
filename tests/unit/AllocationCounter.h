#pragma once
// Counts heap allocations for tests that pin "this allocates nothing".
//
// The test binary replaces the global operator new and delete (AllocationCounter.cpp) with versions
// that forward to malloc and free, and count a call only on a thread where an AllocationCounter is
// alive, so every other test runs as before. Use it around the code under test and read the count
// before asserting (gtest's own failure messages allocate):
//
//     testsupport::AllocationCounter counter;
//     engine.Frame(dt, dt);
//     std::size_t allocations = counter.Count();
//     EXPECT_EQ(allocations, 0u);
//
// Counters may nest; each counts from its own construction. Only operator new is seen: malloc called
// directly (C libraries) is not counted. Under ASan every block is still checked through malloc, but a
// new/delete mismatch (new[] freed with delete) is no longer reported in this binary.
#include <cstddef>

namespace testsupport {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations on this thread since this counter was made.
    std::size_t Count() const;

private:
    std::size_t start_;
};

} // namespace testsupport
