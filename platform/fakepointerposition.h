// A pointer position for tests: wherever the test puts it.
#pragma once

#include "pointerposition.h"

namespace folioweld::platform {

class FakePointerPosition final : public PointerPosition
{
public:
    QPoint at;
    QPoint position() const override { return at; }
};

} // namespace folioweld::platform
