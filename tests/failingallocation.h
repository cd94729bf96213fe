// Makes memory run out on purpose: while a FailingAllocations lives, every
// operator new of at least the given size throws std::bad_alloc, on every
// thread. Link failingallocation.cpp into the test program that uses it.
#pragma once

#include <cstddef>

namespace folioweld::fixtures {

class FailingAllocations
{
public:
    explicit FailingAllocations(std::size_t fromBytes);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;
};

} // namespace folioweld::fixtures
