// A clipboard for tests that never touches the system's.
#pragma once

#include "memoryclipboard.h"

namespace folioweld::platform {

using FakeClipboard = MemoryClipboard;

} // namespace folioweld::platform
