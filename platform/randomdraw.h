// A seedable random-number generator.
#pragma once

namespace folioweld::platform {

class RandomDraw
{
public:
    virtual ~RandomDraw() = default;
    virtual void seed(int seed) = 0;
    // A fraction from 0 up to, but excluding, 1.
    virtual double fraction() = 0;
};

} // namespace folioweld::platform
