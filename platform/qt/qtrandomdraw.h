// A seedable random draw over std::mt19937.
#pragma once

#include "platform/randomdraw.h"

#include <random>

namespace folioweld::platform {

class QtRandomDraw final : public RandomDraw
{
public:
    void seed(int seed) override;
    double fraction() override;

private:
    std::mt19937 m_engine;
};

} // namespace folioweld::platform
