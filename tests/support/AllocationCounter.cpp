#include "AllocationCounter.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZT_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZT_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace
{
thread_local int countingDepth = 0;
thread_local int allocationCount = 0;
} // namespace

namespace test
{
ScopedAllocationCount::ScopedAllocationCount()
    : startCount (allocationCount)
{
    ++countingDepth;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    --countingDepth;
}

int ScopedAllocationCount::heapCalls() const
{
    return allocationCount - startCount;
}
} // namespace test

#ifdef ZT_SANITIZED_ALLOCATOR

bool test::canCountAllocations()
{
    return false;
}

#else

bool test::canCountAllocations()
{
    return true;
}

namespace
{
void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}
} // namespace

// glibc's own entry points, so that every malloc-family call of the program and the framework is seen.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    // Obsolete, but what some libraries still call (FFTW among them).
    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    // Freeing nothing counts too: real-time checkers flag any call into the allocator.
    void free (void* pointer)
    {
        noteAllocation();
        __libc_free (pointer);
    }
}

#endif
