#pragma once

// Counts heap allocations and frees made on the calling thread while a ScopedAllocationCount lives.
// Unavailable under the sanitizers, which replace the allocator themselves.
namespace test
{
bool canCountAllocations();

class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int heapCalls() const; // allocations and frees

private:
    int startCount;
};
} // namespace test
