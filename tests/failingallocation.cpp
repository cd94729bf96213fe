#include "failingallocation.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> s_failFrom{std::numeric_limits<std::size_t>::max()};

} // namespace

// The program's operator new: malloc, as the library's own, which its
// operator delete frees; operator new[] comes here too.
void *operator new(std::size_t size)
{
    if (size >= s_failFrom.load(std::memory_order_relaxed)) {
        throw std::bad_alloc();
    }
    if (void *memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

namespace folioweld::fixtures {

FailingAllocations::FailingAllocations(std::size_t fromBytes)
{
    s_failFrom.store(fromBytes);
}

FailingAllocations::~FailingAllocations()
{
    s_failFrom.store(std::numeric_limits<std::size_t>::max());
}

} // namespace folioweld::fixtures
