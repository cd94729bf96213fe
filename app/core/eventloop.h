// The one event-loop yield: how a long command lets the window repaint and
// every control stay live between its steps.
#pragma once

namespace folioweld::app {

// Lets the event loop handle every event now pending, and returns. Does
// nothing where there is no application object (a benchmark, a tool).
void yieldOnce();

} // namespace folioweld::app
