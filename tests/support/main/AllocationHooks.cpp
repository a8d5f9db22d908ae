#include "support/AllocationGuard.h"

#include <cerrno>

#if BT6_SANITIZED

// The sanitizers own malloc and offer hooks into it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));

void bt6::test::installAllocationHooks()
{
    __sanitizer_install_malloc_and_free_hooks([](const volatile void*, std::size_t) { ++allocatorCalls; },
                                              [](const volatile void*) { ++allocatorCalls; });
}

#else

// Standing in for the C allocator catches operator new, JUCE's HeapBlock and C libraries alike.
#pragma GCC visibility push(default)
extern "C" {

void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept
{
    ++bt6::test::allocatorCalls;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    ++bt6::test::allocatorCalls;
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept
{
    ++bt6::test::allocatorCalls;
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    ++bt6::test::allocatorCalls;
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept
{
    *block = memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

void free(void* block) noexcept
{
    bt6::test::allocatorCalls += block != nullptr;
    __libc_free(block);
}

} // extern "C"
#pragma GCC visibility pop

void bt6::test::installAllocationHooks()
{
    // Being called is enough: it pulls this file, with the functions above, into the program.
}

#endif
