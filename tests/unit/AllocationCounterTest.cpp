/*
 * Checks what a counter sees, using one helper that makes exactly one operator new and one direct
 * malloc. The first test compares a counter of new alone with one that also asks for C mallocs,
 * then nests a third; the second runs the helper on another thread.
 */
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using test_support::AllocationCounter;

// Called through volatile pointers, so the compiler cannot fold a malloc and its free away.
void* (*volatile cMalloc)(std::size_t) = std::malloc;
void (*volatile cFree)(void*) = std::free;

void OneNewAndOneMalloc() {
    auto object = std::make_unique<int>(7);
    cFree(cMalloc(32));
}

TEST(AllocationCounterTest, CountsOperatorNewAndOnlyWhenAskedTheCLibrarysMallocsEachOnce) {
    AllocationCounter newOnly;
    AllocationCounter withMalloc(AllocationCounter::Scope::AlsoCMalloc);
    OneNewAndOneMalloc();
    EXPECT_EQ(newOnly.Count(), 1u) << "a direct malloc is not operator new";
    EXPECT_EQ(withMalloc.Count(), AllocationCounter::CountsCMalloc() ? 2u : 1u)
        << "a new counts once, not again at malloc";
    {
        AllocationCounter inner(AllocationCounter::Scope::AlsoCMalloc);
        OneNewAndOneMalloc();
        // Both rounds do the same work, so the outer total is twice the inner one: 4 against 2
        // with mallocs counted, 2 against 1 without.
        EXPECT_EQ(inner.Count(), withMalloc.Count() / 2) << "a nested counter counts from its own start";
    }
}

TEST(AllocationCounterTest, AnotherThreadsAllocationsAreNotCounted) {
    AllocationCounter counter(AllocationCounter::Scope::AlsoCMalloc);
    std::thread worker(OneNewAndOneMalloc);
    // Read after the thread is constructed, since starting a thread may itself allocate on this
    // one.
    const std::size_t started = counter.Count();
    worker.join();
    EXPECT_EQ(counter.Count(), started);
}

} // namespace
