#pragma once
// Included by one source of a benchmark executable: every allocation is
// counted on the thread that makes it, so that a loop can show it makes
// none while the database's paging threads allocate beside it. The
// replacements pair malloc with free, which the compiler cannot see through
// the inlined standard ones.
#include <cstdint>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local std::int64_t g_allocations = 0;
}  // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
