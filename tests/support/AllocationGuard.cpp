/*
 * Compares this thread's allocator call count at construction and destruction, and adds a failure
 * to the running test when they differ.
 */
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace bt6::test {

constinit thread_local std::size_t allocatorCalls = 0;

AllocationGuard::AllocationGuard() : callsAtStart(allocatorCalls) {}

AllocationGuard::~AllocationGuard()
{
    if (const auto calls = allocatorCalls - callsAtStart; calls != 0)
        ADD_FAILURE() << "the audio thread called the allocator " << calls << " times";
}

} // namespace bt6::test
