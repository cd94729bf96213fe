/*
 * Gives pending events one pass, skipped when no application object exists.
 */
#include "eventloop.h"

#include <QCoreApplication>

namespace folioweld::app {

void yieldOnce()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
    }
}

} // namespace folioweld::app
