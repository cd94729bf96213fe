// The pointer's screen position as QCursor::pos().
#pragma once

#include "platform/pointerposition.h"

namespace folioweld::platform {

class QtPointerPosition final : public PointerPosition
{
public:
    QPoint position() const override;
};

} // namespace folioweld::platform
