// A random draw for tests: scripted fractions, recorded seeds.
#pragma once

#include "randomdraw.h"

#include <QList>

namespace folioweld::platform {

class FakeRandomDraw final : public RandomDraw
{
public:
    QList<double> fractions; // consumed in order; unscripted: 0.5
    QList<int> seeds;

    void seed(int value) override { seeds.append(value); }
    double fraction() override { return fractions.isEmpty() ? 0.5 : fractions.takeFirst(); }
};

} // namespace folioweld::platform
