/*
 * Draws fractions in [0, 1) from a std::mt19937 engine; seed resets it, so equal seeds give equal
 * runs of draws.
 */
#include "qtrandomdraw.h"

namespace folioweld::platform {

void QtRandomDraw::seed(int seed)
{
    m_engine.seed(static_cast<std::mt19937::result_type>(seed));
}

double QtRandomDraw::fraction()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine);
}

} // namespace folioweld::platform
