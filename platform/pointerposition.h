// The screen position of the mouse pointer.
#pragma once

#include <QPoint>

namespace folioweld::platform {

class PointerPosition
{
public:
    virtual ~PointerPosition() = default;
    // In screen pixels.
    virtual QPoint position() const = 0;
};

} // namespace folioweld::platform
