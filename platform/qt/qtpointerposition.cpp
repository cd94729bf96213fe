/*
 * Reports the pointer's current screen position by asking QCursor on every call.
 */
#include "qtpointerposition.h"

#include <QCursor>

namespace folioweld::platform {

QPoint QtPointerPosition::position() const
{
    return QCursor::pos();
}

} // namespace folioweld::platform
